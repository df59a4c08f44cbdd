// vesk's reading options handed to the readers both front ends share
// (frontend/readers/).
#ifndef VESK4_CLI_INPUT_HPP
#define VESK4_CLI_INPUT_HPP

#include <string>

#include "cli/options/options.hpp"
#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"

namespace vesk4 {
namespace cli {

// --channel, --start, --duration and --delimiter as typed ("" when not
// given) into o; throws usage_error.
void read_input_options(options& o, const std::string& channel, const std::string& start,
                        const std::string& duration, const std::string& delimiter);

// What the options ask of the readers.
frontend::readers::read_request input_request(const options& o);

using frontend::readers::skipped_text;

}  // namespace cli
}  // namespace vesk4

#endif
