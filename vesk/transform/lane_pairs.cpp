// Four-lane stages of complex elements of double parts: both parts of an
// element share its twiddle, two elements to a group of four lanes
// (lanes.hpp).
#include "vesk/transform/lane_products.hpp"
#include "vesk/transform/lanes.hpp"

namespace vesk4 {
namespace detail {

using namespace lanes;

namespace {

VESK4_AVX2_INLINE __m256d twin(const double* t, std::size_t e)
{
    return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(t + e)), 0x50);
}

// `at` points at the twiddles of element e; turned as in load_span.
template <bool turned = false>
VESK4_AVX2_INLINE void load_pairs(product_set<1>& z, const double* re, const double* im,
                                  std::size_t span, std::size_t e, const split_twiddles& at)
{
    if (turned) {
        const __m256d sign = _mm256_set1_pd(-0.0);
        z.ch[0] = _mm256_xor_pd(twin(at.sh, 0), sign);
        z.cl[0] = _mm256_xor_pd(twin(at.sl, 0), sign);
        z.sh[0] = twin(at.ch, 0);
        z.sl[0] = twin(at.cl, 0);
    } else {
        z.ch[0] = twin(at.ch, 0);
        z.cl[0] = twin(at.cl, 0);
        z.sh[0] = twin(at.sh, 0);
        z.sl[0] = twin(at.sl, 0);
    }
    z.x[0] = _mm256_loadu_pd(re + 2 * (span + e));
    z.y[0] = _mm256_loadu_pd(im + 2 * (span + e));
}

// Both groups of four lanes (elements e, e + 1 of a and of b), combined.
VESK4_AVX2_INLINE void combine_pairs(const product_set<1>& z, const double* re, const double* im,
                                     std::size_t e, __m256d& are, __m256d& aim, __m256d& bre,
                                     __m256d& bim)
{
    are = _mm256_loadu_pd(re + 2 * e);
    aim = _mm256_loadu_pd(im + 2 * e);
    combine(are, aim, bre, bim, z.o[0], z.p[0]);
}

// The first stages on four elements: stage 0 pairs (k, k+1), (k+2, k+3);
// stage 1 pairs (k, k+2) with entry N/4 and (k+1, k+3) with entry N/2.
template <int stage>
VESK4_AVX2_INLINE void first_pairs(double* re, double* im, std::size_t length)
{
    for (std::size_t k = 0; k < length; k += 4) {
        double* r = re + 2 * k;
        double* i = im + 2 * k;
        const __m256d r0 = _mm256_loadu_pd(r), r1 = _mm256_loadu_pd(r + 4);
        const __m256d i0 = _mm256_loadu_pd(i), i1 = _mm256_loadu_pd(i + 4);
        product_set<1> z;
        __m256d are, aim;
        if (stage == 0) {
            z.ch[0] = _mm256_set1_pd(-1.0);
            z.cl[0] = z.sh[0] = z.sl[0] = _mm256_set1_pd(-0.0);
            are = _mm256_permute2f128_pd(r0, r1, 0x20);  // elements k, k+2
            aim = _mm256_permute2f128_pd(i0, i1, 0x20);
            z.x[0] = _mm256_permute2f128_pd(r0, r1, 0x31);  // elements k+1, k+3
            z.y[0] = _mm256_permute2f128_pd(i0, i1, 0x31);
        } else {
            z.ch[0] = _mm256_setr_pd(-0.0, -0.0, -1.0, -1.0);
            z.cl[0] = _mm256_set1_pd(-0.0);
            z.sh[0] = _mm256_setr_pd(1.0, 1.0, -0.0, -0.0);
            z.sl[0] = _mm256_setr_pd(0.0, 0.0, -0.0, -0.0);
            are = r0;  // elements k, k+1
            aim = i0;
            z.x[0] = r1;  // elements k+2, k+3
            z.y[0] = i1;
        }
        first_products(z, are, aim);
        __m256d bre, bim;
        combine(are, aim, bre, bim, z.o[0], z.p[0]);
        if (stage == 0) {
            _mm256_storeu_pd(r, _mm256_permute2f128_pd(are, bre, 0x20));
            _mm256_storeu_pd(r + 4, _mm256_permute2f128_pd(are, bre, 0x31));
            _mm256_storeu_pd(i, _mm256_permute2f128_pd(aim, bim, 0x20));
            _mm256_storeu_pd(i + 4, _mm256_permute2f128_pd(aim, bim, 0x31));
        } else {
            _mm256_storeu_pd(r, are);
            _mm256_storeu_pd(r + 4, bre);
            _mm256_storeu_pd(i, aim);
            _mm256_storeu_pd(i + 4, bim);
        }
    }
}

}  // namespace

