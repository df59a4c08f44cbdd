// The exact four-lane twiddle products behind every four-lane stage, for the
// files of those stages only (they are compiled for AVX2 and FMA).
//
// For r = (double)(a*u -/+ b*v) with extended twiddles a, b and double u, v
// (the x87 result D = RN64(RN64(a u) -/+ RN64(b v)), then rounded to double):
//   - the exact value a u -/+ b v is formed as t + tail with error below
//     2^-101 (|a u| + |b v|), from error-free products of the split twiddles
//     and an error-free sum;
//   - D differs from it by at most 2^-64 (|a u| + |b v| + |P -/+ Q|) (three
//     64-bit roundings, P and Q the rounded products), so 1.25 2^-64
//     (|p| + |q| + |t|) bounds |D - (t + tail)| with room to spare for the
//     roundings of the test itself (p, q, t the double products and sum);
//   - rounding is monotonic: when t + (tail - M) and t + (tail + M) round to
//     the same double, D rounds to it as well.  A tiny value (below about
//     2^-900) always fails this test through the 2^-950 added to M, so no
//     error term that underflows and no subnormal rounding of D is involved;
//     zero and not-finite values fail it too.
//   - when both u and v are zero both products are exact signed zeros, and
//     the double difference a u -/+ b v is D itself.
// Every other lane is recomputed in extended precision.
#ifndef VESK4_TRANSFORM_LANE_PRODUCTS_HPP
#define VESK4_TRANSFORM_LANE_PRODUCTS_HPP

#include <immintrin.h>

#include <cstddef>

#include "vesk/transform/butterfly.hpp"

