// The analysis of one file, for each element type: the library is called as
// any C++ caller would call it, and the table shows its bits.
#include "cli/analysis.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "cli/conventions.hpp"
#include "cli/estimate_report.hpp"
#include "cli/footprint.hpp"
#include "cli/run_estimate.hpp"
#include "cli/input.hpp"
#include "cli/memory_budget.hpp"
#include "cli/numbers.hpp"
#include "cli/output_files.hpp"
#include "cli/plot.hpp"
#include "cli/plot_file.hpp"
#include "cli/samples.hpp"
#include "cli/short_time.hpp"
#include "cli/table.hpp"
#include "vesk/version.hpp"
#include "frontend/axis.hpp"
#include "frontend/construct.hpp"
#include "frontend/estimate.hpp"
#include "frontend/gauss_width.hpp"
#include "frontend/input_estimate.hpp"
#include "frontend/memory_bound.hpp"
#include "frontend/plan.hpp"
#include "frontend/segment_advice.hpp"
#include "frontend/printable.hpp"
#include "frontend/probes.hpp"
#include "frontend/refusal.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace cli {

// For messages and table headings only; run() opens job.input itself, so the escaped text never
// has to work as a path.
std::string display_name(const std::string& path)
{
    return path == "-" ? "standard input" : frontend::printable(path);
}

namespace {

// The mode values in the library's units, and the plan of the construction.
struct prepared {
    // gauss and sigma are in samples here, whatever unit was typed. An inner or outer width that
    // was not given is 0.
    frontend::mode_values values;
    // Made from the final values, widths included. It can describe an analysis the library
    // refuses, so run() tests it with frontend::refused().
    frontend::analysis_plan plan;
};

// Converts the typed quantities with the sample interval d, then plans the construction for n
// samples and exponent p. A d of zero or less means the interval is unknown, which is an error
// only if some value carries a unit. It is called once with the figures guessed from the header
// and again with those of the samples read, so it must not rely on the samples themselves.
prepared prepare(const options& o, const std::string& name, long long n, int p, double d)
{
    // A bare number passes without an interval, since it needs no conversion. Writing the test as
    // !(d > 0) also stops a NaN interval.
    const auto needs_interval = [&](const quantity& q, const char* option) {
        if (q.in != quantity::none && !(d > 0))
            throw usage_error(name + ": " + option + " " + q.text +
                              " needs the sample interval: give --time or --rate, or an audio file");
    };
    frontend::mode_values v;
    if (o.gauss) {
        needs_interval(*o.gauss, "--gauss");
        v.gauss = o.gauss->in == quantity::seconds ? frontend::samples_from_seconds(o.gauss->value, d)
                                                   : o.gauss->value;
        // Tested after the conversion, because the rule is about a width in samples. The message
        // gives both the typed text and the converted number, as a width in seconds can look
        // harmless.
        if (!frontend::usable_gauss_width(v.gauss))
            throw usage_error(name + ": --gauss " + o.gauss->text + " is " + number_text(v.gauss) +
                              " samples at this sample interval; --gauss must be " + frontend::gauss_width_rule);
    }
    if (o.freq) {
        needs_interval(*o.freq, "--freq");
        v.freq = o.freq->in == quantity::hertz ? frontend::freq_from_hertz(o.freq->value, d) : o.freq->value;
    }
    if (o.sigma) {
        needs_interval(*o.sigma, "--sigma");
        v.sigma = o.sigma->in == quantity::seconds ? frontend::samples_from_seconds(o.sigma->value, d)
                                                   : o.sigma->value;
    }
    // The library's check reports std::invalid_argument. Turning it into usage_error makes
    // analyse_file() return 2 for a bad option instead of the 1 it gives for other failures.
    try {
        frontend::check_values(o.mode, v);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": --gauss: " + e.what());
    }
    // The widths in Hz depend on the length and padding, which they do not change.
    const frontend::analysis_plan shape = frontend::plan_analysis(o.mode, v, n, p, o.type);
    // A width in hertz can be converted only with the length and padding of a plan, which is why a
    // first plan is made while both widths are still unset.
    auto width = [&](const std::optional<quantity>& q, const char* option) {
        if (!q) return 0.0;
        needs_interval(*q, option);
        return q->in == quantity::hertz
                   ? frontend::width_from_hertz(q->value, d, shape.length, shape.pad_factor)
                   : q->value;
    };
    v.inner = width(o.inner, "--widths");
    v.outer = width(o.outer, "--widths");
    // Planned a second time: the first plan did not know the widths.
    return {v, frontend::plan_analysis(o.mode, v, n, p, o.type)};
}

