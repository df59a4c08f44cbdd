// Exact conversions between numbers and text, shared with the readers
// (frontend/text/numbers.hpp).
#ifndef VESK4_CLI_NUMBERS_HPP
#define VESK4_CLI_NUMBERS_HPP

#include "frontend/text/numbers.hpp"

namespace vesk4 {
namespace cli {

using frontend::append_number;
using frontend::number_text;
using frontend::parse_number;
using frontend::parsed;

}  // namespace cli
}  // namespace vesk4

#endif
