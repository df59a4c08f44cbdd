// Kernel sums with bins in vector lanes.  Lane l of a vector holds bin i + l:
// term t loads window[i + t ..] into the lanes, divides every lane by the same
// denominator[t] and adds the quotients to the lanes' sums, so each bin sees
// exactly the operations of the term-by-term loop, in the same order.
// SSE2 (divpd) and AVX (vdivpd) division is exactly rounded like divsd.
#include "vesk/finish/kernel_sums.hpp"

#include <emmintrin.h>
#include <immintrin.h>

#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

namespace {

void sums_scalar(const double* window, const double* denominator, std::size_t terms,
                 std::size_t count, double* sums)
{
    for (std::size_t i = 0; i < count; ++i) {
        double s = 0.0;
        for (std::size_t t = 0; t < terms; ++t) s = s + window[i + t] / denominator[t];
        sums[i] = s;
    }
}

// Two lanes of two doubles: four bins per pass, then a pair, then one.
void sums_sse2(const double* window, const double* denominator, std::size_t terms,
               std::size_t count, double* sums)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd();
        const double* w = window + i;
        for (std::size_t t = 0; t < terms; ++t) {
            const __m128d d = _mm_set1_pd(denominator[t]);
            s0 = _mm_add_pd(s0, _mm_div_pd(_mm_loadu_pd(w + t), d));
            s1 = _mm_add_pd(s1, _mm_div_pd(_mm_loadu_pd(w + t + 2), d));
        }
        _mm_storeu_pd(sums + i, s0);
        _mm_storeu_pd(sums + i + 2, s1);
    }
    for (; i + 2 <= count; i += 2) {
        __m128d s0 = _mm_setzero_pd();
        const double* w = window + i;
        for (std::size_t t = 0; t < terms; ++t)
            s0 = _mm_add_pd(s0, _mm_div_pd(_mm_loadu_pd(w + t), _mm_set1_pd(denominator[t])));
        _mm_storeu_pd(sums + i, s0);
    }
    sums_scalar(window + i, denominator, terms, count - i, sums + i);
}

#if VESK4_FAST_FORMS
// Four lanes of four doubles: eight bins per pass, then four; the rest by SSE2.
__attribute__((target("avx"))) void sums_avx(const double* window, const double* denominator,
                                             std::size_t terms, std::size_t count, double* sums)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
        const double* w = window + i;
        for (std::size_t t = 0; t < terms; ++t) {
            const __m256d d = _mm256_broadcast_sd(denominator + t);
            s0 = _mm256_add_pd(s0, _mm256_div_pd(_mm256_loadu_pd(w + t), d));
            s1 = _mm256_add_pd(s1, _mm256_div_pd(_mm256_loadu_pd(w + t + 4), d));
        }
        _mm256_storeu_pd(sums + i, s0);
        _mm256_storeu_pd(sums + i + 4, s1);
    }
    for (; i + 4 <= count; i += 4) {
        __m256d s0 = _mm256_setzero_pd();
        const double* w = window + i;
        for (std::size_t t = 0; t < terms; ++t)
            s0 = _mm256_add_pd(
                s0, _mm256_div_pd(_mm256_loadu_pd(w + t), _mm256_broadcast_sd(denominator + t)));
        _mm256_storeu_pd(sums + i, s0);
    }
    sums_sse2(window + i, denominator, terms, count - i, sums + i);
}

// Eight lanes of eight doubles (AVX-512, eight_lanes()): sixteen bins per
// pass; the rest by four lanes.
__attribute__((target("avx512f"))) void sums_avx512(const double* window,
                                                    const double* denominator, std::size_t terms,
                                                    std::size_t count, double* sums)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512d s0 = _mm512_setzero_pd(), s1 = _mm512_setzero_pd();
        const double* w = window + i;
        for (std::size_t t = 0; t < terms; ++t) {
            const __m512d d = _mm512_set1_pd(denominator[t]);
            s0 = _mm512_add_pd(s0, _mm512_div_pd(_mm512_loadu_pd(w + t), d));
            s1 = _mm512_add_pd(s1, _mm512_div_pd(_mm512_loadu_pd(w + t + 8), d));
        }
        _mm512_storeu_pd(sums + i, s0);
        _mm512_storeu_pd(sums + i + 8, s1);
    }
    sums_avx(window + i, denominator, terms, count - i, sums + i);
}
#endif

}  // namespace

void kernel_sums_sse2(const double* window, const double* denominator, std::size_t terms,
                      std::size_t count, double* sums)
{
    sums_sse2(window, denominator, terms, count, sums);
}

void kernel_sums(const double* window, const double* denominator, std::size_t terms,
                 std::size_t count, double* sums)
{
#if VESK4_FAST_FORMS
    if (eight_lanes()) {
        sums_avx512(window, denominator, terms, count, sums);
        return;
    }
    if (lane_forms()) {
        sums_avx(window, denominator, terms, count, sums);
        return;
    }
#endif
    sums_sse2(window, denominator, terms, count, sums);
}

}  // namespace detail
}  // namespace vesk4
