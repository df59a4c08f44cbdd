// Up-front checks of one analysis, on the front ends' shared code.
#include "prepare.hpp"

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdio>

#include "errors.hpp"
#include "frontend/memory_bound.hpp"
#include "frontend/mode.hpp"
#include "frontend/plan.hpp"
#include "frontend/segment_advice.hpp"
#include "frontend/probes.hpp"
#include "frontend/refusal.hpp"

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
    frontend::check_values(choice, named);
    const frontend::analysis_plan plan = frontend::plan_analysis(choice, named, n, p, type);
    // The constructor's refusals come first, with its own message and
    // exception type, before anything is copied or printed.
    if (frontend::refused(plan)) {
        // A sigma too large for the library: also the largest that fits (in samples).
        const std::string sigma = frontend::sigma_refusal_advice(plan.about, 0.0);
        raise(frontend::refused_as_invalid(plan) ? PyExc_ValueError : PyExc_RuntimeError,
              frontend::refusal_text(plan) + (sigma.empty() ? "" : ": " + sigma));
    }
    if (!plan.warning.empty()) warn(plan.warning, stacklevel);

    prepared ready;
    ready.values = frontend::constructor_values(choice, named);
    ready.work_length = plan.about.work_length;
    // The library's peak and the module's two arrays of samples.
    const frontend::cost c = frontend::estimate_cost(type, plan);
    ready.bytes = c.bytes;
    ready.seconds = c.seconds;
    const std::string refusal = frontend::memory_refusal(
        ready.bytes, ready.bytes + frontend::thread_address_space(1), frontend::current_bound());
    if (!refusal.empty()) {
        const frontend::memory_bound bound = frontend::current_bound();
        const std::string advice =
            frontend::memory_advice(type, choice, named, n, p, 0.0, static_cast<double>(bound.bytes));
        raise(PyExc_MemoryError, refusal + (advice.empty() ? "" : "; " + advice));
    }
    if (plan.smooths && c.seconds > long_construction_seconds) warn(long_run_text(plan, c), stacklevel);
    return ready;
}

void raise_out_of_memory(double bytes)
{
    const frontend::memory_bound bound = frontend::current_bound();
    std::string text = "out of memory in the analysis, estimated to need about " +
                       frontend::byte_text(bytes);
    if (bound.bytes != 0) text += "; " + frontend::byte_text(static_cast<double>(bound.bytes)) + " are available";
    if (bound.space)
        text += "; the address-space limit of " + frontend::byte_text(static_cast<double>(bound.space->limit)) +
                " (ulimit -v) leaves " + frontend::byte_text(static_cast<double>(bound.space->left()));
    raise(PyExc_MemoryError, text);
}

}  // namespace python
}  // namespace vesk4
