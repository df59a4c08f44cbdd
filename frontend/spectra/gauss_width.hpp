// The width of the "GX" Gaussian window, checked the same way by both front
// ends, by the library's rule (vesk4::usable_gauss_width), and that rule in
// the front ends' messages.
#ifndef VESK4_FRONTEND_GAUSS_WIDTH_HPP
#define VESK4_FRONTEND_GAUSS_WIDTH_HPP

#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

/// What a usable width is, for messages: "... must be <rule>, got ...".
constexpr const char* gauss_width_rule = "a positive, finite width";

/// Whether a Gaussian window width in samples is usable: positive and finite.
using vesk4::usable_gauss_width;

}  // namespace frontend
}  // namespace vesk4

#endif
