// --spectrogram and --average: the run of one file on the front ends' frames
// (frontend/short_time/short_time_power.hpp).
#include "cli/short_time/short_time.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/input/input.hpp"
#include "cli/input/samples.hpp"
#include "cli/mode/mode_setup.hpp"
#include "cli/options/sides.hpp"
#include "cli/budget/base_memory.hpp"
#include "cli/budget/estimate_report.hpp"
#include "cli/budget/memory_budget.hpp"
#include "cli/short_time/short_time_output.hpp"
#include "cli/output/units.hpp"
#include "cli/plots/plot_range.hpp"
#include "cli/spectra/table_limit.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/input_estimate.hpp"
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

// What a short-time analysis of `count` samples at `interval` (0: unknown)
// needs: its frames and settings, the run's peak beside the process's own
// memory (the reading's peak, or the samples held with the frames at work
// and the table, whichever is more), its time, whether its table is
// streamed, and the refusal of the run's bound ("" when it fits).  Throws
// usage_error when the frames do not fit.
struct short_time_need {
    frontend::frame_cut cut;
    frontend::periodogram_settings settings;
    double bytes = 0.0, seconds = 0.0;
    bool streamed = false;
    std::string refusal;
};

template <class R>
short_time_need plan_short_time(const options& o, const file_job& job, const std::string& name, long long count,
                                double interval, const std::vector<double>& values, int exponent,
                                double reading_bytes, double held_bytes)
{
    const short_time_request& request = *o.short_time;
    const bool average = request.kind == frontend::short_time_kind::average;
    short_time_need need;
    try {
        need.cut = frontend::cut_frames(count, request.nperseg, request.noverlap, request.kind);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }
    frontend::periodogram_settings& ps = need.settings;
    ps.mode = o.mode_text;
    ps.values = values;
    ps.exponent = exponent;
    ps.fs = o.rate ? *o.rate : interval > 0 ? 1.0 / interval : 1.0;
    ps.detrend = o.detrend;
    ps.onesided = onesided(o);
    ps.scaling = o.scaling.value_or(frontend::scaling_kind::density);
    try {
        frontend::check_short_time(need.cut, ps);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }

    // The run at its peak: the reading, or the samples read with the result,
    // the frames at work, and the table's text: a window of frames as it is
    // written (to a file, or to standard output for one input or a table that
    // would not fit whole), else the whole table held for its turn; a long
    // double heat map copies the result as double.
    const std::size_t bins = frontend::periodogram_bins(ps);
    const std::size_t rows = average ? 1 : need.cut.frames;
    const double cells = static_cast<double>(rows) * static_cast<double>(bins);
    const double fixed = held_bytes + cells * sizeof(R) +
                         (!average && !job.plot_path.empty() && sizeof(R) != sizeof(double) ? cells * 8 : 0) +
                         frontend::short_time_work_bytes(o.type, need.cut, ps, average);
    const double window = std::min(cells, static_cast<double>(window_rows(bins))) * table_bytes_per_row;
    need.streamed = !job.table_path.empty() || o.inputs.size() == 1;
    auto refusal_of = [&](double bytes) {
        const double total = base_memory() + bytes;
        return frontend::memory_refusal(total, total + frontend::thread_address_space(), memory_budget::of_run(o).bound());
    };
    auto peak = [&](double table) { return std::max(reading_bytes, fixed + table); };
    need.bytes = peak(need.streamed ? window : cells * table_bytes_per_row);
    need.refusal = refusal_of(need.bytes);
    if (!need.refusal.empty() && !need.streamed) {
        // Held whole the table would not fit: it is written in its turn instead.
        need.streamed = true;
        need.bytes = peak(window);
        need.refusal = refusal_of(need.bytes);
    }
    need.seconds = frontend::short_time_seconds(o.type, need.cut, ps) + cells * table_seconds_per_row;
    if (!need.refusal.empty())
        need.refusal += "; use " + std::string(average ? "a smaller NPERSEG or a shorter file"
                                                       : "a smaller NOVERLAP (fewer frames) or NPERSEG (fewer bins)");
    return need;
}