// Joins the separately stored parts of sample j into one element: parts[0] holds the real values
// and parts[1] the imaginary ones. An empty array stands for a part the input did not give and
// reads as zero. The general template has no body, so a new element type needs its own
// specialisation. The index is not checked against the array's size.
template <class T> T element(const std::vector<part_t<T>> (&parts)[2], std::size_t j);
template <>
double element<double>(const std::vector<double> (&parts)[2], std::size_t j)
{
    // A real element has no place for parts[1], so that array is ignored here.
    return parts[0].empty() ? 0.0 : parts[0][j];
}
template <>
long double element<long double>(const std::vector<long double> (&parts)[2], std::size_t j)
{
    return parts[0].empty() ? 0.0L : parts[0][j];
}
// Each part falls back to zero by itself, so input with only real values gives elements with a
// zero imaginary part, and the reverse also works.
template <class T>
T complex_element(const std::vector<part_t<T>> (&parts)[2], std::size_t j)
{
    using R = part_t<T>;
    return T(parts[0].empty() ? R(0) : parts[0][j], parts[1].empty() ? R(0) : parts[1][j]);
}
// A function template cannot be partially specialised for every duon<R>, so each precision gets a
// full specialisation that forwards to the shared code.
template <>
duon4::duon<double> element<duon4::duon<double>>(const std::vector<double> (&parts)[2], std::size_t j)
{
    return complex_element<duon4::duon<double>>(parts, j);
}
template <>
duon4::duon<long double> element<duon4::duon<long double>>(const std::vector<long double> (&parts)[2],
                                                           std::size_t j)
{
    return complex_element<duon4::duon<long double>>(parts, j);
}

// Text for the table's comment lines. The sources are tried in order of precedence: --rate comes
// first, then a time column, and an interval known from neither must have come from the audio
// file.
std::string interval_text(const options& o, double d)
{
    if (!(d > 0)) return "sample interval unknown: frequencies in cycles per sample, periods in samples";
    const char* source = o.rate ? "--rate" : o.time.given() ? "the time column" : "the audio file";
    const units u = units_of(o, d);
    return "sample interval " + number_text(d) + " " + o.time_unit + " (from " + source +
           "): frequencies in " + u.frequency_unit + ", periods in " + u.period_unit;
}

// The estimate made before the samples are read, for as many as the input is
// expected to hold (a text file's line length sampled at its start, an audio
// or numpy file's header) and, where the options' units need it, the sample
// interval it gives.  None when the input does not say.
template <class T>
std::optional<estimate> estimate_before_reading(const options& o, const file_job& job, const std::string& name,
                                                const frontend::readers::input_figures& input)
{
    using frontend::readers::input_kind;
    const long long n = frontend::expected_samples(job.input, input);
    // A count the analyzer cannot take is refused by the reader, in its words.
    if (n <= 0 || n > frontend::readers::max_samples) return std::nullopt;
    // --rate wins over the rate in the file's header: with --rate 48000 the interval is 1/48000,
    // about 2.08e-5. Zero marks it as unknown, and prepare() then rejects a value that needs it.
    const double interval = o.rate ? 1.0 / *o.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
    const int p = o.exponent ? *o.exponent : frontend::default_exponent(n);
    // The number of real arrays the reader will fill. For text without --re and with one --im this
    // is max(1, 0) + 1 = 2, because a real column is counted even when none is named. Other inputs
    // hold one array, or two with complex elements.
    const int parts = input.kind == input_kind::text
                          ? std::max<int>(1, static_cast<int>(o.re.size())) + static_cast<int>(o.im.size())
                          : 1 + (input.complex_elements ? 1 : 0);
    // Only usage_error is swallowed. If the option is truly wrong, prepare() throws again once the
    // samples are read, this time with the interval they give.
    try {
        return estimate_run<T>(o, job, input, prepare(o, name, n, p, interval).plan, n, parts, interval);
    } catch (const usage_error&) {
        return std::nullopt;  // the values need the interval that the samples give
    }
}

