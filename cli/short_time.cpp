// --spectrogram and --average: the option, its checks, and the run of one
// file on the front ends' frames (frontend/short_time_spectra.hpp).
#include "cli/short_time.hpp"

#include <charconv>
#include <new>
#include <stdexcept>

#include "cli/conventions.hpp"
#include "cli/short_time_output.hpp"
#include "frontend/axis.hpp"
#include "frontend/estimate.hpp"
#include "frontend/short_time_spectra.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Reads one whole number from `text`, allowing spaces and tabs around it and one leading plus
// sign. Returns false for blank text, for trailing characters as in "256x" and for a number too
// large for long long. It checks no range: "-5" passes here and the callers turn it down.
bool parse_count(const std::string& text, long long& value)
{
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over first.
    if (*begin == '+') ++begin;
    const auto r = std::from_chars(begin, end, value);
    // Both tests are needed: "12 5" parses as 12 without an error, and only the end pointer shows
    // that text is left over.
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

short_time_request parse_short_time(const std::string& option, const std::string& text,
                                    frontend::short_time_kind kind)
{
    short_time_request r;
    r.kind = kind;
    // Option and value are kept together so that errors found later, when the frames are cut, can
    // quote what was typed.
    r.text = option + " " + text;
    const std::size_t comma = text.find(',');
    // Without a comma `comma` is npos, and substr then takes the whole text.
    const std::string first = text.substr(0, comma);
    if (!parse_count(first, r.nperseg) || r.nperseg < 1)
        throw usage_error(r.text + ": NPERSEG must be a positive whole number of samples, got \"" + first + "\"");
    if (comma != std::string::npos) {
        const std::string second = text.substr(comma + 1);
        long long overlap = 0;
        // An overlap below NPERSEG keeps the step between frames at one sample or more: for 256
        // the largest is 255. "256," fails because nothing follows the comma, and "256,128,4"
        // because its second part is "128,4".
        if (!parse_count(second, overlap) || overlap < 0 || overlap >= r.nperseg)
            throw usage_error(r.text + ": NOVERLAP must be a whole number from 0 to NPERSEG - 1 = " +
                              std::to_string(r.nperseg - 1) + ", got \"" + second + "\"");
        r.noverlap = overlap;
    }
    return r;
}

void check_short_time_options(const options& o, bool widths)
{
    // The caller must have set o.short_time before this check; it is dereferenced here without a
    // test.
    const short_time_request& r = *o.short_time;
    const std::string option = r.kind == frontend::short_time_kind::spectrogram ? "--spectrogram" : "--average";
    const std::string& tag = o.mode.tag;
    if (tag != "F0" && tag != "F8" && tag != "F16" && tag != "GX")
        throw usage_error(option + ": mode \"" + o.mode_text +
                          "\" makes no periodogram; its tag must be one of F0, F8, F16, GX");
    if (o.type == frontend::element::complex || o.type == frontend::element::complex_extended)
        throw usage_error(option + ": the frames need a real element type (double or long-double; "
                                   "complex input as --re and --im)");
    if (o.natural) throw usage_error(option + ": --natural shows one transform; frames have none to show");
    if (widths) throw usage_error(option + ": --widths has no meaning, the frames' periodograms are not smoothed");
    if (o.peaks && r.kind == frontend::short_time_kind::spectrogram)
        throw usage_error("--peaks lists the peaks of one spectrum: use it with --average, not --spectrogram");
}

// Cuts the frames, settles and checks the settings, compares the memory needed with the bound, and
// only then allocates and computes. Bad frames or settings end as usage_error, lack of memory or a
// failed analysis as data_error. The samples in `s` are gone after a successful run.
template <class R>
void run_short_time(const options& o, const file_job& job, const std::string& name, samples<R>& s,
                    const std::vector<double>& values, progress& status, table_sink& out)
{
    const short_time_request& request = *o.short_time;
    const bool average = request.kind == frontend::short_time_kind::average;
    short_time_result<R> result;
    result.name = name;
    result.source = s.source;
    result.interval = s.interval;
    result.samples = s.count;
    try {
        result.cut = frontend::cut_frames(static_cast<long long>(s.count), request.nperseg,
                                          request.noverlap, request.kind);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }
    frontend::periodogram_settings& ps = result.settings;
    ps.mode = o.mode_text;
    ps.values = values;
    ps.exponent = o.exponent ? *o.exponent : frontend::default_exponent(request.nperseg);
    // An explicit rate wins over the file's interval; an interval of 0.001 gives 1000. With
    // neither, the rate is 1, so frequencies come out in cycles per sample.
    ps.fs = o.rate ? *o.rate : s.interval > 0 ? 1.0 / s.interval : 1.0;
    ps.detrend = o.detrend;
    ps.onesided = onesided(o);
    ps.scaling = o.scaling.value_or(frontend::scaling_kind::density);
    try {
        frontend::check_short_time(result.cut, ps);
    } catch (const std::invalid_argument& e) {
        throw usage_error(name + ": " + request.text + ": " + e.what());
    }

    // What the run adds to the samples already read: the result, the frames
    // at work, and the table's text when it goes to standard output.
    const std::size_t bins = frontend::periodogram_bins(ps);
    const std::size_t rows = average ? 1 : result.cut.frames;
    frontend::cost c;
    // The product is formed in double, so a huge frame count cannot wrap around as an integer
    // would. The table's text counts only when no table file is named: 1000 frames of 129 bins are
    // 129000 cells, or 1032000 bytes at 8 bytes each before that text.
    c.bytes = static_cast<double>(rows) * static_cast<double>(bins) *
                  (sizeof(R) + (job.table_path.empty() ? table_bytes_per_row : 0.0)) +
              frontend::short_time_work_bytes(result.cut, ps, sizeof(R), average);
    const std::uint64_t memory = o.max_memory ? *o.max_memory : frontend::available_memory();
    const std::string refusal = frontend::memory_refusal(c, memory);
    if (!refusal.empty())
        throw data_error(name + ": " + refusal + (o.max_memory ? " (--max-memory)" : "") + "; use " +
                         (average ? "a smaller NPERSEG or a shorter file"
                                  : std::string(job.table_path.empty() ? "-o FILE for the table, " : "") +
                                        "a smaller NOVERLAP (fewer frames) or NPERSEG (fewer bins)"));

    frontend::sample_view<R> view;
    // The view borrows the arrays of `s`, so `s` must stay untouched until the analysis is done. A
    // null y marks a signal without imaginary parts.
    view.x = s.re[0].data();
    view.y = s.im[0].empty() ? nullptr : s.im[0].data();
    // Estimated at 3e-5 s a frame, shared among the threads: 10000 frames on 4 threads give 0.075
    // s.
    const double seconds = static_cast<double>(result.cut.frames) * 3e-5 / vesk4::thread_count();
    status.started(seconds);
    try {
        // The result is allocated inside the try block, so that a failed allocation is reported
        // with the estimate like one in the analysis itself.
        result.values.resize(rows * bins);
        if (average)
            frontend::welch(view, result.cut, ps, result.values.data());
        else
            frontend::spectrogram(view, result.cut, ps, result.values.data());
    } catch (const std::bad_alloc&) {
        // Each way out of the analysis calls finished before it throws or goes on, to pair with
        // started.
        status.finished(seconds);
        throw data_error(name + ": out of memory in the analysis (estimated " + frontend::byte_text(c.bytes) + ")");
    } catch (const std::exception& e) {
        status.finished(seconds);
        throw data_error(name + ": the analysis failed: " + e.what());
    }
    status.finished(seconds);
    // The samples are released here, before the table and the plot need memory of their own;
    // nothing below reads them.
    s = samples<R>();

    result.frequencies.resize(bins);
    frontend::periodogram_frequencies(ps, result.frequencies.data());
    if (!average) result.times = frontend::frame_times(result.cut, ps.fs);
    write_short_time_table(o, job, result, out);
    if (!job.plot_path.empty()) plot_short_time(o, job, result);
}

// The template's body is in this source file, so callers elsewhere can link only to the element
// types instantiated here.
template void run_short_time<double>(const options&, const file_job&, const std::string&,
                                     samples<double>&, const std::vector<double>&, progress&, table_sink&);
template void run_short_time<long double>(const options&, const file_job&, const std::string&,
                                          samples<long double>&, const std::vector<double>&, progress&,
                                          table_sink&);

}  // namespace cli
}  // namespace vesk4
