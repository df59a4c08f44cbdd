// Bit-reversed tiles of double entries on four lanes.
#ifndef VESK4_REVERSAL_AVX2_HPP
#define VESK4_REVERSAL_AVX2_HPP

#include <cstddef>

namespace vesk4 {
namespace detail {

// A 16 x 16 tile with its row and column indices bit-reversed and exchanged:
// to[reverse(c)][reverse(r)] = from[r][c] (4-bit reversal; rows `from_stride`
// and `to_stride` entries apart).  Needs the processor's four-lane
// instructions (avx2_butterflies()).
void reverse_tile_avx2(const double* from, std::size_t from_stride, double* to,
                       std::size_t to_stride);

}  // namespace detail
}  // namespace vesk4

#endif
