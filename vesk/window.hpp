// The weights a windowed construction applies to its samples, offered to the
// library's users (to calibrate a spectrum: sums of the weights and of their
// squares), computed by the same code the constructor uses.
#ifndef VESK4_WINDOW_HPP
#define VESK4_WINDOW_HPP

#include <string>

#include "vesk/export.hpp"

namespace vesk4 {

/// Writes to weights[0 .. n-1] the double weight w_j by which a construction
/// with this mode text and n samples multiplies sample j before its
/// transform, bit for bit: 1 for "F0" (the block as it is), the polynomial
/// tapers of "F8" and "F16", the Gaussian of "GX" of width gauss_width samples
/// (the first constructor value of "GX"; ignored by the other tags).  The mode
/// text is read as the constructor reads it ("raw" does not matter).
///
/// Throws std::invalid_argument for a mode whose tag applies no window to the
/// block (the derivative and segmented tags, or none) and for a null weights
/// with n > 0; std::bad_array_new_length for n < 0.
VESK4_EXPORT void window_weights(const std::string& mode, int n, double gauss_width,
                                 double* weights);

}  // namespace vesk4

#endif
