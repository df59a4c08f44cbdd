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

// What the options ask of the readers.
frontend::readers::read_request input_request(const options& o);

using frontend::readers::skipped_text;

}  // namespace cli
}  // namespace vesk4

#endif
