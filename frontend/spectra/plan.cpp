// The library's description of a construction, and the warnings it calls for.
#include "frontend/spectra/plan.hpp"

#include "frontend/spectra/construct.hpp"
#include "frontend/text/numbers.hpp"

#include <climits>
#include <sstream>
#include <vector>

namespace vesk4 {
namespace frontend {

namespace {

// Why the finishing stage will leave the output as computed (or zero), or "".
// The texts are made only when there is a warning (every call asks).
std::string warning_of(const vesk4::description& d)
{
    const auto widths = [&d] {
        return "widths inner = " + short_number_text(d.finish_inner) +
               ", outer = " + short_number_text(d.finish_outer);
    };
    const char* const effect = ": the output is neither smoothed nor scaled";
    switch (d.finish) {
    case vesk4::finishing::ratio_refused:
        return widths() + ": the ratio outer / inner lies outside [" +
               short_number_text(vesk4::lowest_width_ratio) + ", " + short_number_text(vesk4::highest_width_ratio) +
               "]" + effect;
    case vesk4::finishing::no_kernel: return widths() + " define no smoothing kernel" + effect;
    case vesk4::finishing::smoothed:
        if (!d.blanks_every_bin) return "";
        return widths() + " give a smoothing kernel of half-width " +
               std::to_string(d.half_width) + " bins, which covers all " +
               std::to_string(d.out_length) + " bins: every bin is blanked and the output is zero";
    default: return "";
    }
}

}  // namespace

// The library takes an int count; a longer block is described at the
// largest one it can take.
vesk4::description describe_as(const analysis_plan& plan, vesk4::element_type type)
{
    const long long n = plan.samples;
    const int count = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return describe_values(type, count, plan.exponent, plan.mode_text, plan.values);
}

analysis_plan plan_analysis(const mode_choice& mode, const mode_values& values, long long n,
                            int p, vesk4::element_type type)
{
    analysis_plan plan;
    plan.samples = n;
    plan.exponent = p;
    plan.type = type;
    plan.mode_text = mode.tag + (mode.raw ? " raw" : "");
    plan.values = constructor_values(mode, values);
    plan.about = describe_as(plan, type);
    const vesk4::description& d = plan.about;
    const bool segmented = d.mode.family == vesk4::mode_family::segmented;
    // A refused segment plan has no length of its own: the requested one stands.
    plan.length = d.out_length > 0 ? d.out_length : segmented ? 0 : d.work_length;
    plan.warning = warning_of(d);
    return plan;
}

}  // namespace frontend
}  // namespace vesk4