VESK4_AVX2 void span_pairs_avx2(double* re, double* im, std::size_t span, std::size_t count,
                                const split_twiddles& tw, bool turned)
{
    const split_twiddles table = tw;  // in registers, as in span_avx2
    for (std::size_t e = 0; e < count; e += 2) {
        product_set<1> z;
        if (turned)
            load_pairs<true>(z, re, im, span, e, from_entry(table, e));
        else
            load_pairs(z, re, im, span, e, from_entry(table, e));
        settled_products<1, false>(z);
        __m256d are, aim, bre, bim;
        combine_pairs(z, re, im, e, are, aim, bre, bim);
        _mm256_storeu_pd(re + 2 * e, are);
        _mm256_storeu_pd(im + 2 * e, aim);
        _mm256_storeu_pd(re + 2 * (span + e), bre);
        _mm256_storeu_pd(im + 2 * (span + e), bim);
    }
}

VESK4_AVX2 void last_span_reversed_pairs_avx2(double* re, double* im, std::size_t h,
                                              std::size_t j0, std::size_t j1,
                                              const split_twiddles& quarter, bool natural)
{
    const std::size_t top = natural ? h : 0, bottom = natural ? 0 : h;
    const split_twiddles table = quarter;  // in registers, as in span_avx2
    const std::size_t q = h / 2;
    for (std::size_t e = j0; e < j1; e += 2) {
        const std::size_t m = h - 2 - e;  // the mirror elements m, m+1
        product_set<1> a, b;
        load_pairs(a, re, im, h, e, from_entry(table, e));
        load_pairs<true>(b, re, im, h, m, from_entry(table, m - q));
        settled_products<1, false>(a);
        settled_products<1, false>(b);
        __m256d a_re, a_im, a_bre, a_bim, b_re, b_im, b_bre, b_bim;
        combine_pairs(a, re, im, e, a_re, a_im, a_bre, a_bim);
        combine_pairs(b, re, im, m, b_re, b_im, b_bre, b_bim);
        // the two elements of each group exchanged, each group into the other's place
        _mm256_storeu_pd(re + 2 * (top + m), _mm256_permute4x64_pd(a_re, 0x4E));
        _mm256_storeu_pd(im + 2 * (top + m), _mm256_permute4x64_pd(a_im, 0x4E));
        _mm256_storeu_pd(re + 2 * (bottom + m), _mm256_permute4x64_pd(a_bre, 0x4E));
        _mm256_storeu_pd(im + 2 * (bottom + m), _mm256_permute4x64_pd(a_bim, 0x4E));
        _mm256_storeu_pd(re + 2 * (top + e), _mm256_permute4x64_pd(b_re, 0x4E));
        _mm256_storeu_pd(im + 2 * (top + e), _mm256_permute4x64_pd(b_im, 0x4E));
        _mm256_storeu_pd(re + 2 * (bottom + e), _mm256_permute4x64_pd(b_bre, 0x4E));
        _mm256_storeu_pd(im + 2 * (bottom + e), _mm256_permute4x64_pd(b_bim, 0x4E));
    }
}

VESK4_AVX2 void first_stages_pairs_avx2(double* re, double* im, std::size_t length)
{
    first_pairs<0>(re, im, length);
    first_pairs<1>(re, im, length);
}

}  // namespace detail
}  // namespace vesk4
