// The checks that run before a construction, with the code the command-line
// tool shares: the strict mode text, the meaning of the mode values, the
// warnings of the construction plan and the memory and time estimate.
#ifndef VESK4_PYTHON_PREPARE_HPP
#define VESK4_PYTHON_PREPARE_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/budget/estimate.hpp"
#include "vesk/describe.hpp"
#include "frontend/readers/input_file.hpp"

namespace vesk4 {
namespace python {

// Constructions expected to take longer than this warn before they start.
constexpr double long_construction_seconds = 10.0;

struct prepared {
    std::vector<double> values;   // the constructor's 2 to 4 trailing values
    // The library's description of the construction: its lengths (out_length
    // entries of out_re and out_im, work_length of re and im), pad_factor,
    // "raw", and whether the constructor will throw.
    vesk4::description about;
    double seconds = 0.0;         // expected time of the construction (of all slices)
    double bytes = 0.0;           // its peak memory, the module's copies included

    bool refused() const { return about.refused != vesk4::refusal::none; }
};

// Several constructions of one call: `slices` of the same length, each
// copied into result arrays of `element_size` bytes an entry.
struct slices {
    long long count = 1;
    std::size_t element_size = 0;  // 0: results stay in the analyzer (no copies)
};

// Raises MemoryError, naming the estimate and what is available, when reading
// the input at `path` (its figures known, its samples not yet read) into
// `parts` arrays of `part_bytes` parts and handing them over as numpy arrays
// is estimated to need more memory than the process may still use.  Needs
// the GIL.
void check_reading(const std::string& path, const frontend::readers::input_figures& input, int parts,
                   std::size_t part_bytes);

// The MemoryError of an allocation that failed in an analysis estimated at
// `bytes`: the estimate beside what is available.  Needs the GIL.
[[noreturn]] void raise_out_of_memory(double bytes);

// Throws std::invalid_argument for a mode text or values the front ends
// refuse, and raises MemoryError for an analysis that cannot fit; issues a
// UserWarning (at `stacklevel` frames up; none for a stacklevel below 1, when
// the caller has warned already) for values that leave the output unsmoothed
// and for a construction that will run long.  Needs the GIL.
// `values` are the mode's values in the constructor's order.
prepared prepare(frontend::element type, const std::string& mode,
                 const std::vector<double>& values, long long n, int p, int stacklevel,
                 const slices& many = slices());

// The names of the values the mode takes, in the constructor's order (throws
// std::invalid_argument for a mode text the front ends refuse).
std::vector<std::string> mode_value_names(const std::string& mode);

}  // namespace python
}  // namespace vesk4

#endif
