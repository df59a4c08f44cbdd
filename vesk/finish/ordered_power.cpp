// The ordered power sum in lanes (ordered_power.hpp): blocks of terms whose
// running sum stays in one binade, proved term by term in the lanes and
// summed as integers of the binade's unit; every other block term by term.
#include "vesk/finish/ordered_power.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "vesk/support/fast_forms.hpp"
#include "vesk/support/moduli.hpp"

#if VESK4_FAST_FORMS
#include <immintrin.h>
#endif

namespace vesk4 {
namespace detail {

#if VESK4_FAST_FORMS
namespace {

#define VESK4_AVX2 __attribute__((target("avx2,fma")))

// Pairs per chunk: the lanes prove and commit a chunk at a time, and the
// chunk where a proof fails (a tie, or the sum leaving its binade) is summed
// term by term; then the lanes go on in the sum's new binade.
constexpr std::size_t chunk = 32;

// The units u of the binade of S, or false where the lanes may not run:
// S zero, tiny (below 2^-900, far from the subnormals) or not finite.
bool unit_of(double sum, double& unit, double& inverse)
{
    if (!(sum >= 0x1p-900) || !(sum <= 0x1.fffffffffffffp+1023)) return false;
    // sum in [2^(b-1023), 2^(b-1022)) for its biased exponent b: u = 2^(b-1075)
    std::uint64_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits);
    const std::uint64_t b = (bits >> 52) & 0x7ff;
    const std::uint64_t unit_bits = (b - 52) << 52, inverse_bits = (2098 - b) << 52;
    std::memcpy(&unit, &unit_bits, sizeof unit);
    std::memcpy(&inverse, &inverse_bits, sizeof inverse);
    return true;
}

// One vector of terms x^2: total += RNint(n), apart = max(apart, |n - RNint(n)|)
// with n = x^2 / u, exact (a power of two times a square).  A tie leaves
// exactly 1/2 between n and its nearest integer; a value not finite leaves
// the total not finite.
__attribute__((target("avx2,fma"), always_inline)) inline void term(__m256d x, __m256d scale,
                                                                     __m256d sign, __m256d& total,
                                                                     __m256d& apart)
{
    const __m256d n = _mm256_mul_pd(_mm256_mul_pd(x, x), scale);
    const __m256d r = _mm256_round_pd(n, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    apart = _mm256_max_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(n, r)), apart);
    total = _mm256_add_pd(total, r);
}

// The whole chunks from a, b (count pairs, a multiple of `chunk`) that the
// lanes prove, in order, added to the sum: each term's integer RNint(t / u)
// with no tie, their total R below the room left in the binade, the sum
// then S + u R.  Returns the pairs taken (0 .. count).
VESK4_AVX2 std::size_t chunks_in_lanes(const double* a, const double* b, std::size_t count,
                                       double& sum, double unit, double inverse)
{
    const __m256d scale = _mm256_set1_pd(inverse);
    const __m256d sign = _mm256_set1_pd(-0.0);
    // S / u is an integer in [2^52, 2^53); the integers of the terms are
    // summed exactly in any order while their total stays below 2^53.
    const double room = 0x1p53 - sum * inverse;
    __m256d total = _mm256_setzero_pd();
    double committed = 0;
    std::size_t taken = 0;
    for (; taken < count; taken += chunk) {
        // four independent chains of each kind, so that their latencies overlap
        const __m256d zero = _mm256_setzero_pd();
        __m256d t0 = total, t1 = zero, t2 = zero, t3 = zero;
        __m256d d0 = zero, d1 = zero, d2 = zero, d3 = zero;  // the largest |n - RNint(n)|
        for (std::size_t i = taken; i < taken + chunk; i += 8) {
            term(_mm256_loadu_pd(a + i), scale, sign, t0, d0);
            term(_mm256_loadu_pd(b + i), scale, sign, t1, d1);
            term(_mm256_loadu_pd(a + i + 4), scale, sign, t2, d2);
            term(_mm256_loadu_pd(b + i + 4), scale, sign, t3, d3);
        }
        t0 = _mm256_add_pd(t0, t2);
        t1 = _mm256_add_pd(t1, t3);
        const __m256d apart_all = _mm256_max_pd(_mm256_max_pd(d0, d1), _mm256_max_pd(d2, d3));
        const __m256d next = _mm256_add_pd(t0, t1);
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, next);
        // Partial sums are not negative, so a total that reached 2^53 (where
        // integers stop being exact) stays at or above it.
        const double all = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        const bool no_tie =
            _mm256_movemask_pd(_mm256_cmp_pd(apart_all, _mm256_set1_pd(0.5), _CMP_LT_OQ)) == 0xF;
        if (!no_tie || !(all < room)) break;
        total = next;
        committed = all;
    }
    sum = sum + committed * unit;  // a multiple of u below 2^e: exact
    return taken;
}

VESK4_AVX2 double power_in_lanes(const double* a, const double* b, std::size_t count, double sum)
{
    std::size_t i = 0;
    const std::size_t whole = count - count % chunk;
    while (i < whole) {
        double unit = 0, inverse = 0;
        if (unit_of(sum, unit, inverse)) i += chunks_in_lanes(a + i, b + i, whole - i, sum, unit, inverse);
        if (i == whole) break;
        sum = ordered_power_plain(a + i, b + i, chunk, sum);  // the chunk the lanes left
        i += chunk;
    }
    return ordered_power_plain(a + i, b + i, count - i, sum);
}

}  // namespace
#endif

double ordered_power(const duon4::duon<double>* a, const duon4::duon<double>* b,
                     std::size_t count, double sum)
{
    constexpr std::size_t block = 256;
    double ma[block], mb[block];
    for (std::size_t i = 0; i < count; i += block) {
        const std::size_t n = count - i < block ? count - i : block;
        moduli(a + i, n, ma);
        moduli(b + i, n, mb);
        sum = ordered_power(ma, mb, n, sum);
    }
    return sum;
}

double ordered_power(const double* a, const double* b, std::size_t count, double sum)
{
#if VESK4_FAST_FORMS
    if (lane_forms()) return power_in_lanes(a, b, count, sum);
#endif
    return ordered_power_plain(a, b, count, sum);
}

}  // namespace detail
}  // namespace vesk4
