// The mode values by name, as keyword arguments give them: which names a
// mode takes, in the order of the constructor's trailing values.
#ifndef VESK4_FRONTEND_VALUE_NAMES_HPP
#define VESK4_FRONTEND_VALUE_NAMES_HPP

#include <string>
#include <vector>

#include "frontend/spectra/mode.hpp"

namespace vesk4 {
namespace frontend {

// Every name of a mode value: "inner", "outer", "gauss", "freq", "sigma".
const std::vector<std::string>& all_value_names();

// The names of the values the mode takes, in the order of the constructor's
// trailing values (the library's roles of them): "F0": inner, outer; "GX":
// gauss, inner, outer; the segmented modes: freq, sigma, inner, outer.
std::vector<std::string> value_names(const mode_choice& mode);

// Sets the value of that name; false (and nothing set) for a name that is
// not one of all_value_names().
bool set_value(mode_values& values, const std::string& name, double value);

}  // namespace frontend
}  // namespace vesk4

#endif
