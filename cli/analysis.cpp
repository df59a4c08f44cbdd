// The analysis of one file, for each element type: the library is called as
// any C++ caller would call it, and the table shows its bits.
#include "cli/analysis.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "cli/conventions.hpp"
#include "cli/input.hpp"
#include "cli/numbers.hpp"
#include "cli/plot.hpp"
#include "cli/samples.hpp"
#include "cli/short_time.hpp"
#include "cli/table.hpp"
#include "vesk/version.hpp"
#include "frontend/axis.hpp"
#include "frontend/construct.hpp"
#include "frontend/estimate.hpp"
#include "frontend/memory_bound.hpp"
#include "frontend/plan.hpp"
#include "frontend/segment_advice.hpp"
#include "frontend/printable.hpp"
#include "frontend/probes.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace cli {

void table_sink::write(const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
        throw data_error(std::string("standard output: cannot write: ") + std::strerror(errno));
}

namespace {

std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

// The mode values in the library's units, and the plan of the construction.
struct prepared {
    frontend::mode_values values;
    frontend::analysis_plan plan;
};

prepared prepare(const options& o, const std::string& name, long long n, int p, double d)
{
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
    try {
        frontend::check_values(o.mode, v);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": --gauss: " + e.what());
    }
    // The widths in Hz depend on the length and padding, which they do not change.
    const frontend::analysis_plan shape = frontend::plan_analysis(o.mode, v, n, p, o.type);
    auto width = [&](const std::optional<quantity>& q, const char* option) {
        if (!q) return 0.0;
        needs_interval(*q, option);
        return q->in == quantity::hertz
                   ? frontend::width_from_hertz(q->value, d, shape.length, shape.pad_factor)
                   : q->value;
    };
    v.inner = width(o.inner, "--widths");
    v.outer = width(o.outer, "--widths");
    return {v, frontend::plan_analysis(o.mode, v, n, p, o.type)};
}

template <class T> T element(const std::vector<part_t<T>> (&parts)[2], std::size_t j);
template <>
double element<double>(const std::vector<double> (&parts)[2], std::size_t j)
{
    return parts[0].empty() ? 0.0 : parts[0][j];
}
template <>
long double element<long double>(const std::vector<long double> (&parts)[2], std::size_t j)
{
    return parts[0].empty() ? 0.0L : parts[0][j];
}
template <class T>
T complex_element(const std::vector<part_t<T>> (&parts)[2], std::size_t j)
{
    using R = part_t<T>;
    return T(parts[0].empty() ? R(0) : parts[0][j], parts[1].empty() ? R(0) : parts[1][j]);
}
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

std::string interval_text(const options& o, double d)
{
    if (!(d > 0)) return "sample interval unknown: frequencies in cycles per sample, periods in samples";
    const char* source = o.rate ? "--rate" : o.time.given() ? "the time column" : "the audio file";
    const units u = units_of(o, d);
    return "sample interval " + number_text(d) + " " + o.time_unit + " (from " + source +
           "): frequencies in " + u.frequency_unit + ", periods in " + u.period_unit;
}

// "0.0909/year (11 year)", "7.29 Hz (0.137 s)": a peak's text in the plot.
std::string peak_label(const units& u, const frontend::spectral_peak& peak)
{
    char text[96];
    const char* per = !u.known ? " cycles/sample" : u.frequency_unit == "Hz" ? " Hz" : "";
    const std::string unit = u.known && u.frequency_unit != "Hz" ? "/" + u.period_unit : per;
    if (std::isfinite(peak.period))
        std::snprintf(text, sizeof text, "%.3g%s (%.3g %s)", peak.frequency, unit.c_str(), peak.period,
                      u.period_unit.c_str());
    else
        std::snprintf(text, sizeof text, "%.3g%s", peak.frequency, unit.c_str());
    return text;
}

