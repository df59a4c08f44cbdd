// The constructor's refusal of a construction, as the library describes it
// (vesk4::describe): the front ends refuse with the library's own message
// before they construct, so that its "VESK4: reduce sigma !" on standard
// output is never printed and every refusal comes before any work.
#ifndef VESK4_FRONTEND_REFUSAL_HPP
#define VESK4_FRONTEND_REFUSAL_HPP

#include <string>

#include "frontend/spectra/plan.hpp"
#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

/// Whether the constructor will refuse the plan's construction.
inline bool refused(const analysis_plan& plan) { return plan.about.refused != vesk4::refusal::none; }

/// The text of the exception it will throw ("" when it will not).
inline const std::string& refusal_text(const analysis_plan& plan) { return plan.about.refusal_text; }

/// Whether that exception is a std::invalid_argument or std::bad_array_new_length
/// (bad values) rather than a std::runtime_error (values the segments cannot take).
inline bool refused_as_invalid(const analysis_plan& plan)
{
    const vesk4::refusal r = plan.about.refused;
    return r == vesk4::refusal::negative_count || r == vesk4::refusal::exponent_too_large ||
           r == vesk4::refusal::derivative_length;
}

}  // namespace frontend
}  // namespace vesk4

#endif
