// The width of the "GX" Gaussian window, checked the same way by both front
// ends: the library takes any double, and a width of 0 or NaN silently gives
// an empty spectrum, an infinite one no window at all.
#ifndef VESK4_FRONTEND_GAUSS_WIDTH_HPP
#define VESK4_FRONTEND_GAUSS_WIDTH_HPP

#include <cmath>

namespace vesk4 {
namespace frontend {

/// What a usable width is, for messages: "... must be <rule>, got ...".
constexpr const char* gauss_width_rule = "a positive, finite width";

/// Whether a Gaussian window width in samples is usable: positive and finite.
inline bool usable_gauss_width(double samples) { return samples > 0.0 && std::isfinite(samples); }

}  // namespace frontend
}  // namespace vesk4

#endif