// The same for a short-time analysis: its frames of as many samples as the
// input is expected to hold, with the reading's peak.
template <class R>
std::optional<short_time_need> short_time_before_reading(const options& o, const file_job& job,
                                                         const std::string& name,
                                                         const frontend::readers::input_figures& input)
{
    using frontend::readers::input_kind;
    const long long n = frontend::expected_samples(job.input, input);
    if (n <= 0 || n > frontend::readers::max_samples) return std::nullopt;
    const double interval = o.rate ? 1.0 / *o.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
    const int parts = input.kind == input_kind::text ? 1 + static_cast<int>(o.im.size()) : 1;
    // The plan is made for one frame, so its length and default exponent come from the frame and
    // not from the n samples of the whole input.
    const long long frame = o.short_time->nperseg;
    try {
        const prepared setup = prepare(o, name, frame, o.exponent ? *o.exponent : frontend::default_exponent(frame),
                                       interval);
        // Text grows its arrays to a power of two; the other readers reserve the count.
        const double count = static_cast<double>(n);
        // Bytes held by the sample arrays. For 100000 doubles in one part, log2 is about 16.6,
        // rounded up to 17, so text counts 131072 * 8 = 1048576 bytes and the other inputs 800000.
        // The max keeps the figure from dropping below the count if the logarithm rounds down.
        const double held = parts * sizeof(R) *
                            (input.kind == input_kind::text ? std::max(count, std::exp2(std::ceil(std::log2(count))))
                                                            : count);
        return plan_short_time<R>(o, job, name, n, interval, frontend::constructor_values(o.mode, setup.values),
                                  frontend::reading_bytes(job.input, input, n, parts, sizeof(R)), held);
    } catch (const usage_error&) {
        return std::nullopt;  // the frames or the values need what the samples give
    }
}

