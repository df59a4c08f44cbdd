// Up-front checks of one analysis, on the front ends' shared code.
#include "prepare.hpp"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "errors.hpp"
#include "frontend/budget/input_estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/spectra/plan.hpp"
#include "frontend/budget/probes.hpp"
#include "frontend/spectra/refusal.hpp"
#include "frontend/short_time/segment_advice.hpp"
#include "frontend/spectra/value_names.hpp"
#include "vesk/parallel.hpp"
#include "warnings.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

// Writes the text of the long-run warning. The kernel reaches half_width terms to each side of its
// centre, so a half_width of 500 is reported as 1001 terms. Seconds are rounded up, so 10.2 is
// printed as 11, and the slices are mentioned only when there is more than one.
std::string long_run_text(const frontend::analysis_plan& plan, const frontend::cost& c,
                          long long count)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", std::ceil(c.seconds));
    return "smoothing " + (count > 1 ? std::to_string(count) + " slices of " : std::string()) +
           std::to_string(plan.length) + " bins with a kernel of " +
           std::to_string(2 * plan.about.half_width + 1) + " terms will take about " + seconds + " s";
}

}  // namespace

// Works from the length and the settings alone and sees no samples. The plan made here feeds the
// refusal, the unsmoothed warning, the cost and the long-run warning in turn, so a later check can
// rely on the earlier ones having passed.
prepared prepare(frontend::element type, const std::string& mode,
                 const std::vector<double>& values, long long n, int p, int stacklevel,
                 const slices& many)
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
        // The plan decides between ValueError and RuntimeError, so callers catch the same type
        // here as from the construction itself. The sigma advice is appended only when there is
        // some.
        raise(frontend::refused_as_invalid(plan) ? PyExc_ValueError : PyExc_RuntimeError,
              frontend::refusal_text(plan) + (sigma.empty() ? "" : ": " + sigma));
    }
    if (!plan.warning.empty()) warn(PyExc_UserWarning, plan.warning, stacklevel);

    prepared ready;
    ready.values = frontend::constructor_values(choice, named);
    ready.about = plan.about;

    frontend::cost c = frontend::estimate_cost(type, plan);
    // A count of 0 also comes through here: at_once is then 0, and both the bytes and the seconds
    // come out as 0.
    if (many.count != 1) {
        // As many constructions at once as there are threads, and every
        // slice's copy of its results.
        const double at_once = static_cast<double>(
            std::min<long long>(many.count, std::max(1, vesk4::thread_count())));
        // Each slice keeps four arrays: re and im of work_length, out_re and out_im of out_length.
        // With 1000 slices, both lengths 1024 and 8-byte elements, that is 1000 * 4096 * 8 =
        // 32768000 bytes. An element_size of 0 makes this term vanish.
        const double copies = static_cast<double>(many.count) *
                              static_cast<double>(2 * ready.about.work_length + 2 * ready.about.out_length) *
                              static_cast<double>(many.element_size);
        c.bytes = c.bytes * at_once + copies;
        // Slices share the threads, so each is timed on one thread and the total is counted in
        // rounds: 10 slices on 4 threads take ceil(10 / 4) = 3 rounds. The max keeps a count of 0
        // from dividing by zero.
        c.seconds = frontend::one_thread_seconds(type, plan) *
                    std::ceil(static_cast<double>(many.count) / std::max(at_once, 1.0));
    }
    ready.bytes = c.bytes;
    ready.seconds = c.seconds;
    // One thread of its own for a long construction waited for (interrupt.hpp).
    const std::string refusal = frontend::memory_refusal(
        c.bytes, c.bytes + frontend::thread_address_space(1), frontend::current_bound(c.bytes));
    if (!refusal.empty()) {
        // The advice is worked out only after a refusal, against the bound that actually limits
        // this process.
        const std::string advice = frontend::memory_advice(
            type, choice, named, n, p, 0.0, frontend::binding_bytes(frontend::current_bound(c.bytes)));
        raise(PyExc_MemoryError, refusal + (advice.empty() ? "" : "; " + advice));
    }
    // This comes after the memory check, so an analysis that cannot fit is never announced as
    // merely slow. Exactly 10 seconds does not warn, and for several slices the time is that of
    // all of them.
    if (plan.about.smooths && c.seconds > long_construction_seconds)
        warn(PyExc_UserWarning, long_run_text(plan, c, many.count), stacklevel);
    return ready;
}

std::vector<std::string> mode_value_names(const std::string& mode)
{
    return frontend::value_names(frontend::check_mode(mode));
}

// Adds one numpy copy of n parts to the readers' own need, not one for each part, because array_of
// in readers.cpp frees each vector before the next is copied.
void check_reading(const std::string& path, const frontend::readers::input_figures& input, int parts,
                   std::size_t part_bytes)
{
    const long long n = frontend::expected_samples(path, input);
    // Without a positive expected count there is nothing to estimate, and the read goes ahead
    // unchecked.
    if (n <= 0) return;
    // The readers' arrays, and the numpy array each is copied into before it is freed.
    const double bytes = frontend::reading_bytes(path, input, n, parts, part_bytes) +
                         static_cast<double>(n) * static_cast<double>(part_bytes);
    const std::string refusal = frontend::memory_refusal(bytes, bytes, frontend::current_bound(bytes),
                                                         "reading " + frontend::printable(path));
    if (!refusal.empty()) raise(PyExc_MemoryError, refusal + " (estimated before reading it)");
}

void raise_out_of_memory(double bytes)
{
    // The bound is taken anew at the time of the failure, so the figures can differ from those
    // prepare compared. Each clause is added only if its limit is known.
    const frontend::memory_bound bound = frontend::current_bound(bytes);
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
