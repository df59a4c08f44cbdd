// Moduli in four lanes (moduli.hpp).
#include "vesk/support/moduli.hpp"

#include <cmath>

#include "vesk/support/fast_forms.hpp"

#if VESK4_FAST_FORMS
#include <immintrin.h>
#endif

namespace vesk4 {
namespace detail {

#if VESK4_FAST_FORMS
namespace {

#define VESK4_AVX2 __attribute__((target("avx2,fma")))

// The moduli of four elements from their parts in lanes (x: the larger part's
// magnitude, y: the smaller's), and the lanes in the main range.
VESK4_AVX2 inline __m256d main_range(__m256d x, __m256d y, int& inside)
{
    const __m256d two = _mm256_set1_pd(2.0);
    inside = _mm256_movemask_pd(_mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(0x1p511), _CMP_LE_OQ),
                      _mm256_cmp_pd(y, _mm256_set1_pd(0x1p-511), _CMP_GE_OQ)),
        _mm256_cmp_pd(y, _mm256_mul_pd(x, _mm256_set1_pd(0x1p-54)), _CMP_GT_OQ)));
    __m256d h = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
    // h <= 2 y: delta = h - y, t1 = x (2 delta - x), t2 = (delta - 2 (x - y)) delta;
    // else: delta = h - x, t1 = 2 delta (x - 2 y), t2 = (4 delta - y) y + delta delta
    const __m256d near = _mm256_cmp_pd(h, _mm256_mul_pd(two, y), _CMP_LE_OQ);
    const __m256d d1 = _mm256_sub_pd(h, y);
    const __m256d a1 = _mm256_mul_pd(x, _mm256_sub_pd(_mm256_mul_pd(two, d1), x));
    const __m256d b1 =
        _mm256_mul_pd(_mm256_sub_pd(d1, _mm256_mul_pd(two, _mm256_sub_pd(x, y))), d1);
    const __m256d d2 = _mm256_sub_pd(h, x);
    const __m256d a2 =
        _mm256_mul_pd(_mm256_mul_pd(two, d2), _mm256_sub_pd(x, _mm256_mul_pd(two, y)));
    const __m256d b2 = _mm256_add_pd(
        _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), d2), y), y),
        _mm256_mul_pd(d2, d2));
    const __m256d t1 = _mm256_blendv_pd(a2, a1, near), t2 = _mm256_blendv_pd(b2, b1, near);
    h = _mm256_sub_pd(h, _mm256_div_pd(_mm256_add_pd(t1, t2), _mm256_mul_pd(two, h)));
    return h;
}

VESK4_AVX2 void moduli_in_lanes(const duon4::duon<double>* z, std::size_t count, double* out)
{
    const double* parts = reinterpret_cast<const double*>(z);
    const __m256d sign = _mm256_set1_pd(-0.0);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d a = _mm256_loadu_pd(parts + 2 * i), b = _mm256_loadu_pd(parts + 2 * i + 4);
        // lanes hold elements i, i+2, i+1, i+3
        const __m256d re = _mm256_andnot_pd(sign, _mm256_unpacklo_pd(a, b));
        const __m256d im = _mm256_andnot_pd(sign, _mm256_unpackhi_pd(a, b));
        const __m256d x = _mm256_max_pd(re, im), y = _mm256_min_pd(re, im);
        int inside = 0;
        const __m256d h = _mm256_permute4x64_pd(main_range(x, y, inside), 0xD8);
        _mm256_storeu_pd(out + i, h);
        // max and min pass a NaN over: neither part may be one
        if (_mm256_movemask_pd(_mm256_cmp_pd(re, im, _CMP_ORD_Q)) != 0xF) inside = 0;
        if (inside != 0xF)
            for (std::size_t k = i; k < i + 4; ++k) out[k] = duon4::fabs(z[k]);
    }
    for (; i < count; ++i) out[i] = duon4::fabs(z[i]);
}

}  // namespace
#endif

void moduli(const duon4::duon<double>* z, std::size_t count, double* out)
{
#if VESK4_FAST_FORMS
    if (lane_forms()) {
        moduli_in_lanes(z, count, out);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) out[i] = duon4::fabs(z[i]);
}

}  // namespace detail
}  // namespace vesk4
