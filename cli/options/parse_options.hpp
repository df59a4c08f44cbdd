// vesk's command line read and checked (parse_options.cpp).
#ifndef VESK4_CLI_PARSE_OPTIONS_HPP
#define VESK4_CLI_PARSE_OPTIONS_HPP

#include <optional>

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

// Returns the options, or throws usage_error.  --help and --version print and
// make it return std::nullopt with exit_status 0.
std::optional<options> parse_options(int argc, char** argv, int& exit_status);

}  // namespace cli
}  // namespace vesk4

#endif
