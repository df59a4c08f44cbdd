// Four-lane stages of double elements: spans of butterflies, the last stage
// with its reversal, and the first two stages (lanes.hpp).
#include "vesk/transform/lane_products.hpp"
#include "vesk/transform/lanes.hpp"

namespace vesk4 {
namespace detail {

using namespace lanes;

namespace {

template <int K, bool turned>
VESK4_AVX2_INLINE void span_groups(double* re, double* im, std::size_t span, std::size_t j,
                                   const split_twiddles& tw)
{
    product_set<K> z;
    load_span<K, turned>(z, re, im, span, j, from_entry(tw, j));
    settled_products<K, false>(z);
    store_span<K>(z, re, im, span, j);
}

// The first two stages on eight entries: stage 0 pairs (2m, 2m+1) with entry
// N/2 = (-1, -0); stage 1 pairs (4m + j, 4m + j + 2) with entries N/4 =
// (-0, 1) for j = 0 and N/2 for j = 1.
template <int stage>
VESK4_AVX2_INLINE void load_first(product_set<1>& z, __m256d& are, __m256d& aim, const double* re,
                                  const double* im, std::size_t k)
{
    const __m256d r0 = _mm256_loadu_pd(re + k), r1 = _mm256_loadu_pd(re + k + 4);
    const __m256d i0 = _mm256_loadu_pd(im + k), i1 = _mm256_loadu_pd(im + k + 4);
    if (stage == 0) {
        z.ch[0] = _mm256_set1_pd(-1.0);
        z.cl[0] = z.sh[0] = z.sl[0] = _mm256_set1_pd(-0.0);
        // even positions hold a, odd positions b
        are = _mm256_unpacklo_pd(r0, r1);
        aim = _mm256_unpacklo_pd(i0, i1);
        z.x[0] = _mm256_unpackhi_pd(r0, r1);
        z.y[0] = _mm256_unpackhi_pd(i0, i1);
    } else {
        z.ch[0] = _mm256_setr_pd(-0.0, -1.0, -0.0, -1.0);
        z.cl[0] = _mm256_set1_pd(-0.0);
        z.sh[0] = _mm256_setr_pd(1.0, -0.0, 1.0, -0.0);
        z.sl[0] = _mm256_setr_pd(0.0, -0.0, 0.0, -0.0);
        // each group of four holds a0 a1 b0 b1
        are = _mm256_permute2f128_pd(r0, r1, 0x20);
        aim = _mm256_permute2f128_pd(i0, i1, 0x20);
        z.x[0] = _mm256_permute2f128_pd(r0, r1, 0x31);
        z.y[0] = _mm256_permute2f128_pd(i0, i1, 0x31);
    }
}

template <int stage>
VESK4_AVX2_INLINE void store_first(const product_set<1>& z, __m256d are, __m256d aim, double* re,
                                   double* im, std::size_t k)
{
    __m256d bre, bim;
    combine(are, aim, bre, bim, z.o[0], z.p[0]);
    if (stage == 0) {
        _mm256_storeu_pd(re + k, _mm256_unpacklo_pd(are, bre));
        _mm256_storeu_pd(re + k + 4, _mm256_unpackhi_pd(are, bre));
        _mm256_storeu_pd(im + k, _mm256_unpacklo_pd(aim, bim));
        _mm256_storeu_pd(im + k + 4, _mm256_unpackhi_pd(aim, bim));
    } else {
        _mm256_storeu_pd(re + k, _mm256_permute2f128_pd(are, bre, 0x20));
        _mm256_storeu_pd(re + k + 4, _mm256_permute2f128_pd(are, bre, 0x31));
        _mm256_storeu_pd(im + k, _mm256_permute2f128_pd(aim, bim, 0x20));
        _mm256_storeu_pd(im + k + 4, _mm256_permute2f128_pd(aim, bim, 0x31));
    }
}

template <int stage>
VESK4_AVX2_INLINE void first_stage(double* re, double* im, std::size_t length)
{
    for (std::size_t k = 0; k < length; k += 8) {
        product_set<1> z;
        __m256d are, aim;
        load_first<stage>(z, are, aim, re, im, k);
        first_products(z, are, aim);
        store_first<stage>(z, are, aim, re, im, k);
    }
}

}  // namespace

VESK4_AVX2 void last_span_reversed_avx2(double* re, double* im, std::size_t h, std::size_t j0,
                                        std::size_t j1, const split_twiddles& quarter,
                                        bool natural)
{
    const std::size_t top = natural ? h : 0, bottom = natural ? 0 : h;
    const split_twiddles table = quarter;  // in registers, as in span_avx2
    const std::size_t q = h / 2;
    for (std::size_t j = j0; j < j1; j += 4) {
        const std::size_t m = h - 4 - j;  // the mirror group m .. m+3, entries past N/4
        product_set<1> a, b;
        load_span<1>(a, re, im, h, j, from_entry(table, j));
        load_span<1, true>(b, re, im, h, m, from_entry(table, m - q));
        settled_products<1, false>(a);
        settled_products<1, false>(b);
        __m256d a_re = _mm256_loadu_pd(re + j), a_im = _mm256_loadu_pd(im + j), a_bre, a_bim;
        __m256d b_re = _mm256_loadu_pd(re + m), b_im = _mm256_loadu_pd(im + m), b_bre, b_bim;
        combine(a_re, a_im, a_bre, a_bim, a.o[0], a.p[0]);
        combine(b_re, b_im, b_bre, b_bim, b.o[0], b.p[0]);
        // lanes reversed, each group into the other's place
        _mm256_storeu_pd(re + top + m, _mm256_permute4x64_pd(a_re, 0x1B));
        _mm256_storeu_pd(im + top + m, _mm256_permute4x64_pd(a_im, 0x1B));
        _mm256_storeu_pd(re + bottom + m, _mm256_permute4x64_pd(a_bre, 0x1B));
        _mm256_storeu_pd(im + bottom + m, _mm256_permute4x64_pd(a_bim, 0x1B));
        _mm256_storeu_pd(re + top + j, _mm256_permute4x64_pd(b_re, 0x1B));
        _mm256_storeu_pd(im + top + j, _mm256_permute4x64_pd(b_im, 0x1B));
        _mm256_storeu_pd(re + bottom + j, _mm256_permute4x64_pd(b_bre, 0x1B));
        _mm256_storeu_pd(im + bottom + j, _mm256_permute4x64_pd(b_bim, 0x1B));
    }
}

VESK4_AVX2 void span_avx2(double* re, double* im, std::size_t span, std::size_t count,
                          const split_twiddles& tw, bool turned)
{
    // One group at a time: its o and p chains overlap, and more groups side
    // by side run out of registers.
    // The table pointers as locals: held in registers rather than reloaded
    // after every store to re and im.
    const split_twiddles table = tw;
    if (turned)
        for (std::size_t j = 0; j < count; j += 4) span_groups<1, true>(re, im, span, j, table);
    else
        for (std::size_t j = 0; j < count; j += 4) span_groups<1, false>(re, im, span, j, table);
}

VESK4_AVX2 void first_stages_avx2(double* re, double* im, std::size_t length)
{
    first_stage<0>(re, im, length);
    first_stage<1>(re, im, length);
}

}  // namespace detail
}  // namespace vesk4
