// --spectrogram and --average: the run of one file on the front ends' frames
// (frontend/short_time/short_time_power.hpp).
#include "cli/short_time/short_time.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "cli/input/input.hpp"
#include "cli/output/units.hpp"
#include "cli/plots/plot_range.hpp"
#include "cli/spectra/table_limit.hpp"
#include "frontend/budget/input_estimate.hpp"
#include "cli/input/samples.hpp"
#include "cli/mode/mode_setup.hpp"
#include "cli/options/sides.hpp"
#include "cli/budget/base_memory.hpp"
#include "cli/budget/estimate_report.hpp"
#include "cli/budget/memory_budget.hpp"
#include "cli/short_time/frame_setup.hpp"
#include "cli/short_time/short_time_output.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/short_time/short_time_power.hpp"
#include "frontend/short_time/value_forms.hpp"

namespace vesk4 {
namespace cli {

// Declared ahead because settle, in the unnamed namespace below, calls it. The definition stays
// outside that namespace so that other source files can link to it.
template <class R>
void settle_frames(const options& o, const std::string& name, long long nperseg, const std::vector<double>& values,
                   int exponent, double interval, short_time_result<R>& r);

namespace {

// What the run computes: the frames' values (a spectrogram), their average
// (an average, a periodogram, a cross spectrum), or the coherence of three.
template <class R>
void compute(const options& o, const frontend::sample_view<R>& a, const frontend::sample_view<R>* b,
             short_time_result<R>& r, std::atomic<std::size_t>& done)
{
    using frontend::frame_value;
    const frontend::frame_cut& cut = r.cut;
    const frontend::periodogram_settings& ps = r.settings;
    const std::size_t bins = frontend::periodogram_bins(ps);
    const frontend::frame_average how = o.median ? frontend::frame_average::median : frontend::frame_average::mean;
    // A null second signal is passed wherever only `a` is analysed.
    const frontend::sample_view<R>* none = nullptr;
    if (o.cross && o.cross->coherence) {
        // The cross spectrum is complex, so pxy holds two numbers a bin where the power spectra
        // hold one.
        std::vector<R> pxx(bins), pyy(bins), pxy(2 * bins);
        // The three passes use the same cut, settings and kind of average, since coherence
        // compares their results bin by bin. Each reports to the same counter, which is why
        // run_frames announces three times the frame count.
        frontend::short_time_average(a, none, cut, ps, frame_value::power, how, pxx.data(), &done);
        frontend::short_time_average(*b, none, cut, ps, frame_value::power, how, pyy.data(), &done);
        frontend::short_time_average(a, b, cut, ps, frame_value::cross, how, pxy.data(), &done);
        r.values.resize(bins);
        frontend::coherence(pxx.data(), pyy.data(), pxy.data(), bins, r.values.data());
    } else if (o.cross) {
        // Real and imaginary parts take two numbers a bin, matching the `pairs` flag set by
        // name_values and the doubled cell count in peak_bytes.
        r.values.resize(2 * bins);
        frontend::short_time_average(a, b, cut, ps, frame_value::cross, how, r.values.data(), &done);
    } else if (o.short_time->kind == frontend::short_time_kind::average) {
        r.values.resize(bins);
        frontend::short_time_average(a, none, cut, ps, frame_value::power, how, r.values.data(), &done);
    } else if (o.spectrogram_form == frontend::spectrogram_form::psd) {
        // One row of `bins` values a frame, so frame i starts at i * bins.
        r.values.resize(cut.frames * bins);
        frontend::short_time_frames(a, none, cut, ps, frame_value::power, r.values.data(), &done);
    } else {
        // The frames' scaled transforms, then each frame's magnitudes or (unwrapped) angles.
        std::vector<R> pairs(cut.frames * 2 * bins);
        frontend::short_time_frames(a, none, cut, ps, frame_value::spectrum, pairs.data(), &done);
        // `pairs` and the values exist side by side from here on; work_bytes charges for the first
        // and peak_bytes for the second.
        r.values.resize(cut.frames * bins);
        for (std::size_t i = 0; i < cut.frames; ++i) {
            // A transform has two numbers a bin and a result one, so the strides differ: with 129
            // bins, frame 2 starts at 516 in `pairs` and at 258 in the values.
            const R* frame = pairs.data() + i * 2 * bins;
            R* values = r.values.data() + i * bins;
            if (o.spectrogram_form == frontend::spectrogram_form::magnitude) {
                frontend::magnitudes(frame, bins, values);
            } else {
                frontend::angles(frame, bins, values);
                // Unwrapping runs along the frequencies of one frame and starts afresh at the
                // next. The angle form skips it and keeps the angles as computed.
                if (o.spectrogram_form == frontend::spectrogram_form::phase) frontend::unwrap(values, bins);
            }
        }
    }
}

// The table's value column: psd or power, a spectrogram's form, csd, coherence.
template <class R>
void name_values(const options& o, short_time_result<R>& r)
{
    // Reads the scaling from the settings, so these must be filled in before this is called.
    const bool density = r.settings.scaling == frontend::scaling_kind::density;
    r.value_name = density ? "psd" : "power";
    r.decibels = true;
    // A cross spectrum sets its own name and drops the decibel column. Coherence is one real
    // number a bin, the others are pairs.
    if (o.cross) {
        r.value_name = o.cross->coherence ? "coherence" : density ? "csd" : "cross_power";
        r.decibels = false;
        r.pairs = !o.cross->coherence;
    } else if (o.spectrogram_form != frontend::spectrogram_form::psd) {
        r.value_name = frontend::spectrogram_form_name(o.spectrogram_form);
        r.decibels = false;
    }
}

// Bytes beyond the samples and the result: the frames at work, the frames a
// median holds, the transforms of a spectrogram's form and a coherence's spectra.
template <class R>
double work_bytes(const options& o, const short_time_result<R>& r)
{
    // The counts become double before they are multiplied, so that a very large cut gives a large
    // estimate and not a wrapped integer.
    const double bins = static_cast<double>(frontend::periodogram_bins(r.settings));
    const double frames = static_cast<double>(r.cut.frames), element = sizeof(R);
    const bool average = o.short_time->kind == frontend::short_time_kind::average;
    double bytes = frontend::short_time_work_bytes(o.type, r.cut, r.settings, average);
    const double width = o.cross && !o.cross->coherence ? 2 * bins : bins;
    // A median needs the values of all frames at once, where a mean can add them up as they come.
    // 1000 frames of 129 bins for a cross spectrum in double take 1000 * 258 * 8 = 2064000 bytes.
    if (o.median) bytes += frames * width * element;
    // This is the `pairs` array of compute, two numbers a bin for each frame.
    if (!average && o.spectrogram_form != frontend::spectrogram_form::psd) bytes += frames * 2 * bins * element;
    // The four are one number a bin for each power spectrum and two for the cross spectrum.
    if (o.cross && o.cross->coherence) bytes += 4 * bins * element;
    return bytes;
}

// The result's description before any frame is computed: the cut, the
// periodogram settings (window and nfft included) and the value column.
template <class R>
short_time_result<R> settle(const options& o, const std::string& name, const samples<R>& s,
                            const std::vector<double>& values, int exponent, progress& status)
{
    // Of `s` only the count, interval, source and first sample's position are read, never the
    // samples. refusal_before_reading relies on this when it passes a description with no data in
    // it.
    const short_time_request& request = *o.short_time;
    short_time_result<R> result;
    result.name = name;
    result.source = frontend::printable(s.source.empty() ? "samples" : s.source);
    result.interval = s.interval;
    result.samples = s.count;
    result.first = s.first;
    // The length comes first because the cut, the window's weights and the transform length all
    // depend on it.
    const long long nperseg = frame_length(o, name, s.count, status);
    try {
        // A periodogram's one frame: the first nperseg samples.
        const long long used = request.whole ? nperseg : static_cast<long long>(s.count);
        // For a whole-block periodogram the cut sees just nperseg samples and so makes one frame:
        // 1000 samples with --nfft 512 give one frame of the first 512.
        result.cut = frontend::cut_frames(used, nperseg, request.noverlap, request.kind);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }
    // This fills in the settings that the check below tests against the cut, so it has to come
    // between the two.
    settle_frames(o, name, nperseg, values, exponent, s.interval, result);
    const frontend::periodogram_settings& ps = result.settings;
    try {
        frontend::check_short_time(result.cut, ps);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }
    return result;
}

// The run at its peak: the samples read, the result, the frames at work,
// and the table's text: a window of frames as it is written (to a file, or
// to standard output for one input or a table that would not fit whole),
// else the whole table held for its turn; a long double heat map copies the
// result as double; or the reading's peak (`reading`) when that is more.
// `assumed_held` counts samples not read yet (an estimate before reading).
// Decides whether the table is streamed; "" or the refusal.
template <class R>
std::string peak_bytes(const options& o, const file_job& job, const samples<R>& s, const samples<R>& second,
                       short_time_result<R>& result, double& bytes, double& fixed, double reading = 0.0,
                       double assumed_held = 0.0)
{
    const bool average = o.short_time->kind == frontend::short_time_kind::average;
    const std::size_t bins = frontend::periodogram_bins(result.settings);
    const std::size_t rows = average ? 1 : result.cut.frames;
    // Capacity is counted and not size, because an array that grew while reading may hold more
    // memory than its samples fill. An empty second signal adds nothing.
    double held = 0;
    for (const samples<R>* signal : {&s, &second})
        for (const auto* v : {&signal->re[0], &signal->re[1], &signal->im[0], &signal->im[1]})
            held += static_cast<double>(v->capacity());
    // A pair makes two cells. A spectrogram of 100 frames and 129 bins has 12900 cells, which is
    // 103200 bytes of result in double.
    const double cells = static_cast<double>(rows) * static_cast<double>(bins) * (result.pairs ? 2 : 1);
    // `fixed` is all but the table's text, so the two ways of writing the table can be compared
    // below. `held` counts elements and is scaled by their size; `assumed_held` is in bytes
    // already.
    fixed = held * sizeof(R) + assumed_held + cells * sizeof(R) +
            (!average && !job.plot_path.empty() && sizeof(R) != sizeof(double) ? cells * 8 : 0) +
            work_bytes(o, result);
    // A table smaller than one window needs only its own rows, hence the minimum.
    const double window = std::min(cells, static_cast<double>(window_rows(bins))) * table_bytes_per_row;
    result.streamed = !job.table_path.empty() || o.inputs.size() == 1;
    // The process's own memory is added before the comparison, and the threads' address space is
    // added to the second figure alone.
    auto refusal_of = [&](double b) {
        const double total = base_memory() + b;
        return frontend::memory_refusal(total, total + frontend::thread_address_space(), memory_budget::of_run(o).bound());
    };
    // The reading is over before the frames start, so the two peaks do not add up and the larger
    // one counts.
    bytes = std::max(reading, fixed + (result.streamed ? window : cells * table_bytes_per_row));
    std::string refusal = refusal_of(bytes);
    if (!refusal.empty() && !result.streamed) {
        // Held whole the table would not fit: it is written in its turn instead.
        result.streamed = true;
        // Only the table's share changes, from all its rows to one window; a bound exceeded by
        // `fixed` or by the reading is still refused.
        bytes = std::max(reading, fixed + window);
        refusal = refusal_of(bytes);
    }
    if (!refusal.empty())
        refusal += "; use " + std::string(average ? "a smaller NPERSEG or a shorter file"
                                                  : "a smaller NOVERLAP (fewer frames) or NPERSEG (fewer bins)");
    return refusal;
}

// Runs the analysis on samples already read. All refusals based on size come before compute, and
// with --estimate the figures are recorded and nothing is computed. `s` is emptied once the result
// exists, so the caller must not use its samples afterwards.
template <class R>
void run_frames(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                const std::vector<double>& values, int exponent, double reading, memory_budget::place& budget,
                progress& status, table_sink& out)
{
    const bool average = o.short_time->kind == frontend::short_time_kind::average;
    short_time_result<R> result = settle(o, name, s, values, exponent, status);
    const frontend::periodogram_settings& ps = result.settings;
    samples<R> second;
    // Read after settle, so that frames that do not fit are refused before a second input is
    // opened, and before peak_bytes, which counts these samples too.
    if (o.cross) second = read_second_signal(o, job, name, s);
    double bytes = 0, fixed = 0;
    const std::string refusal = peak_bytes(o, job, s, second, result, bytes, fixed, reading);
    const std::size_t bins = frontend::periodogram_bins(ps);
    const double cells = static_cast<double>(average ? 1 : result.cut.frames) * static_cast<double>(bins);
    // Coherence goes through the frames three times, once for each power spectrum and once for the
    // cross spectrum. The time estimate and the progress total both use this number.
    const double passes = o.cross && o.cross->coherence ? 3 : 1;
    const double seconds = passes * frontend::short_time_seconds(o.type, result.cut, ps) + cells * table_seconds_per_row;
    if (o.estimate) {
        // A streamed table holds no text for its turn and counts as 0; otherwise the bytes above
        // `fixed` are passed on.
        const double held_table = result.streamed ? 0.0 : bytes - fixed;
        // The refusal goes into the report and is not thrown, so that an estimate still covers the
        // inputs that follow.
        estimates().add({job.input, name, bytes, seconds, average ? "frames and their mean" : "frames and table",
                         held_table, refusal});
        return;
    }
    if (!refusal.empty()) throw data_error(name + ": " + refusal);
    // Checked before the computation, so that an output refused for its row count costs no
    // analysis time. A pair counts as two rows.
    check_piped_rows(name, cells * (result.pairs ? 2 : 1),
                     std::to_string(average ? 1 : result.cut.frames) + " frames of " + std::to_string(bins) + " bins",
                     job.table_path);
    // The share is claimed after the last of the size checks and before compute allocates the
    // result.
    budget.hold(bytes);

    // Both views borrow the arrays of `s` and `second`, which must stay in place until compute
    // returns. Without a cross spectrum `other` points at nothing useful, and compute gets a null
    // pointer instead.
    frontend::sample_view<R> view, other;
    view.x = s.re[0].data();
    view.y = s.im[0].empty() ? nullptr : s.im[0].data();
    other.x = second.re[0].data();
    // The progress display is handed this local counter, so parts_finished has to be called on
    // every way out before the counter goes out of scope.
    std::atomic<std::size_t> done{0};
    status.started(seconds);
    status.parts_started(done, result.cut.frames * static_cast<std::size_t>(passes));
    try {
        compute(o, view, o.cross ? &other : nullptr, result, done);
    } catch (const std::bad_alloc&) {
        // The parts are closed before the whole, the reverse of the order in which they were
        // started, here and on the two other ways out.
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
    // Both signals are released before the table and the plot are made. The result keeps what the
    // output needs, such as the interval and the first sample's position.
    s = samples<R>();
    second = samples<R>();

    result.frequencies.resize(bins);
    frontend::periodogram_frequencies(ps, result.frequencies.data());
    // The first sample's position goes into the times, so a file cut at its start keeps its place
    // on the time axis. Averages have no time column.
    if (!average) result.times = frontend::frame_times(result.cut, ps.fs, result.first);
    // Checked once the frequencies are known but before the table is written, so that a plot range
    // that is refused leaves no table behind.
    if (!job.plot_path.empty())
        check_plot_range(o.plot_range, result.frequencies, o.plot_log_frequency,
                         units_of(o, result.interval).frequency_unit, name);
    write_short_time_table(o, job, result, out);
    if (!job.plot_path.empty()) plot_short_time(o, job, result);
}

// The refusal of frames that cannot fit, from as many samples as the input
// is expected to hold (frontend/budget/input_estimate.hpp) with the
// reading's peak; "" when they fit or the input does not say.
template <class R>
std::string refusal_before_reading(const options& o, const file_job& job, const std::string& name,
                                   const frontend::readers::input_figures& input, progress& status)
{
    using frontend::readers::input_kind;
    const long long n = frontend::expected_samples(job.input, input);
    // An empty string here means "no verdict", and the samples are then read as usual. A cross
    // spectrum is left out because this estimate describes one input only.
    if (o.cross || n <= 0 || n > frontend::readers::max_samples) return "";
    samples<R> expected;  // its figures, none of its samples
    expected.count = static_cast<std::size_t>(n);
    // The same precedence as for samples already read: the given rate, then the input's own, then
    // 0 for unknown.
    expected.interval = o.rate ? 1.0 / *o.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
    // Text has one real column and as many imaginary ones as --im names; the other kinds are
    // counted as one array.
    const int parts = input.kind == input_kind::text ? 1 + static_cast<int>(o.im.size()) : 1;
    try {
        const long long frame = o.short_time->whole ? n : o.short_time->nperseg;
        const int exponent = o.exponent ? *o.exponent : frontend::default_exponent(frame);
        const mode_setup setup = set_up_mode(o, name, frame, exponent, expected.interval);
        // `expected` has a count and an interval but no samples, which is all that settle needs.
        short_time_result<R> result =
            settle(o, name, expected, frontend::constructor_values(o.mode, setup.values), exponent, status);
        // Text grows its arrays to a power of two; the other readers reserve the count.
        const double count = static_cast<double>(n);
        // For 1000 text samples log2 is about 9.97, rounded up to 10, so 1024 elements are
        // counted: 8192 bytes for one column of double. The maximum keeps rounding in log2 from
        // giving fewer elements than samples.
        const double held = parts * static_cast<double>(sizeof(R)) *
                            (input.kind == input_kind::text ? std::max(count, std::exp2(std::ceil(std::log2(count))))
                                                            : count);
        double bytes = 0, fixed = 0;
        // The arrays of `expected` have no capacity to count, so the samples' bytes go in as
        // `assumed_held`. Only the refusal is used; the two byte figures are dropped.
        return peak_bytes(o, job, expected, samples<R>(), result, bytes, fixed,
                          frontend::reading_bytes(job.input, input, n, parts, sizeof(R)), held);
    } catch (const usage_error&) {
        return "";  // the frames or the values need what the samples give
    }
}

}  // namespace

template <class R>
void settle_frames(const options& o, const std::string& name, long long nperseg, const std::vector<double>& values,
                   int exponent, double interval, short_time_result<R>& r)
{
    // Writes into the settings inside `r`, whose cut the caller has already made; the cut itself
    // is not touched.
    frontend::periodogram_settings& ps = r.settings;
    ps.mode = o.mode_text;
    ps.values = values;
    ps.exponent = exponent;
    // A rate given by the user overrides the interval. With neither known the rate is 1 and the
    // frequencies are in cycles per sample.
    ps.fs = o.rate ? *o.rate : interval > 0 ? 1.0 / interval : 1.0;
    ps.detrend = o.detrend;
    ps.onesided = onesided(o);
    ps.scaling = o.scaling.value_or(frontend::scaling_kind::density);
    // Adds the transform length and any window weights to the settings, and throws usage_error for
    // a window that nperseg samples cannot take.
    set_up_frames(o, name, nperseg, ps);
    // Comes after the scaling is set, because that decides between names such as "psd" and
    // "power".
    name_values(o, r);
}

template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name,
                    frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                    table_sink& out)
{
    // Frames that cannot fit are refused before the samples are read.
    if (const std::string ahead = refusal_before_reading<R>(o, job, name, input.figures(), status); !ahead.empty()) {
        const std::string refusal = ahead + " (estimated before reading the file)";
        // In a normal run the refusal ends this input here; with --estimate it becomes a line of
        // the report with zero bytes and time, since nothing further was worked out.
        if (!o.estimate) throw data_error(name + ": " + refusal);
        estimates().add({job.input, name, 0.0, 0.0, "reading", 0.0, refusal});
        return;
    }
    samples<R> s = input.read<R>();
    if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
    if (!s.column_note.empty()) status.message(name + ": warning: " + s.column_note);
    // A whole-block periodogram takes its length from the samples actually read, so the mode can
    // be set up only after the reading.
    const long long frame = o.short_time->whole ? static_cast<long long>(s.count) : o.short_time->nperseg;
    // Without --exponent the exponent follows from the frame length. It is worked out once and
    // passed on, so that the mode and the settings use the same one.
    const int frame_p = o.exponent ? *o.exponent : frontend::default_exponent(frame);
    const mode_setup setup = set_up_mode(o, name, frame, frame_p, s.interval);
    int parts = 0;
    // Each array that is not empty adds 1: a signal with real and imaginary parts in one array
    // each gives 2.
    for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) parts += !v->empty();
    // Uses the count really read, where the check before reading had only the expected one.
    // peak_bytes then takes the larger of this figure and the analysis's own need.
    const double reading =
        frontend::reading_bytes(job.input, input.figures(), static_cast<long long>(s.count), parts, sizeof(R));
    run_frames(o, job, name, s, frontend::constructor_values(o.mode, setup.values), frame_p, reading, budget,
               status, out);
}

// Instantiated apart from run_short_time because settle_frames too can be called from other source
// files, which do not see its body.
template void settle_frames<double>(const options&, const std::string&, long long, const std::vector<double>&, int,
                                    double, short_time_result<double>&);
template void settle_frames<long double>(const options&, const std::string&, long long, const std::vector<double>&,
                                         int, double, short_time_result<long double>&);
template void run_short_time<double>(const options&, const file_job&, const std::string&,
                                     frontend::readers::input_file&, memory_budget::place&, progress&,
                                     table_sink&);
template void run_short_time<long double>(const options&, const file_job&, const std::string&,
                                          frontend::readers::input_file&, memory_budget::place&, progress&,
                                          table_sink&);

}  // namespace cli
}  // namespace vesk4