template <class R>
void run_frames(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                const std::vector<double>& values, int exponent, double reading_bytes,
                memory_budget::place& budget, progress& status, table_sink& out)
{
    const bool average = o.short_time->kind == frontend::short_time_kind::average;
    double held = 0;
    for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) held += static_cast<double>(v->capacity());
    const short_time_need need = plan_short_time<R>(o, job, name, static_cast<long long>(s.count), s.interval, values,
                                                    exponent, reading_bytes, held * sizeof(R));
    short_time_result<R> result;
    result.name = name;
    result.source = frontend::printable(s.source.empty() ? "samples" : s.source);
    result.interval = s.interval;
    result.samples = s.count;
    result.first = s.first;
    result.cut = need.cut;
    result.settings = need.settings;
    result.streamed = need.streamed;
    const frontend::periodogram_settings& ps = result.settings;
    const std::size_t bins = frontend::periodogram_bins(ps);
    const std::size_t rows = average ? 1 : result.cut.frames;
    const double bytes = need.bytes, seconds = need.seconds;
    const std::string& refusal = need.refusal;
    if (o.estimate) {
        const double held_table =
            result.streamed ? 0.0 : static_cast<double>(rows) * static_cast<double>(bins) * table_bytes_per_row;
        estimates().add({job.input, name, bytes, seconds, average ? "frames and their mean" : "frames and table",
                         held_table, refusal});
        return;
    }
    if (!refusal.empty()) throw data_error(name + ": " + refusal);
    check_piped_rows(name, static_cast<double>(rows) * static_cast<double>(bins),
                     std::to_string(rows) + " frames of " + std::to_string(bins) + " bins", job.table_path);
    budget.hold(bytes);

    compute_frames(name, s, average, bytes, seconds, status, result);
    s = samples<R>();

    result.frequencies.resize(bins);
    frontend::periodogram_frequencies(ps, result.frequencies.data());
    if (!average) result.times = frontend::frame_times(result.cut, ps.fs, result.first);
    if (!job.plot_path.empty())
        check_plot_range(o.plot_range, result.frequencies, o.plot_log_frequency,
                         units_of(o, result.interval).frequency_unit, name);
    write_short_time_table(o, job, result, out);
    if (!job.plot_path.empty()) plot_short_time(o, job, result);
}

// The need of the frames of as many samples as the input is expected to
// hold (frontend/budget/input_estimate.hpp), with the reading's peak; none
// when the input does not say, or the frames or values need what the
// samples give.
template <class R>
std::optional<short_time_need> need_before_reading(const options& o, const file_job& job, const std::string& name,
                                                   const frontend::readers::input_figures& input)
{
    using frontend::readers::input_kind;
    const long long n = frontend::expected_samples(job.input, input);
    if (n <= 0 || n > frontend::readers::max_samples) return std::nullopt;
    const double interval = o.rate ? 1.0 / *o.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
    const int parts = input.kind == input_kind::text ? 1 + static_cast<int>(o.im.size()) : 1;
    const long long frame = o.short_time->nperseg;
    try {
        const int exponent = o.exponent ? *o.exponent : frontend::default_exponent(frame);
        const mode_setup setup = set_up_mode(o, name, frame, exponent, interval);
        // Text grows its arrays to a power of two; the other readers reserve the count.
        const double count = static_cast<double>(n);
        const double held = parts * static_cast<double>(sizeof(R)) *
                            (input.kind == input_kind::text ? std::max(count, std::exp2(std::ceil(std::log2(count))))
                                                            : count);
        return plan_short_time<R>(o, job, name, n, interval, frontend::constructor_values(o.mode, setup.values),
                                  exponent, frontend::reading_bytes(job.input, input, n, parts, sizeof(R)), held);
    } catch (const usage_error&) {
        return std::nullopt;
    }
}

}  // namespace

template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name,
                    frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                    table_sink& out)
{
    const long long frame = o.short_time->nperseg;
    const int frame_p = o.exponent ? *o.exponent : frontend::default_exponent(frame);
    // Frames that cannot fit are refused before the samples are read.
    if (const std::optional<short_time_need> ahead = need_before_reading<R>(o, job, name, input.figures());
        ahead && !ahead->refusal.empty()) {
        const std::string refusal = ahead->refusal + " (estimated before reading the file)";
        if (!o.estimate) throw data_error(name + ": " + refusal);
        estimates().add({job.input, name, ahead->bytes, ahead->seconds, "reading", 0.0, refusal});
        return;
    }
    samples<R> s = input.read<R>();
    if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
    if (!s.column_note.empty()) status.message(name + ": warning: " + s.column_note);
    const mode_setup setup = set_up_mode(o, name, frame, frame_p, s.interval);
    int parts = 0;
    for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) parts += !v->empty();
    const double reading =
        frontend::reading_bytes(job.input, input.figures(), static_cast<long long>(s.count), parts, sizeof(R));
    run_frames(o, job, name, s, frontend::constructor_values(o.mode, setup.values), frame_p, reading, budget,
               status, out);
}

template void run_short_time<double>(const options&, const file_job&, const std::string&,
                                     frontend::readers::input_file&, memory_budget::place&, progress&,
                                     table_sink&);
template void run_short_time<long double>(const options&, const file_job&, const std::string&,
                                          frontend::readers::input_file&, memory_budget::place&, progress&,
                                          table_sink&);

}  // namespace cli
}  // namespace vesk4
