// Eight-lane spans of double elements (AVX-512): the twiddle products of
// lane_products.hpp on eight lanes, for processors that have them
// (eight_lanes(), fast_forms.hpp).  The proof is the same: the exact value
// a u -/+ b v as t + tail from error-free products and an error-free sum; a
// lane is proved when t + (tail - M) and t + (tail + M) round to the same
// double, M = 1.25 2^-64 (|p| + |q| + |t|) + 2^-950 bounding the distance of
// the extended result; every other lane takes the extended product of
// butterfly.hpp.  Same bits as span_avx2.
#include <immintrin.h>

#include <cstddef>

#include "vesk/transform/butterfly.hpp"
#include "vesk/transform/lanes.hpp"

namespace vesk4 {
namespace detail {

namespace {

#define VESK4_AVX512 __attribute__((target("avx512f,avx512dq")))
#define VESK4_AVX512_INLINE __attribute__((target("avx512f,avx512dq"), always_inline)) inline

// One rounded product r = a u -/+ b v (minus: o; plus: p) on eight lanes, a
// and b in split form; `proved` has the lanes whose r is the extended
// result rounded to double.
template <bool minus>
VESK4_AVX512_INLINE __m512d exact_product(__m512d ah, __m512d al, __m512d bh, __m512d bl,
                                          __m512d u, __m512d v, __mmask8& proved)
{
    // a u = p + (ah u - p) + al u exactly to 2^-101, and b v likewise.
    const __m512d p = _mm512_mul_pd(ah, u);
    const __m512d q = _mm512_mul_pd(bh, v);
    const __m512d p3 = _mm512_fmadd_pd(al, u, _mm512_fmsub_pd(ah, u, p));
    const __m512d q3 = _mm512_fmadd_pd(bl, v, _mm512_fmsub_pd(bh, v, q));
    __m512d t, tail;
    if (minus) {  // t + te = p - q exactly (two-sum)
        t = _mm512_sub_pd(p, q);
        const __m512d back = _mm512_sub_pd(t, p);
        const __m512d te = _mm512_sub_pd(_mm512_sub_pd(p, _mm512_sub_pd(t, back)),
                                         _mm512_add_pd(q, back));
        tail = _mm512_add_pd(te, _mm512_sub_pd(p3, q3));
    } else {
        t = _mm512_add_pd(p, q);
        const __m512d back = _mm512_sub_pd(t, p);
        const __m512d te = _mm512_add_pd(_mm512_sub_pd(p, _mm512_sub_pd(t, back)),
                                         _mm512_sub_pd(q, back));
        tail = _mm512_add_pd(te, _mm512_add_pd(p3, q3));
    }
    const __m512d sign = _mm512_set1_pd(-0.0);
    const __m512d sizes = _mm512_add_pd(
        _mm512_add_pd(_mm512_andnot_pd(sign, p), _mm512_andnot_pd(sign, q)), _mm512_andnot_pd(sign, t));
    const __m512d margin =
        _mm512_fmadd_pd(sizes, _mm512_set1_pd(0x1.4p-64), _mm512_set1_pd(0x1p-950));
    const __m512d low = _mm512_add_pd(t, _mm512_sub_pd(tail, margin));
    const __m512d high = _mm512_add_pd(t, _mm512_add_pd(tail, margin));
    proved = _mm512_cmp_pd_mask(low, high, _CMP_EQ_OQ);
    return low;
}

// The lanes not proved, from the extended product (butterfly.hpp).
__attribute__((noinline)) void settle_eight(const double* ch, const double* cl, const double* sh,
                                            const double* sl, const double* x, const double* y,
                                            unsigned open, double* o, double* p)
{
    for (; open != 0; open &= open - 1) {
        const int l = __builtin_ctz(open);
        const twiddle_product<double> t =
            product(joined(ch[l], cl[l]), joined(sh[l], sl[l]), x[l], y[l]);
        o[l] = t.o;
        p[l] = t.p;
    }
}

VESK4_AVX512 __attribute__((noinline)) void settle(__m512d ch, __m512d cl, __m512d sh,
                                                   __m512d sl, __m512d x, __m512d y,
                                                   unsigned open, __m512d* op)
{
    alignas(64) double vch[8], vcl[8], vsh[8], vsl[8], vx[8], vy[8], vo[8], vp[8];
    _mm512_store_pd(vch, ch);
    _mm512_store_pd(vcl, cl);
    _mm512_store_pd(vsh, sh);
    _mm512_store_pd(vsl, sl);
    _mm512_store_pd(vx, x);
    _mm512_store_pd(vy, y);
    _mm512_store_pd(vo, op[0]);
    _mm512_store_pd(vp, op[1]);
    settle_eight(vch, vcl, vsh, vsl, vx, vy, open, vo, vp);
    op[0] = _mm512_load_pd(vo);
    op[1] = _mm512_load_pd(vp);
}

// The twiddle products o, p of b = (x, y) with the twiddles (ch + cl,
// sh + sl), every lane settled.
VESK4_AVX512_INLINE void products_of(__m512d ch, __m512d cl, __m512d sh, __m512d sl, __m512d x,
                                     __m512d y, __m512d* op)
{
    __mmask8 proved_o, proved_p;
    op[0] = exact_product<true>(ch, cl, sh, sl, x, y, proved_o);
    op[1] = exact_product<false>(sh, sl, ch, cl, x, y, proved_p);
    const unsigned open = static_cast<unsigned>(static_cast<__mmask8>(~(proved_o & proved_p)));
    if (__builtin_expect(open != 0, 0)) settle(ch, cl, sh, sl, x, y, open, op);
}

// The twiddle products o, p of b = (x, y) with twiddles j .. j+7 of tw,
// every lane settled; turned as in span_avx2.
template <bool turned>
VESK4_AVX512_INLINE void products(const split_twiddles& tw, std::size_t j, __m512d x, __m512d y,
                                  __m512d* op)
{
    const __m512d sign = _mm512_set1_pd(-0.0);
    __m512d ch, cl, sh, sl;
    if (turned) {
        ch = _mm512_xor_pd(_mm512_loadu_pd(tw.sh + j), sign);
        cl = _mm512_xor_pd(_mm512_loadu_pd(tw.sl + j), sign);
        sh = _mm512_loadu_pd(tw.ch + j);
        sl = _mm512_loadu_pd(tw.cl + j);
    } else {
        ch = _mm512_loadu_pd(tw.ch + j);
        cl = _mm512_loadu_pd(tw.cl + j);
        sh = _mm512_loadu_pd(tw.sh + j);
        sl = _mm512_loadu_pd(tw.sl + j);
    }
    products_of(ch, cl, sh, sl, x, y, op);
}

// Butterflies j .. j+7 of a span; turned as in span_avx2.
template <bool turned>
VESK4_AVX512_INLINE void eight(double* re, double* im, std::size_t span, std::size_t j,
                               const split_twiddles& tw)
{
    __m512d op[2];
    products<turned>(tw, j, _mm512_loadu_pd(re + span + j), _mm512_loadu_pd(im + span + j), op);
    const __m512d are = _mm512_loadu_pd(re + j), aim = _mm512_loadu_pd(im + j);
    _mm512_storeu_pd(re + span + j, _mm512_sub_pd(are, op[0]));
    _mm512_storeu_pd(re + j, _mm512_add_pd(are, op[0]));
    _mm512_storeu_pd(im + span + j, _mm512_sub_pd(aim, op[1]));
    _mm512_storeu_pd(im + j, _mm512_add_pd(aim, op[1]));
}

// The eight lanes in reverse order.
VESK4_AVX512_INLINE __m512d reversed(__m512d v)
{
    // (the masked form: the plain one reads an undefined vector)
    return _mm512_mask_permutexvar_pd(v, 0xFF, _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), v);
}

// Four entries from each of two places as one vector: a .. a+3, b .. b+3
// (b - 4 within the same array; masked loads and stores, as GCC 12 warns on
// the undefined operands of the unmasked inserts and extracts).
VESK4_AVX512_INLINE __m512d two_fours(const double* a, const double* b)
{
    return _mm512_mask_loadu_pd(_mm512_maskz_loadu_pd(0x0F, a), 0xF0, b - 4);
}

VESK4_AVX512_INLINE void store_fours(double* a, double* b, __m512d v)
{
    _mm512_mask_storeu_pd(a, 0x0F, v);
    _mm512_mask_storeu_pd(b - 4, 0xF0, v);
}

// Entries 0 .. 3 of t in both halves of the lanes.
VESK4_AVX512_INLINE __m512d four_twice(const double* t)
{
    const __m512d low = _mm512_maskz_loadu_pd(0x0F, t);
    return _mm512_mask_permutexvar_pd(low, 0xFF, _mm512_set_epi64(3, 2, 1, 0, 3, 2, 1, 0), low);
}

// Entries 0 .. 3 of t, each in two neighbouring lanes (the two parts of an
// element share its twiddle).
VESK4_AVX512_INLINE __m512d twins(const double* t)
{
    const __m512d low = _mm512_maskz_loadu_pd(0x0F, t);
    return _mm512_mask_permutexvar_pd(low, 0xFF, _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0), low);
}

// Butterflies of elements e .. e+3 of a span of complex elements (re, im as
// arrays of parts); turned as in span_avx2.
template <bool turned>
VESK4_AVX512_INLINE void four_pairs(double* re, double* im, std::size_t span, std::size_t e,
                                    const split_twiddles& tw)
{
    const __m512d sign = _mm512_set1_pd(-0.0);
    __m512d ch, cl, sh, sl;
    if (turned) {
        ch = _mm512_xor_pd(twins(tw.sh + e), sign);
        cl = _mm512_xor_pd(twins(tw.sl + e), sign);
        sh = twins(tw.ch + e);
        sl = twins(tw.cl + e);
    } else {
        ch = twins(tw.ch + e);
        cl = twins(tw.cl + e);
        sh = twins(tw.sh + e);
        sl = twins(tw.sl + e);
    }
    double* const br = re + 2 * (span + e);
    double* const bi = im + 2 * (span + e);
    __m512d op[2];
    products_of(ch, cl, sh, sl, _mm512_loadu_pd(br), _mm512_loadu_pd(bi), op);
    const __m512d are = _mm512_loadu_pd(re + 2 * e), aim = _mm512_loadu_pd(im + 2 * e);
    _mm512_storeu_pd(br, _mm512_sub_pd(are, op[0]));
    _mm512_storeu_pd(re + 2 * e, _mm512_add_pd(are, op[0]));
    _mm512_storeu_pd(bi, _mm512_sub_pd(aim, op[1]));
    _mm512_storeu_pd(im + 2 * e, _mm512_add_pd(aim, op[1]));
}

}  // namespace

