// Bit-reversed tiles of double entries on four lanes (lanes.hpp): the tile is
// taken as 4 x 4 blocks, each moved by one transposition in registers.
#include "vesk/transform/lanes.hpp"

#include <immintrin.h>

namespace vesk4 {
namespace detail {

namespace {

// 2-bit reversal.
constexpr std::size_t reverse2(std::size_t i) { return ((i & 1) << 1) | (i >> 1); }

}  // namespace

// Destination columns 4d .. 4d+3 come from source rows reverse(4d + m) =
// 4 reverse2(m) + reverse2(d), and source columns 4a + b go to destination
// row reverse(4a + b) = 4 reverse2(b) + reverse2(a): each block of four rows
// and four columns is a transposition.
__attribute__((target("avx2"))) void reverse_tile_avx2(const double* from,
                                                       std::size_t from_stride, double* to,
                                                       std::size_t to_stride)
{
    for (std::size_t d = 0; d < 4; ++d) {
        const double* rows[4];
        for (std::size_t m = 0; m < 4; ++m) rows[m] = from + (4 * reverse2(m) + reverse2(d)) * from_stride;
        for (std::size_t a = 0; a < 4; ++a) {
            const __m256d v0 = _mm256_loadu_pd(rows[0] + 4 * a), v1 = _mm256_loadu_pd(rows[1] + 4 * a);
            const __m256d v2 = _mm256_loadu_pd(rows[2] + 4 * a), v3 = _mm256_loadu_pd(rows[3] + 4 * a);
            const __m256d t0 = _mm256_unpacklo_pd(v0, v1), t1 = _mm256_unpackhi_pd(v0, v1);
            const __m256d t2 = _mm256_unpacklo_pd(v2, v3), t3 = _mm256_unpackhi_pd(v2, v3);
            double* out = to + reverse2(a) * to_stride + 4 * d;
            // lane b of the source columns goes to row 4 reverse2(b) + reverse2(a)
            _mm256_storeu_pd(out, _mm256_permute2f128_pd(t0, t2, 0x20));                  // b = 0
            _mm256_storeu_pd(out + 8 * to_stride, _mm256_permute2f128_pd(t1, t3, 0x20));  // b = 1
            _mm256_storeu_pd(out + 4 * to_stride, _mm256_permute2f128_pd(t0, t2, 0x31));  // b = 2
            _mm256_storeu_pd(out + 12 * to_stride, _mm256_permute2f128_pd(t1, t3, 0x31)); // b = 3
        }
    }
}

}  // namespace detail
}  // namespace vesk4
