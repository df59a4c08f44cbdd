// Samples read from one input file, by the readers both front ends share
// (frontend/readers/), in the part type R of the element type.
#ifndef VESK4_CLI_SAMPLES_HPP
#define VESK4_CLI_SAMPLES_HPP

#include "frontend/readers/input_file.hpp"
#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"

namespace vesk4 {
namespace cli {

// A fault of an input file (exit status 1).
using data_error = frontend::readers::input_error;

using frontend::readers::check_sample_count;
using frontend::readers::max_samples;
using frontend::readers::samples;

}  // namespace cli
}  // namespace vesk4

#endif