VESK4_AVX512 void span_pairs_avx512(double* re, double* im, std::size_t span, std::size_t count,
                                    const split_twiddles& tw, bool turned)
{
    const split_twiddles table = tw;  // in registers, as in span_avx512
    if (turned)
        for (std::size_t e = 0; e < count; e += 4) four_pairs<true>(re, im, span, e, table);
    else
        for (std::size_t e = 0; e < count; e += 4) four_pairs<false>(re, im, span, e, table);
}

VESK4_AVX512 void span_four_avx512(double* re, double* im, std::size_t length,
                                   const split_twiddles& tw)
{
    // the four twiddles in both halves of the lanes
    const __m512d ch = four_twice(tw.ch), cl = four_twice(tw.cl);
    const __m512d sh = four_twice(tw.sh), sl = four_twice(tw.sl);
    for (std::size_t k = 0; k < length; k += 16) {
        // blocks k and k + 8: a at k .. k+3 and k+8 .. k+11, b four further on
        double* const r = re + k;
        double* const i = im + k;
        __m512d op[2];
        products_of(ch, cl, sh, sl, two_fours(r + 4, r + 12), two_fours(i + 4, i + 12), op);
        const __m512d are = two_fours(r, r + 8), aim = two_fours(i, i + 8);
        store_fours(r + 4, r + 12, _mm512_sub_pd(are, op[0]));
        store_fours(r, r + 8, _mm512_add_pd(are, op[0]));
        store_fours(i + 4, i + 12, _mm512_sub_pd(aim, op[1]));
        store_fours(i, i + 8, _mm512_add_pd(aim, op[1]));
    }
}

