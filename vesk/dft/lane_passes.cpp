// The passes in four lanes of double (passes.hpp): the same kernels on a
// vector of four neighbouring q, compiled for AVX2 (no fused multiply-adds:
// the build contracts none).  Only this file is compiled for AVX2; nothing in
// it is shared with the plain form but the kernels' templates, instantiated
// here for the vector type alone.
#pragma GCC push_options
#pragma GCC target("avx2")

#include "vesk/dft/passes.hpp"

namespace vesk4 {
namespace detail {

namespace {
typedef double four_doubles __attribute__((vector_size(32)));
}

std::size_t pass_in_lanes(const pass_view<double>& v, std::size_t p0, std::size_t p1,
                          std::size_t q0, std::size_t q1)
{
    return pass_of_radix<four_doubles>(v, p0, p1, q0, q1);
}

std::size_t first_pass_in_lanes(const pass_view<double>& v, std::size_t p0, std::size_t p1)
{
    return pass_of_radix<four_doubles, double, true>(v, p0, p1, 0, 1);
}

}  // namespace detail
}  // namespace vesk4

#pragma GCC pop_options
