// The mode's values in the library's units, from the options and the sample
// interval, and the plan of the construction they make: what the spectrum run
// and the short-time run both construct from.
#ifndef VESK4_CLI_MODE_SETUP_HPP
#define VESK4_CLI_MODE_SETUP_HPP

#include <string>

#include "cli/options/options.hpp"
#include "frontend/spectra/plan.hpp"

namespace vesk4 {
namespace cli {

struct mode_setup {
    frontend::mode_values values;
    frontend::analysis_plan plan;
};

// The values of n samples at exponent p and sample interval d (0: unknown),
// for the input called name in messages.  Throws usage_error for a value in
// Hz or seconds without an interval, or one the mode refuses.
mode_setup set_up_mode(const options& o, const std::string& name, long long n, int p, double d);

}  // namespace cli
}  // namespace vesk4

#endif
