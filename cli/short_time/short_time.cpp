// --spectrogram and --average: the run of one file on the front ends' frames
// (frontend/short_time/short_time_power.hpp).
#include "cli/short_time/short_time.hpp"

#include <new>
#include <stdexcept>

#include "cli/input/input.hpp"
#include "cli/input/samples.hpp"
#include "cli/mode/mode_setup.hpp"
#include "cli/options/sides.hpp"
#include "cli/budget/base_memory.hpp"
#include "cli/budget/estimate_report.hpp"
#include "cli/budget/memory_budget.hpp"
#include "cli/short_time/short_time_output.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/short_time/short_time_power.hpp"

namespace vesk4 {
namespace cli {

namespace {

// The frames' periodograms (or their mean) of the samples into result.values,
// with the progress of the frames done; throws data_error for what fails.
template <class R>
void compute_frames(const std::string& name, const samples<R>& s, bool average, double bytes, double seconds,
                    progress& status, short_time_result<R>& result)
{
    const std::size_t bins = frontend::periodogram_bins(result.settings);
    const std::size_t rows = average ? 1 : result.cut.frames;
    const frontend::periodogram_settings& ps = result.settings;
    frontend::sample_view<R> view;
    view.x = s.re[0].data();
    view.y = s.im[0].empty() ? nullptr : s.im[0].data();
    std::atomic<std::size_t> done{0};
    status.started(seconds);
    status.parts_started(done, result.cut.frames);
    try {
        result.values.resize(rows * bins);
        if (average)
            frontend::welch(view, result.cut, ps, result.values.data(), &done);
        else
            frontend::spectrogram(view, result.cut, ps, result.values.data(), &done);
    } catch (const std::bad_alloc&) {
        status.parts_finished(done);
        status.finished(seconds);
        throw data_error(name + ": out of memory in the analysis (estimated " + frontend::byte_text(bytes) + ")");
    } catch (const std::exception& e) {
        status.parts_finished(done);
        status.finished(seconds);
        throw data_error(name + ": the analysis failed: " + e.what());
    }
    status.parts_finished(done);
    status.finished(seconds);
}

template <class R>
void run_frames(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                const std::vector<double>& values, int exponent, memory_budget::place& budget, progress& status,
                table_sink& out)
{
    const short_time_request& request = *o.short_time;
    const bool average = request.kind == frontend::short_time_kind::average;
    short_time_result<R> result;
    result.name = name;
    result.source = frontend::printable(s.source.empty() ? "samples" : s.source);
    result.interval = s.interval;
    result.samples = s.count;
    result.first = s.first;
    try {
        result.cut = frontend::cut_frames(static_cast<long long>(s.count), request.nperseg,
                                          request.noverlap, request.kind);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }
    frontend::periodogram_settings& ps = result.settings;
    ps.mode = o.mode_text;
    ps.values = values;
    ps.exponent = exponent;
    ps.fs = o.rate ? *o.rate : s.interval > 0 ? 1.0 / s.interval : 1.0;
    ps.detrend = o.detrend;
    ps.onesided = onesided(o);
    ps.scaling = o.scaling.value_or(frontend::scaling_kind::density);
    try {
        frontend::check_short_time(result.cut, ps);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }

    // The run at its peak: the samples read, the result, the frames at work,
    // and the table's text: a window of frames as it is written (to a file,
    // or to standard output for one input or a table that would not fit
    // whole), else the whole table held for its turn; a long double heat map
    // copies the result as double.
    const std::size_t bins = frontend::periodogram_bins(ps);
    const std::size_t rows = average ? 1 : result.cut.frames;
    double held = 0;
    for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) held += static_cast<double>(v->capacity());
    const double cells = static_cast<double>(rows) * static_cast<double>(bins);
    const double fixed = held * sizeof(R) + cells * sizeof(R) +
                         (!average && !job.plot_path.empty() && sizeof(R) != sizeof(double) ? cells * 8 : 0) +
                         frontend::short_time_work_bytes(o.type, result.cut, ps, average);
    const double window = std::min(cells, static_cast<double>(window_rows(bins))) * table_bytes_per_row;
    result.streamed = !job.table_path.empty() || o.inputs.size() == 1;
    auto refusal_of = [&](double bytes) {
        const double total = base_memory() + bytes;
        return frontend::memory_refusal(total, total + frontend::thread_address_space(), memory_budget::of_run(o).bound());
    };
    double bytes = fixed + (result.streamed ? window : cells * table_bytes_per_row);
    std::string refusal = refusal_of(bytes);
    if (!refusal.empty() && !result.streamed) {
        // Held whole the table would not fit: it is written in its turn instead.
        result.streamed = true;
        bytes = fixed + window;
        refusal = refusal_of(bytes);
    }
    const double seconds = frontend::short_time_seconds(o.type, result.cut, ps) + cells * table_seconds_per_row;
    if (!refusal.empty())
        refusal += "; use " + std::string(average ? "a smaller NPERSEG or a shorter file"
                                                  : "a smaller NOVERLAP (fewer frames) or NPERSEG (fewer bins)");
    if (o.estimate) {
        const double held_table = result.streamed ? 0.0 : bytes - fixed;
        estimates().add({job.input, name, bytes, seconds, average ? "frames and their mean" : "frames and table",
                         held_table, refusal});
        return;
    }
    if (!refusal.empty()) throw data_error(name + ": " + refusal);
    budget.hold(bytes);

    compute_frames(name, s, average, bytes, seconds, status, result);
    s = samples<R>();

    result.frequencies.resize(bins);
    frontend::periodogram_frequencies(ps, result.frequencies.data());
    if (!average) result.times = frontend::frame_times(result.cut, ps.fs, result.first);
    write_short_time_table(o, job, result, out);
    if (!job.plot_path.empty()) plot_short_time(o, job, result);
}

}  // namespace

template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name,
                    frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                    table_sink& out)
{
    samples<R> s = input.read<R>();
    if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
    const long long frame = o.short_time->nperseg;
    const int frame_p = o.exponent ? *o.exponent : frontend::default_exponent(frame);
    const mode_setup setup = set_up_mode(o, name, frame, frame_p, s.interval);
    run_frames(o, job, name, s, frontend::constructor_values(o.mode, setup.values), frame_p, budget, status,
               out);
}

template void run_short_time<double>(const options&, const file_job&, const std::string&,
                                     frontend::readers::input_file&, memory_budget::place&, progress&,
                                     table_sink&);
template void run_short_time<long double>(const options&, const file_job&, const std::string&,
                                          frontend::readers::input_file&, memory_budget::place&, progress&,
                                          table_sink&);

}  // namespace cli
}  // namespace vesk4
