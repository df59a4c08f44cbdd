// Up-front checks of one analysis, on the front ends' shared code.
#include "prepare.hpp"

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdio>

#include "errors.hpp"
#include "frontend/mode.hpp"
#include "frontend/plan.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

void warn(const std::string& text, int stacklevel)
{
    if (stacklevel < 1) return;
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), stacklevel) < 0)
        throw py::error_already_set();  // warnings turned into errors
}

std::string long_run_text(const frontend::analysis_plan& plan, const frontend::cost& c)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", std::ceil(c.seconds));
    return "smoothing " + std::to_string(plan.length) + " bins with a kernel of " +
           std::to_string(2 * plan.half_width + 1) + " terms will take about " + seconds +
           " s";
}

}  // namespace

prepared prepare(frontend::element type, const std::string& mode,
                 const std::vector<double>& values, long long n, int p, int stacklevel)
{
    const frontend::mode_choice choice = frontend::check_mode(mode);
    const frontend::mode_values named = frontend::named_values(choice, values);
    const frontend::analysis_plan plan = frontend::plan_analysis(choice, named, n, p);
    if (!plan.warning.empty()) warn(plan.warning, stacklevel);

    const frontend::cost c = frontend::estimate_cost(type, plan);
    const std::string refusal = frontend::memory_refusal(c, frontend::available_memory());
    if (!refusal.empty()) raise(PyExc_MemoryError, refusal);
    if (plan.smooths && c.seconds > long_construction_seconds) warn(long_run_text(plan, c), stacklevel);

    prepared ready;
    ready.values = frontend::constructor_values(choice, named);
    ready.segmented = plan.segmented;
    // The segmented modes' time is not in the estimate yet: taken as long.
    ready.seconds = plan.segmented ? 1.0 : c.seconds;
    return ready;
}

}  // namespace python
}  // namespace vesk4