// Takes one job from the input file to the finished table and plot. The cost is estimated twice,
// first from the file's figures and then from the samples, and large arrays are released as soon
// as the next stage no longer needs them. Failures leave as usage_error or data_error, which
// analyse_file() turns into exit codes. With --estimate a refusal is recorded as a result instead
// of thrown, and nothing is constructed.
template <class T>
void run(const options& o, const file_job& job, progress& status, table_sink& out)
{
    using R = part_t<T>;
    const std::string name = display_name(job.input);
    // The job's place among the shares of the bound, passed on if it ends first.
    memory_budget::place budget(memory_budget::of_run(o), job.index);
    // The file's figures are available before read(), which is what lets the early estimates run.
    frontend::readers::input_file input(job.input, input_request(o));
    if (input.figures().kind == frontend::readers::input_kind::audio && o.time_unit != "s")
        throw usage_error(name + ": --time-unit " + o.time_unit + ": an audio file's rate counts samples per second");
    if (o.short_time) {
        // Frames of real parts (complex element types are refused with the options).
        if constexpr (!is_complex_v<T>) {
            const long long frame = o.short_time->nperseg;
            const int frame_p = o.exponent ? *o.exponent : frontend::default_exponent(frame);
            // Frames that cannot fit are refused before the samples are read.
            if (const std::optional<short_time_need> ahead = short_time_before_reading<R>(o, job, name, input.figures());
                ahead && !ahead->refusal.empty()) {
                const std::string refusal = ahead->refusal + " (estimated before reading the file)";
                // Without --estimate a refusal ends the job with an error. With it the refusal
                // becomes an entry of the report and the job counts as done.
                if (!o.estimate) throw data_error(name + ": " + refusal);
                estimates().add({job.input, name, ahead->bytes, ahead->seconds, "reading", 0.0, refusal});
                return;
            }
            samples<R> s = input.read<R>();
            if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
            // Prepared again because the samples may give an interval that the header could not,
            // such as one from a time column.
            const prepared setup = prepare(o, name, frame, frame_p, s.interval);
            int parts = 0;
            // Each comparison adds 0 or 1, so parts ends as the number of arrays that hold data.
            for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) parts += !v->empty();
            const double reading = frontend::reading_bytes(job.input, input.figures(),
                                                           static_cast<long long>(s.count), parts, sizeof(R));
            run_short_time(o, job, name, s, frontend::constructor_values(o.mode, setup.values), reading, budget,
                           status, out);
        }
        return;
    }
    const std::string advice = "; use a smaller --exponent or a shorter block (--start, --duration)";
    // Work that cannot fit is refused before the samples are read.
    if (const std::optional<estimate> ahead = estimate_before_reading<T>(o, job, name, input.figures());
        ahead && !ahead->refusal.empty()) {
        const std::string refusal = ahead->refusal + " (estimated before reading the file)" + advice;
        if (!o.estimate) throw data_error(name + ": " + refusal);
        estimates().add({job.input, name, ahead->peak.bytes, ahead->seconds, ahead->peak.phase, 0.0, refusal});
        return;
    }
    samples<R> s = input.read<R>();
    if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
    // The default exponent follows the count as read, because condition_samples() needs p. n is
    // taken only after that step, so it is the count the step leaves.
    const int p = o.exponent ? *o.exponent : frontend::default_exponent(static_cast<long long>(s.count));
    const std::vector<std::string> notes = condition_samples(o, s, p);
    const long long n = static_cast<long long>(s.count);
    const prepared setup = prepare(o, name, n, p, s.interval);
    // Checked before the cost is estimated, since a refused plan has no construction to price. The
    // report entry therefore carries zeros for memory and time.
    if (frontend::refused(setup.plan)) {
        // A sigma too large for the library: also the largest that fits.
        const std::string sigma = frontend::sigma_refusal_advice(setup.plan.about, s.interval);
        const std::string refusal = "the library refused the analysis: " + frontend::refusal_text(setup.plan) +
                                    (sigma.empty() ? "" : ": " + sigma);
        if (!o.estimate) throw data_error(name + ": " + refusal);
        estimates().add({job.input, name, 0.0, 0.0, "", 0.0, refusal});
        return;
    }
    // A warning is shown but does not stop the analysis.
    if (!setup.plan.warning.empty()) status.message(name + ": warning: " + setup.plan.warning);

    int parts = 0;
    for (const auto* v : {&s.re[0], &s.re[1], &s.im[0], &s.im[1]}) parts += !v->empty();
    // This estimate uses the real count, interval and arrays, and it is the one that decides. The
    // early one only spares reading a file whose analysis is already known not to fit.
    const estimate e = estimate_run<T>(o, job, input.figures(), setup.plan, n, parts, s.interval);
    const frontend::cost& cost = e.cost;
    std::string refusal = e.refusal;
    if (!refusal.empty()) {
        // A segmented mode: what its sigma needs and the largest that fits.
        const std::string segments = frontend::sigma_memory_advice(
            setup.plan.about, s.interval, memory_budget::of_run(o).limit(), [&](double sigma) {
                // Prices a trial sigma: all other values stay as given, the analysis is planned
                // afresh, and the peak memory of that plan is returned to be held against the
                // limit.
                frontend::mode_values with = setup.values;
                with.sigma = sigma;
                const frontend::analysis_plan plan = frontend::plan_analysis(o.mode, with, n, p, o.type);
                return estimate_run<T>(o, job, input.figures(), plan, n, parts, s.interval).peak.bytes;
            });
        // Advice about sigma replaces the general advice about the exponent and block length when
        // there is any.
        refusal += segments.empty() ? advice : "; " + segments;
    }
    // Stands before the throw below, so an analysis that does not fit is still reported, with its
    // refusal. The table's bytes are counted only for a job without a table file of its own.
    if (o.estimate) {
        estimates().add({job.input, name, e.peak.bytes, e.seconds, e.peak.phase,
                         job.table_path.empty() ? e.table_bytes : 0.0, refusal});
        return;
    }
    if (!refusal.empty()) throw data_error(name + ": " + refusal);
    // In a batch the analyses side by side stay within the bound together.
    budget.hold(e.peak.bytes);

    // From here to the release of s the samples exist twice, once as separate parts and once as
    // whole elements.
    std::vector<T> x(s.count), y(s.count);
    for (std::size_t j = 0; j < s.count; ++j) x[j] = element<T>(s.re, j), y[j] = element<T>(s.im, j);
    const double interval = s.interval;
    // Header names come from the file: shown with their control characters escaped.
    const std::string source = frontend::printable(s.source.empty() ? "samples" : s.source);
    // Frees the part arrays before the construction, the costly stage. The interval and the source
    // name are copied out above because s is empty afterwards.
    s = samples<R>();

    // Every started() needs a finished(): the normal path and both handlers below call it, and a
    // new way out of this block must do the same.
    status.started(cost.seconds);
    std::unique_ptr<vesk<T>> a;
    // std::bad_alloc is caught first because it derives from std::exception; in the other order,
    // running out of memory would be reported as a refusal by the library.
    try {
        a = frontend::construct(x.data(), y.data(), static_cast<int>(x.size()), p, o.mode_text,
                                frontend::constructor_values(o.mode, setup.values));
    } catch (const std::bad_alloc&) {
        status.finished(cost.seconds);
        throw data_error(name + ": out of memory in the analysis (estimated " +
                         frontend::byte_text(cost.bytes) + ")");
    } catch (const std::exception& e) {
        status.finished(cost.seconds);
        throw data_error(name + ": the library refused the analysis: " + e.what());
    }
    status.finished(cost.seconds);
    frontend::note_workers_started();
    // Assigning an empty vector gives the storage back, which clear() would not do. The code below
    // needs only the analysis, n and p.
    x = std::vector<T>();
    y = std::vector<T>();

    const std::size_t nfft = static_cast<std::size_t>(a->nfft);
    analysed done;
    done.exponent = p;
    done.samples = static_cast<std::size_t>(n);
    done.values = frontend::constructor_values(o.mode, setup.values);
    // An unknown interval becomes 1, so that frequencies come out in cycles per sample and periods
    // in samples.
    done.d = interval > 0 ? interval : 1.0;
    // The typed rate is used as it is, since taking the reciprocal twice could change its last
    // bits.
    done.fs = o.rate ? *o.rate : 1.0 / done.d;
    // Given the raw interval and not done.d, so that an unknown interval can still be told from
    // one of exactly 1.
    const units u = units_of(o, interval);
    table_layout layout;
    layout.csv = o.table_format == "csv";
    layout.frequency_column = u.frequency_column;
    layout.period_column = u.period_column;
    if (o.scaling) layout.scaled_column = *o.scaling == frontend::scaling_kind::density ? "psd" : "power";
    layout.comments = {
        "vesk " + std::string(vesk4::version()) + ": " + name + ", mode \"" + o.mode_text + "\", type " +
            frontend::element_name(o.type) + ", " + source,
        "n = " + std::to_string(n) + " samples, exponent " + std::to_string(p) + ", nfft = " +
            std::to_string(nfft) + ", pad_factor = " + number_text(a->pad_factor) + ", rms = " + number_text(a->rms),
        interval_text(o, interval)};
    layout.comments.insert(layout.comments.end(), notes.begin(), notes.end());
    spectrum<T> sp = table_rows(o, *a, done, layout.comments);
    // The analysis is dropped as soon as its rows are made, so that its arrays are not held while
    // the table is formatted. Everything below reads sp, which must therefore keep no reference
    // into the analysis.
    a.reset();
    if (is_complex_v<T>)
        layout.comments.push_back("complex elements: re = re_real + i re_imag, im = im_real + i im_imag");
    std::vector<frontend::spectral_peak> peaks;
    if (o.peaks) {
        // Fewer peaks than asked for may be found, so the comment line states the size of the
        // result and not the option's number.
        peaks = table_peaks(sp, static_cast<std::size_t>(*o.peaks));
        layout.comments.push_back(
            "the " + std::to_string(peaks.size()) + " strongest peaks (bins above both neighbours, of " +
            (sp.scaled.empty() ? std::string("the magnitude") : layout.scaled_column) +
            "), strongest first; peak_" + u.frequency_column +
            ": the vertex of the parabola through the log values of the bin and its neighbours; " +
            u.period_column + " = 1 / peak frequency");
    }
    // Written row by row where nothing needs it whole: a file, or standard
    // output when it is the only table or would not fit the bound whole;
    // else held by the sink until its turn.
    const auto* table_peaks_of = o.peaks ? &peaks : nullptr;
    if (!job.table_path.empty()) {
        // commit() comes only after the last piece, so an exception during the writing leaves the
        // file uncommitted.
        output_file file(job.table_path);
        write_table(sp, table_peaks_of, layout, [&](const std::string& piece) { file.write(piece); });
        file.commit();
    } else if (e.table_streamed) {
        // Both sink calls pass the job's index, which tells the sink whose table this is when
        // several analyses run side by side.
        out.stream(job.index, [&](const table_sink::piece_writer& write) {
            write_table(sp, table_peaks_of, layout, write);
        });
    } else {
        out.deliver(job.index, format_table(sp, table_peaks_of, layout));
    }

    // The table is already written or handed over at this point, so a failing plot does not take
    // it away, though the job still reports an error.
    if (!job.plot_path.empty()) {
        plot_request request;
        request.path = job.plot_path;
        request.format = o.plot_format;
        request.width = o.plot_width, request.height = o.plot_height;
        request.title = base_name(name) + ", " + source;
        request.subtitle = "mode " + o.mode_text + " (" + frontend::element_name(o.type) + "), detrend " +
                           frontend::detrend_name(o.detrend) + (onesided(o) ? ", one-sided" : ", two-sided");
        request.frequency_label = u.frequency_label;
        request.log_frequency = o.plot_log_frequency;
        request.range = o.plot_range;
        const std::size_t rows = sp.frequency.size();
        // Copies, because the plot may rescale and reorder them while sp keeps the table's values.
        std::vector<double> f = sp.frequency, level = sp.power_db;
        // A scaled value is a power, hence the factor 10: a psd of 0.001 is drawn at 10 *
        // log10(0.001) = -30 dB. A value of zero gives minus infinity.
        if (!sp.scaled.empty()) {
            // The periodogram in dB of its own units.
            for (std::size_t k = 0; k < rows; ++k) level[k] = 10.0 * std::log10(static_cast<double>(sp.scaled[k]));
            request.level_label = layout.scaled_column == "psd"
                                      ? "psd [dB re 1 unit^2 per " + u.frequency_unit + "]"
                                      : "power [dB re 1 unit^2]";
        }
        // peak.bin counts in the table's order, so the levels must be looked up before the arrays
        // are reordered for the plot. The marker itself is placed by frequency and does not depend
        // on that order.
        for (const frontend::spectral_peak& peak : peaks)
            request.markers.push_back({peak.frequency, level[peak.bin], peak_label(u, peak)});
        if (o.natural) {
            // Plot in ascending frequency: the natural order rotated by half.
            const std::size_t h = rows / 2;
            for (std::size_t k = 0; k < rows; ++k)
                f[k] = sp.frequency[(k + rows - h) % rows], level[k] = (sp.scaled.empty() ? sp.power_db : level)[(k + rows - h) % rows];
        }
        // The stream exists only inside this callback, so the request is completed here and not
        // above.
        write_plot(job.plot_path, [&](std::FILE* stream) {
            request.stream = stream;
            plot_spectrum(request, f, level);
        });
    }
}

}  // namespace