VESK4_AVX512 void last_span_reversed_avx512(double* re, double* im, std::size_t h, std::size_t j0,
                                            std::size_t j1, const split_twiddles& quarter,
                                            bool natural)
{
    const std::size_t top = natural ? h : 0, bottom = natural ? 0 : h;
    const split_twiddles table = quarter;  // in registers, as in span_avx512
    const std::size_t q = h / 2;
    for (std::size_t j = j0; j < j1; j += 8) {
        const std::size_t m = h - 8 - j;  // the mirror group m .. m+7, entries past N/4
        __m512d a[2], b[2];
        products<false>(table, j, _mm512_loadu_pd(re + h + j), _mm512_loadu_pd(im + h + j), a);
        products<true>(table, m - q, _mm512_loadu_pd(re + h + m), _mm512_loadu_pd(im + h + m), b);
        const __m512d a_re = _mm512_loadu_pd(re + j), a_im = _mm512_loadu_pd(im + j);
        const __m512d b_re = _mm512_loadu_pd(re + m), b_im = _mm512_loadu_pd(im + m);
        // lanes reversed, each group into the other's place
        _mm512_storeu_pd(re + top + m, reversed(_mm512_add_pd(a_re, a[0])));
        _mm512_storeu_pd(im + top + m, reversed(_mm512_add_pd(a_im, a[1])));
        _mm512_storeu_pd(re + bottom + m, reversed(_mm512_sub_pd(a_re, a[0])));
        _mm512_storeu_pd(im + bottom + m, reversed(_mm512_sub_pd(a_im, a[1])));
        _mm512_storeu_pd(re + top + j, reversed(_mm512_add_pd(b_re, b[0])));
        _mm512_storeu_pd(im + top + j, reversed(_mm512_add_pd(b_im, b[1])));
        _mm512_storeu_pd(re + bottom + j, reversed(_mm512_sub_pd(b_re, b[0])));
        _mm512_storeu_pd(im + bottom + j, reversed(_mm512_sub_pd(b_im, b[1])));
    }
}

VESK4_AVX512 void span_avx512(double* re, double* im, std::size_t span, std::size_t count,
                              const split_twiddles& tw, bool turned)
{
    // The table pointers as locals, kept in registers across the stores.
    const split_twiddles table = tw;
    if (turned)
        for (std::size_t j = 0; j < count; j += 8) eight<true>(re, im, span, j, table);
    else
        for (std::size_t j = 0; j < count; j += 8) eight<false>(re, im, span, j, table);
}

}  // namespace detail
}  // namespace vesk4
