// Moduli of complex elements of double parts, several at once, with the bits
// of the element type's own modulus (std::hypot of the parts).
//
// In its main range (both parts finite, the larger at most 2^511, the smaller
// at least 2^-511 and above 2^-54 times the larger) the C library's hypot is
// one fixed sequence of double operations: h = sqrt(x x + y y), then one
// correction step from the sign of h - 2 y.  The lanes run that sequence (no
// fused operations, as the library is built); a lane outside the main range
// takes std::hypot itself.  The lanes run with the lane forms.
#ifndef VESK4_SUPPORT_MODULI_HPP
#define VESK4_SUPPORT_MODULI_HPP

#include <cstddef>

#include "duon/duon.hpp"

namespace vesk4 {
namespace detail {

// out[i] = duon4::fabs(z[i]) for i < count.
void moduli(const duon4::duon<double>* z, std::size_t count, double* out);

}  // namespace detail
}  // namespace vesk4

#endif
