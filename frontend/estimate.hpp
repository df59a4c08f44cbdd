// What a construction costs, estimated before it runs: the memory the analyzer
// holds at its peak and the divisions of the smoothing, with the memory this
// process may still have.  Front ends refuse what cannot fit (rather than be
// killed by the system under memory overcommit) and show progress for what
// will take long.
#ifndef VESK4_FRONTEND_ESTIMATE_HPP
#define VESK4_FRONTEND_ESTIMATE_HPP

#include <cstdint>
#include <string>

#include "frontend/plan.hpp"

namespace vesk4 {
namespace frontend {

// The library's element types: real, extended, complex, complex_extended.
using element = vesk4::element_type;

// "double", "long-double", "complex", "complex-long-double"
const char* element_name(element type);

struct cost {
    double bytes = 0.0;      // peak memory of the analyzer (as the library describes it)
                             // and the front end's copies of the samples
    double divisions = 0.0;  // smoothing terms, N x (2K + 1)
    double seconds = 0.0;    // expected time of the whole construction
};

// The plan's description counts the memory of the element type it was made
// for (plan_analysis): make it for `type`.
cost estimate_cost(element type, const analysis_plan& plan);

// Memory this process may still use: the system's available memory, or less
// under a control group's limit.  0 when neither can be read.
std::uint64_t available_memory();

// A refusal naming both figures when the estimate exceeds what is available,
// else "".
std::string memory_refusal(const cost& estimate, std::uint64_t available);

// "1.5 GiB", "640 KiB": a byte count for messages.
std::string byte_text(double bytes);

}  // namespace frontend
}  // namespace vesk4

#endif