namespace vesk4 {
namespace detail {
namespace lanes {
namespace {  // internal to each file of the four-lane stages

#define VESK4_AVX2 __attribute__((target("avx2,fma")))
#define VESK4_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

// Twiddle products of K groups of four butterflies, o and p of every group
// taken step by step side by side, so that 2K independent chains overlap.
// Inputs per group g: the twiddle (ch, cl, sh, sl) and b = (x, y).  Outputs:
// o, p and the masks of proved lanes.
template <int K>
struct product_set {
    __m256d ch[K], cl[K], sh[K], sl[K], x[K], y[K];
    __m256d o[K], p[K], proved_o[K], proved_p[K];
};

#define VESK4_EACH for (int g = 0; g < 2 * K; ++g)

// zeros: whether lanes with both inputs zero are to be proved here (else they
// are left open); the spans of a transform meet such lanes only by chance.
template <int K, bool zeros = true>
VESK4_AVX2_INLINE void twiddle_products(product_set<K>& z)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    // Chain g < K is o of group g: a = c, b = s, minus.  Chain K + g is p of
    // group g: a = s, b = c, plus.
    __m256d ah[2 * K], al[2 * K], bh[2 * K], bl[2 * K], u[2 * K], v[2 * K], both_zero[K];
#pragma GCC unroll 8
    for (int g = 0; g < K; ++g) {
        ah[g] = z.ch[g], al[g] = z.cl[g], bh[g] = z.sh[g], bl[g] = z.sl[g];
        ah[K + g] = z.sh[g], al[K + g] = z.sl[g], bh[K + g] = z.ch[g], bl[K + g] = z.cl[g];
        u[g] = u[K + g] = z.x[g];
        v[g] = v[K + g] = z.y[g];
        if (zeros)
            both_zero[g] = _mm256_and_pd(_mm256_cmp_pd(z.x[g], zero, _CMP_EQ_OQ),
                                         _mm256_cmp_pd(z.y[g], zero, _CMP_EQ_OQ));
    }
    // a u = p + p2 + al u exactly, b v = q + q2 + bl v; p3 = RN(al u + p2).
    __m256d p[2 * K], p3[2 * K], q[2 * K], q3[2 * K];
#pragma GCC unroll 8
    VESK4_EACH p[g] = _mm256_mul_pd(ah[g], u[g]);
#pragma GCC unroll 8
    VESK4_EACH q[g] = _mm256_mul_pd(bh[g], v[g]);
#pragma GCC unroll 8
    VESK4_EACH p3[g] = _mm256_fmadd_pd(al[g], u[g], _mm256_fmsub_pd(ah[g], u[g], p[g]));
#pragma GCC unroll 8
    VESK4_EACH q3[g] = _mm256_fmadd_pd(bl[g], v[g], _mm256_fmsub_pd(bh[g], v[g], q[g]));
    // t + te = p -/+ q exactly (two-sum); tail = te + (p3 -/+ q3).
    __m256d t[2 * K], tail[2 * K];
#pragma GCC unroll 8
    VESK4_EACH
    {
        if (g < K) {
            t[g] = _mm256_sub_pd(p[g], q[g]);
            const __m256d back = _mm256_sub_pd(t[g], p[g]);
            const __m256d te = _mm256_sub_pd(_mm256_sub_pd(p[g], _mm256_sub_pd(t[g], back)),
                                             _mm256_add_pd(q[g], back));
            tail[g] = _mm256_add_pd(te, _mm256_sub_pd(p3[g], q3[g]));
        } else {
            t[g] = _mm256_add_pd(p[g], q[g]);
            const __m256d back = _mm256_sub_pd(t[g], p[g]);
            const __m256d te = _mm256_add_pd(_mm256_sub_pd(p[g], _mm256_sub_pd(t[g], back)),
                                             _mm256_sub_pd(q[g], back));
            tail[g] = _mm256_add_pd(te, _mm256_add_pd(p3[g], q3[g]));
        }
    }
    // t + tail is the exact value v to about 2^-101 (|p| + |q|).  The extended
    // result D differs from v by at most 2^-64 (|a u| + |b v| + |P -/+ Q|)
    // (three roundings to 64 bits, P and Q the rounded products), which is at
    // most 2^-64 (|p| + |q| + |t|) (1 + 2^-36); M is 1.25 times that (2^-950
    // more covers the error terms of tiny values; the wider 2^-63 (|p| + |q|)
    // saves two operations but fails more lanes where p and q cancel).
    // Rounding is monotonic, so when both ends t + (tail - M) and
    // t + (tail + M) round to the same double, D rounds to it as well.  Zero,
    // tiny and not-finite values fail.
#pragma GCC unroll 8
    VESK4_EACH
    {
        const __m256d sizes = _mm256_add_pd(
            _mm256_add_pd(_mm256_andnot_pd(sign, p[g]), _mm256_andnot_pd(sign, q[g])),
            _mm256_andnot_pd(sign, t[g]));
        const __m256d margin =
            _mm256_fmadd_pd(sizes, _mm256_set1_pd(0x1.4p-64), _mm256_set1_pd(0x1p-950));
        const __m256d low = _mm256_add_pd(t[g], _mm256_sub_pd(tail[g], margin));
        const __m256d high = _mm256_add_pd(t[g], _mm256_add_pd(tail[g], margin));
        const __m256d proved = _mm256_cmp_pd(low, high, _CMP_EQ_OQ);
        __m256d value = low, ok = proved;
        if (zeros) {
            // Both inputs zero: exact signed-zero products, t is the result.
            const __m256d zero_in = both_zero[g % K];
            value = _mm256_blendv_pd(low, t[g], zero_in);
            ok = _mm256_or_pd(proved, zero_in);
        }
        if (g < K) {
            z.o[g] = value;
            z.proved_o[g] = ok;
        } else {
            z.p[g - K] = value;
            z.proved_p[g - K] = ok;
        }
    }
}

#undef VESK4_EACH

// Whether every lane of the K groups is proved.
template <int K>
VESK4_AVX2_INLINE bool all_proved(const product_set<K>& z)
{
    __m256d all = _mm256_and_pd(z.proved_o[0], z.proved_p[0]);
#pragma GCC unroll 8
    for (int g = 1; g < K; ++g) all = _mm256_and_pd(all, _mm256_and_pd(z.proved_o[g], z.proved_p[g]));
    return _mm256_movemask_pd(all) == 0xF;
}

// The open lanes of one group in the extended form: lane l has twiddle
// (ch[l] + cl[l], sh[l] + sl[l]) and b = (x[l], y[l]).  Both products of a
// lane with either open are formed: a proved one is the extended result
// already, so writing it again changes nothing and saves a branch.
__attribute__((noinline)) void settle_lanes(const double* ch, const double* cl,
                                                   const double* sh, const double* sl,
                                                   const double* x, const double* y, int open,
                                                   double* o, double* p)
{
    for (; open != 0; open &= open - 1) {
        const int l = __builtin_ctz(static_cast<unsigned>(open));
        const twiddle_product<double> t =
            product(joined(ch[l], cl[l]), joined(sh[l], sl[l]), x[l], y[l]);
        o[l] = t.o;
        p[l] = t.p;
    }
}

// The open lanes of one group, settled out of line; only copies of the
// vectors leave the registers.
VESK4_AVX2 __attribute__((noinline)) void settle(__m256d ch, __m256d cl, __m256d sh,
                                                        __m256d sl, __m256d x, __m256d y,
                                                        __m256d proved_o, __m256d proved_p,
                                                        __m256d* op)
{
    alignas(32) double vch[4], vcl[4], vsh[4], vsl[4], vx[4], vy[4], vo[4], vp[4];
    _mm256_store_pd(vch, ch);
    _mm256_store_pd(vcl, cl);
    _mm256_store_pd(vsh, sh);
    _mm256_store_pd(vsl, sl);
    _mm256_store_pd(vx, x);
    _mm256_store_pd(vy, y);
    _mm256_store_pd(vo, op[0]);
    _mm256_store_pd(vp, op[1]);
    settle_lanes(vch, vcl, vsh, vsl, vx, vy,
                 ~_mm256_movemask_pd(_mm256_and_pd(proved_o, proved_p)) & 0xF, vo, vp);
    op[0] = _mm256_load_pd(vo);
    op[1] = _mm256_load_pd(vp);
}

// o and p of K groups, open lanes settled.
template <int K, bool zeros = true>
VESK4_AVX2_INLINE void settled_products(product_set<K>& z)
{
    twiddle_products<K, zeros>(z);
    if (__builtin_expect(all_proved(z), 1)) return;
    for (int g = 0; g < K; ++g) {
        __m256d op[2] = {z.o[g], z.p[g]};
        settle(z.ch[g], z.cl[g], z.sh[g], z.sl[g], z.x[g], z.y[g], z.proved_o[g], z.proved_p[g], op);
        z.o[g] = op[0];
        z.p[g] = op[1];
    }
}

// a = a + o, b = a - o (and the same for the imaginary parts), in double.
VESK4_AVX2_INLINE void combine(__m256d& are, __m256d& aim, __m256d& bre, __m256d& bim, __m256d o,
                               __m256d p)
{
    bre = _mm256_sub_pd(are, o);
    are = _mm256_add_pd(are, o);
    bim = _mm256_sub_pd(aim, p);
    aim = _mm256_add_pd(aim, p);
}

// Twiddle products of K groups of a span, loaded from memory; `at` points at
// the twiddles of offset j.  Turned: the table holds entries w and the
// butterflies use entries N/4 + w = (-S[w], C[w]), an exact negation and
// exchange.
template <int K, bool turned = false>
VESK4_AVX2_INLINE void load_span(product_set<K>& z, const double* re, const double* im,
                                 std::size_t span, std::size_t j, const split_twiddles& at)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
#pragma GCC unroll 8
    for (int g = 0; g < K; ++g) {
        const std::size_t t = 4 * static_cast<std::size_t>(g), i = j + t;
        if (turned) {
            z.ch[g] = _mm256_xor_pd(_mm256_loadu_pd(at.sh + t), sign);
            z.cl[g] = _mm256_xor_pd(_mm256_loadu_pd(at.sl + t), sign);
            z.sh[g] = _mm256_loadu_pd(at.ch + t);
            z.sl[g] = _mm256_loadu_pd(at.cl + t);
        } else {
            z.ch[g] = _mm256_loadu_pd(at.ch + t);
            z.cl[g] = _mm256_loadu_pd(at.cl + t);
            z.sh[g] = _mm256_loadu_pd(at.sh + t);
            z.sl[g] = _mm256_loadu_pd(at.sl + t);
        }
        z.x[g] = _mm256_loadu_pd(re + span + i);
        z.y[g] = _mm256_loadu_pd(im + span + i);
    }
}

// The twiddles from entry `offset` of a table on.
VESK4_AVX2_INLINE split_twiddles from_entry(const split_twiddles& tw, std::size_t offset)
{
    return {tw.ch + offset, tw.cl + offset, tw.sh + offset, tw.sl + offset};
}

template <int K>
VESK4_AVX2_INLINE void store_span(const product_set<K>& z, double* re, double* im,
                                  std::size_t span, std::size_t j)
{
#pragma GCC unroll 8
    for (int g = 0; g < K; ++g) {
        const std::size_t i = j + 4 * static_cast<std::size_t>(g);
        __m256d are = _mm256_loadu_pd(re + i), aim = _mm256_loadu_pd(im + i), bre, bim;
        combine(are, aim, bre, bim, z.o[g], z.p[g]);
        _mm256_storeu_pd(re + i, are);
        _mm256_storeu_pd(im + i, aim);
        _mm256_storeu_pd(re + span + i, bre);
        _mm256_storeu_pd(im + span + i, bim);
    }
}

// Whether every lane of the vectors is finite.
VESK4_AVX2_INLINE bool all_finite(__m256d a, __m256d b, __m256d c, __m256d d)
{
    // x - x is 0 for finite x and not a number otherwise
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_sub_pd(a, a), _mm256_sub_pd(b, b)),
                                      _mm256_add_pd(_mm256_sub_pd(c, c), _mm256_sub_pd(d, d)));
    return _mm256_movemask_pd(_mm256_cmp_pd(sum, _mm256_setzero_pd(), _CMP_EQ_OQ)) == 0xF;
}

// The twiddles of the first two stages are 0, 1 and -1, whose products with
// finite values are exact in any precision, and one of the two products is
// zero: each o and p is then the same in double as in extended precision.
// Groups with a value that is not finite take the general path.
VESK4_AVX2_INLINE void first_products(product_set<1>& z, __m256d are, __m256d aim)
{
    if (__builtin_expect(all_finite(are, aim, z.x[0], z.y[0]), 1)) {
        z.o[0] = _mm256_sub_pd(_mm256_mul_pd(z.ch[0], z.x[0]), _mm256_mul_pd(z.sh[0], z.y[0]));
        z.p[0] = _mm256_add_pd(_mm256_mul_pd(z.sh[0], z.x[0]), _mm256_mul_pd(z.ch[0], z.y[0]));
    } else {
        settled_products<1>(z);
    }
}

}  // namespace
}  // namespace lanes
}  // namespace detail
}  // namespace vesk4

#endif