// The file's name without its folders, for the plot's title.
std::string base_name(const std::string& name)
{
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    if (!out) throw data_error(path + ": cannot write: " + std::strerror(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw data_error(path + ": cannot write: " + std::strerror(errno));
}

template <class T>
void run(const options& o, const file_job& job, progress& status, table_sink& out)
{
    using R = part_t<T>;
    const std::string name = display_name(job.input);
    frontend::readers::input_file input(job.input, input_request(o));
    if (input.figures().kind == frontend::readers::input_kind::audio && o.time_unit != "s")
        throw usage_error(name + ": --time-unit " + o.time_unit + ": an audio file's rate counts samples per second");
    samples<R> s = input.read<R>();
    if (s.skipped) status.message(name + ": " + skipped_text(s.skipped, s.skipped_infinite));
    if (o.short_time) {
        // Frames of real parts (complex element types are refused with the options).
        if constexpr (!is_complex_v<T>) {
            const long long frame = o.short_time->nperseg;
            const int frame_p = o.exponent ? *o.exponent : frontend::default_exponent(frame);
            const prepared setup = prepare(o, name, frame, frame_p, s.interval);
            run_short_time(o, job, name, s, frontend::constructor_values(o.mode, setup.values), status, out);
        }
        return;
    }
    const int p = o.exponent ? *o.exponent : frontend::default_exponent(static_cast<long long>(s.count));
    const std::vector<std::string> notes = condition_samples(o, s, p);
    const long long n = static_cast<long long>(s.count);
    const prepared setup = prepare(o, name, n, p, s.interval);
    if (!setup.plan.warning.empty()) status.message(name + ": warning: " + setup.plan.warning);

    // A sigma the library will refuse, with the largest that fits.
    std::string library_text;
    const std::string sigma = frontend::sigma_advice(o.type, o.mode, setup.values, n, p, s.interval, &library_text);
    if (!sigma.empty()) throw data_error(name + ": the library refused the analysis: " + library_text + ": " + sigma);

    const frontend::cost cost = frontend::estimate_cost(o.type, setup.plan);
    const frontend::memory_bound bound = frontend::current_bound(o.max_memory, "--max-memory");
    const std::string refusal =
        frontend::memory_refusal(cost.bytes, cost.bytes + frontend::thread_address_space(), bound);
    if (!refusal.empty()) {
        const std::string advice = frontend::memory_advice(o.type, o.mode, setup.values, n, p, s.interval,
                                                           static_cast<double>(bound.bytes));
        throw data_error(name + ": " + refusal + "; " +
                         (advice.empty() ? "use a smaller --exponent or a shorter block (--start, --duration)" : advice));
    }

    std::vector<T> x(s.count), y(s.count);
    for (std::size_t j = 0; j < s.count; ++j) x[j] = element<T>(s.re, j), y[j] = element<T>(s.im, j);
    const double interval = s.interval;
    // Header names come from the file: shown with their control characters escaped.
    const std::string source = frontend::printable(s.source.empty() ? "samples" : s.source);
    s = samples<R>();

    status.started(cost.seconds);
    std::unique_ptr<vesk<T>> a;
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
    x = std::vector<T>();
    y = std::vector<T>();

    const std::size_t nfft = static_cast<std::size_t>(a->nfft);
    analysed done;
    done.exponent = p;
    done.samples = static_cast<std::size_t>(n);
    done.values = frontend::constructor_values(o.mode, setup.values);
    done.d = interval > 0 ? interval : 1.0;
    done.fs = o.rate ? *o.rate : 1.0 / done.d;
    const units u = units_of(o, interval);
    table_layout layout;
    layout.csv = o.table_format == "csv";
    layout.frequency_column = u.frequency_column;
    layout.period_column = u.period_column;
    if (o.scaling) layout.scaled_column = *o.scaling == frontend::scaling_kind::density ? "psd" : "power";
    layout.comments = {
        "vesk " + std::string(vesk4::version()) + ": " + name + " (" + source + "), mode \"" + o.mode_text +
            "\", type " + frontend::element_name(o.type),
        "n = " + std::to_string(n) + " samples, exponent " + std::to_string(p) + ", nfft = " +
            std::to_string(nfft) + ", pad_factor = " + number_text(a->pad_factor) + ", rms = " + number_text(a->rms),
        interval_text(o, interval)};
    layout.comments.insert(layout.comments.end(), notes.begin(), notes.end());
    spectrum<T> sp = table_rows(o, *a, done, layout.comments);
    a.reset();
    if (is_complex_v<T>)
        layout.comments.push_back("complex elements: re = re_real + i re_imag, im = im_real + i im_imag");
    std::vector<frontend::spectral_peak> peaks;
    if (o.peaks) {
        peaks = table_peaks(sp, static_cast<std::size_t>(*o.peaks));
        layout.comments.push_back(
            "the " + std::to_string(peaks.size()) + " strongest peaks (bins above both neighbours, of " +
            (sp.scaled.empty() ? std::string("the magnitude") : layout.scaled_column) +
            "), strongest first; peak_" + u.frequency_column +
            ": the vertex of the parabola through the log values of the bin and its neighbours; " +
            u.period_column + " = 1 / peak frequency");
    }
    const std::string table = format_table(sp, o.peaks ? &peaks : nullptr, layout);
    if (job.table_path.empty())
        out.write(table);
    else
        write_file(job.table_path, table);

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
        std::vector<double> f = sp.frequency, level = sp.power_db;
        if (!sp.scaled.empty()) {
            // The periodogram in dB of its own units.
            for (std::size_t k = 0; k < rows; ++k) level[k] = 10.0 * std::log10(static_cast<double>(sp.scaled[k]));
            request.level_label = layout.scaled_column == "psd"
                                      ? "psd [dB re 1 unit^2 per " + u.frequency_unit + "]"
                                      : "power [dB re 1 unit^2]";
        }
        for (const frontend::spectral_peak& peak : peaks)
            request.markers.push_back({peak.frequency, level[peak.bin], peak_label(u, peak)});
        if (o.natural) {
            // Plot in ascending frequency: the natural order rotated by half.
            const std::size_t h = rows / 2;
            for (std::size_t k = 0; k < rows; ++k)
                f[k] = sp.frequency[(k + rows - h) % rows], level[k] = (sp.scaled.empty() ? sp.power_db : level)[(k + rows - h) % rows];
        }
        try {
            plot_spectrum(request, f, level);
        } catch (const std::runtime_error& e) {
            throw data_error(e.what());
        }
    }
}

}  // namespace

int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out)
{
    try {
        switch (o.type) {
        case frontend::element::real: run<double>(o, job, status, out); break;
        case frontend::element::extended: run<long double>(o, job, status, out); break;
        case frontend::element::complex: run<duon4::duon<double>>(o, job, status, out); break;
        case frontend::element::complex_extended: run<duon4::duon<long double>>(o, job, status, out); break;
        }
        return 0;
    } catch (const usage_error& e) {
        status.message(e.what());
        return 2;
    } catch (const data_error& e) {
        status.message(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        status.message(display_name(job.input) + ": out of memory");
        return 1;
    }
}

}  // namespace cli
}  // namespace vesk4
