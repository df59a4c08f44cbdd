// The checks that run before a construction, with the code the command-line
// tool shares: the strict mode text, the meaning of the mode values, the
// warnings of the construction plan and the memory and time estimate.
#ifndef VESK4_PYTHON_PREPARE_HPP
#define VESK4_PYTHON_PREPARE_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/estimate.hpp"

namespace vesk4 {
namespace python {

// Constructions expected to take longer than this warn before they start.
constexpr double long_construction_seconds = 10.0;

struct prepared {
    std::vector<double> values;  // the constructor's 2 to 4 trailing values
    std::size_t work_length = 0; // entries of re/im, as the library describes them
    double seconds = 0.0;        // expected time of the construction
    double bytes = 0.0;          // its peak memory with the module's copies of the samples
};

// The MemoryError of an allocation that failed in an analysis estimated at
// `bytes`: the estimate beside what is available.  Needs the GIL.
[[noreturn]] void raise_out_of_memory(double bytes);

// Throws std::invalid_argument for a mode text or values the front ends
// refuse, and raises MemoryError for an analysis that cannot fit; issues a
// UserWarning (at `stacklevel` frames up; none for a stacklevel below 1, when
// the caller has warned already) for values that leave the output unsmoothed
// and for a construction that will run long.  Needs the GIL.
prepared prepare(frontend::element type, const std::string& mode,
                 const std::vector<double>& values, long long n, int p, int stacklevel);

}  // namespace python
}  // namespace vesk4

#endif
