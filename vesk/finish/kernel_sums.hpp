// Sums of the smoothing kernel over consecutive bins, several bins at once.
//
//   sums[i] = sum over t = 0 .. terms - 1, in this order, of
//             window[i + t] / denominator[t]            (0 <= i < count)
//
// Each bin keeps its own sum in double and every term is a true division, so
// the result is the same bit for bit as the term-by-term loop; bins only share
// vector lanes.  AVX lanes run with the lane forms (fast_forms.hpp), SSE2
// lanes, which every x86-64 processor runs, otherwise.
#ifndef VESK4_FINISH_KERNEL_SUMS_HPP
#define VESK4_FINISH_KERNEL_SUMS_HPP

#include <cstddef>

namespace vesk4 {
namespace detail {

// window holds count + terms - 1 values.
void kernel_sums(const double* window, const double* denominator, std::size_t terms,
                 std::size_t count, double* sums);

// The same with SSE2 lanes only, which every x86-64 processor runs.
void kernel_sums_sse2(const double* window, const double* denominator, std::size_t terms,
                      std::size_t count, double* sums);

}  // namespace detail
}  // namespace vesk4

#endif