// Runs one job and turns its outcome into an exit code: 0 for success, 2 for a wrong option, 1 for
// bad data, lack of memory or another failure. No standard exception leaves the function, so one
// bad file need not end a batch.
int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out)
{
    try {
        // The element type chosen at run time picks one of four instantiations of run(). A new
        // type needs a case here and a specialisation of element().
        switch (o.type) {
        case frontend::element::real: run<double>(o, job, status, out); break;
        case frontend::element::extended: run<long double>(o, job, status, out); break;
        case frontend::element::complex: run<duon4::duon<double>>(o, job, status, out); break;
        case frontend::element::complex_extended: run<duon4::duon<long double>>(o, job, status, out); break;
        }
        // Also reached when --estimate recorded a refusal, because run() then returns normally.
        return 0;
    } catch (const usage_error& e) {
        status.message(e.what());
        return 2;
    } catch (const data_error& e) {
        status.message(e.what());
        // Kept apart from the handler for usage_error so that a script can tell unusable data from
        // a mistyped command.
        return 1;
    } catch (const std::bad_alloc&) {
        // Reached when memory runs out outside the construction, for instance while reading
        // samples or building the table; run() reports the construction's own case with its
        // estimate.
        status.message(display_name(job.input) + ": out of memory");
        return 1;
    } catch (const std::exception& e) {
        status.message(display_name(job.input) + ": " + e.what());
        return 1;
    }
}

}  // namespace cli
}  // namespace vesk4
