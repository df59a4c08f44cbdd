// The finishing stage's view of a construction, worked out ahead of it.
#include "frontend/plan.hpp"

#include <cmath>
#include <sstream>

namespace vesk4 {
namespace frontend {

namespace {

// Segment transform length of the segmented modes: 2^f with
// f = trunc(log2(D * pad) + 0.5), D = sigma * 6.4 (5.0 for "FE"); 0 when the
// library would refuse it (f above 30, or D * pad not finite).
std::size_t segment_length(const std::string& tag, double sigma, double pad)
{
    const double d = sigma * (tag == "FE" ? 5.0 : 6.4);
    const double exponent = std::log(d * pad) / 0.6931471805599453 + 0.5;
    if (std::isnan(exponent) || exponent >= 31.0) return 0;
    const int f = exponent >= 1.0 ? static_cast<int>(exponent) : 0;
    return std::size_t(1) << f;
}

std::string number(double v)
{
    std::ostringstream text;
    text << v;
    return text.str();
}

}  // namespace

analysis_plan plan_analysis(const mode_choice& mode, const mode_values& values, long long n,
                            int p)
{
    analysis_plan plan;
    plan.samples = n;
    plan.exponent = p;
    const std::size_t transform = p >= 1 && p <= 30 ? std::size_t(1) << p : 1;
    double inner = values.inner, outer = values.outer;
    plan.segmented = mode.kind == family::segmented;
    if (plan.segmented) {
        plan.pad_factor = static_cast<double>(transform);
        plan.length = segment_length(mode.tag, values.sigma, plan.pad_factor);
    } else {
        plan.length = transform;
        plan.pad_factor = static_cast<double>(transform) > static_cast<double>(n)
                              ? static_cast<double>(transform) / static_cast<double>(n)
                              : 1.0;
    }
    if (mode.raw) return plan;

    const std::string widths =
        "widths inner = " + number(inner) + ", outer = " + number(outer);
    const std::string effect = ": the output is neither smoothed nor scaled";
    if (outer < 1.472 * inner || outer > 4.684 * inner) {
        plan.warning = widths + ": the ratio outer / inner lies outside [1.472, 4.684]" + effect;
        return plan;
    }
    const double alpha = plan.pad_factor * inner;
    const double beta = plan.pad_factor * outer;
    // An inner width far below one bin overflows the kernel's d^8 coefficient.
    if (!(std::isfinite(alpha) && alpha > 1e-30 && std::isfinite(beta))) {
        plan.warning = widths + " define no smoothing kernel" + effect;
        return plan;
    }
    plan.smooths = true;
    const double half = beta * 1.2;
    const double bins = static_cast<double>(plan.length);
    plan.half_width = half >= bins ? static_cast<long long>(plan.length)
                                   : static_cast<long long>(half);
    return plan;
}

}  // namespace frontend
}  // namespace vesk4
