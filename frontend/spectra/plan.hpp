// What one construction will do, as the library describes it (vesk4::describe),
// with the words the front ends show for it: the length it transforms,
// whether the finishing stage smooths and how wide its kernel is, and a
// warning for values that leave the output unsmoothed.  The front ends use it
// to warn and to estimate memory and time.
#ifndef VESK4_FRONTEND_PLAN_HPP
#define VESK4_FRONTEND_PLAN_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/spectra/mode.hpp"
#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

// A construction as the front ends ask for it (n, p, type, mode text and
// values), the library's description of it, and what they make of that.
struct analysis_plan {
    long long samples = 0;      // n
    int exponent = 0;           // p
    std::size_t length = 0;     // bins of the finished output: 2^p, or the segment length L
    std::string warning;        // why the output will be neither smoothed nor scaled, or ""
    // The library's description of the construction, for this element type,
    // mode text and constructor values: what it transforms, whether and how
    // wide it smooths, the pad factor the finishing stage sees.
    vesk4::description about;
    vesk4::element_type type = vesk4::element_type::real;
    std::string mode_text;
    std::vector<double> values;
};

// The plan's construction described again for another element type.
vesk4::description describe_as(const analysis_plan& plan, vesk4::element_type type);

// Reads the values only: what the library refuses (n < 0, p > 30, a sigma too
// large, ...) is left to the library and its own message.  The element type
// counts for the memory the description gives.
analysis_plan plan_analysis(const mode_choice& mode, const mode_values& values, long long n,
                            int p, vesk4::element_type type = vesk4::element_type::real);

}  // namespace frontend
}  // namespace vesk4

#endif
