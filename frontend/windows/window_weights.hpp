// The weights of a window of n samples, computed once for both front ends by
// the formulas scipy.signal.get_window documents (its windows by every name,
// fftbins = periodic), and the library's own windows by vesk4::window_weights.
#ifndef VESK4_FRONTEND_WINDOWS_WINDOW_WEIGHTS_HPP
#define VESK4_FRONTEND_WINDOWS_WINDOW_WEIGHTS_HPP

#include <cstddef>
#include <vector>

#include "frontend/windows/window_choice.hpp"

namespace vesk4 {
namespace frontend {

/// The n weights of the window: periodic (the first n of n + 1 symmetric
/// weights) when fftbins, symmetric otherwise; "F0", "F8", "F16" and ("GX",
/// width) are the library's weights, the same either way.  Throws
/// window_arity_error for a wrong number of parameters and
/// std::invalid_argument for a name no window has or a parameter the window
/// cannot take (tukey's NaN alpha, dpss's NW outside (0, n/2), an odd or
/// periodic kaiser_bessel_derived, taylor's nbar not a whole number >= 1,
/// exponential's center of a symmetric window, a GX width not positive and
/// finite).
std::vector<double> window_weights(const window_choice& choice, std::size_t n, bool fftbins = true);

/// Whether every weight is finite (a window the analyses can use).
bool finite_weights(const std::vector<double>& weights);

}  // namespace frontend
}  // namespace vesk4

#endif
