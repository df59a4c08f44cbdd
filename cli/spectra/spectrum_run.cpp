// The spectrum run of one file, for each element type: the library is called
// as any C++ caller would call it, and the table shows its bits.
#include "cli/spectra/table_limit.hpp"
#include "cli/plots/plot_range.hpp"
#include "cli/spectra/spectrum_run.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "cli/budget/estimate_report.hpp"
#include "cli/budget/footprint.hpp"
#include "cli/budget/run_estimate.hpp"
#include "cli/input/input.hpp"
#include "cli/input/samples.hpp"
#include "cli/mode/mode_setup.hpp"
#include "cli/options/sides.hpp"
#include "cli/output/output_files.hpp"
#include "cli/output/table.hpp"
#include "cli/output/units.hpp"
#include "cli/plots/plot.hpp"
#include "cli/plots/plot_file.hpp"
#include "cli/spectra/condition.hpp"
#include "cli/spectra/run_ahead.hpp"
#include "cli/spectra/spectrum_rows.hpp"
#include "cli/text/numbers.hpp"
#include "vesk/version.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/spectra/construct.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/input_estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/spectra/plan.hpp"
#include "frontend/short_time/segment_advice.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/budget/probes.hpp"
#include "frontend/spectra/refusal.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Declared without a general body: the four specialisations below are the supported element types.
// parts[0] is the real column and parts[1] the imaginary one, and an empty column reads as zero,
// so callers need not know which parts the input had.
template <class T> T element(const std::vector<part_t<T>> (&parts)[2], std::size_t j);
template <>
double element<double>(const std::vector<double> (&parts)[2], std::size_t j)
{
    // Only the real column counts for a real type; parts[1] is not looked at. Input without it,
    // such as the y of a real series, gives zeros.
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
    // Each part is tested by itself, so input with only an imaginary column still gives a zero
    // real part.
    return T(parts[0].empty() ? R(0) : parts[0][j], parts[1].empty() ? R(0) : parts[1][j]);
}
// Function templates cannot be partially specialised, so each complex type has a full
// specialisation that forwards to the shared helper.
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
    // Written as a negated comparison so that NaN counts as unknown too, as in units_of.
    if (!(d > 0)) return "sample interval unknown: frequencies in cycles per sample, periods in samples";
    // The order is that of precedence: --rate is named even if a time column was also given, and
    // the audio file is what remains when neither was.
    const char* source = o.rate ? "--rate" : o.time.given() ? "the time column" : "the audio file";
    const units u = units_of(o, d);
    return "sample interval " + number_text(d) + " " + o.time_unit + " (from " + source +
           "): frequencies in " + u.frequency_unit + ", periods in " + u.period_unit;
}

// The steps of one file's spectrum run, in order: refuse before reading,
// read, refuse what the library refuses, estimate, construct, table (with the
// peaks), plot.  Each step that ends the run returns false.
template <class T>
class spectrum_run {
public:
    using R = part_t<T>;
    // Everything passed in is kept by reference, so it must outlive the object.
    spectrum_run(const options& o, const file_job& job, const std::string& name,
                 frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                 table_sink& out)
        : o_(o), job_(job), name_(name), input_(input), budget_(budget), status_(status), out_(out)
    {
    }

    void operator()()
    {
        // The order matters: construct() empties the samples and table() releases the analyzer, so
        // a later step can use only what earlier ones saved in members. With --estimate the run
        // ends in one of the refusing steps at the latest, and nothing is constructed.
        if (!refuse_before_reading()) return;
        read();
        if (!refuse_for_library() || !estimate_and_refuse()) return;
        construct();
        table();
        if (!job_.plot_path.empty()) plot();
    }

private:
    // Work that cannot fit is refused before the samples are read.
    bool refuse_before_reading()
    {
        // No estimate means the input did not say enough; the run then goes on, and
        // estimate_and_refuse() decides with the real count.
        const std::optional<estimate> ahead = estimate_before_reading<T>(o_, job_, name_, input_.figures());
        if (!ahead || ahead->refusal.empty()) return true;
        const std::string refusal = ahead->refusal + " (estimated before reading the file)" + ahead_advice();
        // With --estimate a refusal is a result to report, not an error, so it is recorded and the
        // run ends quietly.
        if (!o_.estimate) throw data_error(name_ + ": " + refusal);
        estimates().add({job_.input, name_, ahead->peak.bytes, ahead->seconds, ahead->peak.phase, 0.0, refusal});
        return false;
    }

    void read()
    {
        // Each line here depends on the one before: the exponent comes from the count as read, the
        // conditioning may cut the samples to 2^p, and only then is n_ taken. With --scaling,
        // --exponent 10 and 5000 samples, n_ is 1024, and the mode is set up for 1024.
        s_ = input_.read<R>();
        if (s_.skipped) status_.message(name_ + ": " + skipped_text(s_.skipped, s_.skipped_infinite));
        if (!s_.column_note.empty()) status_.message(name_ + ": warning: " + s_.column_note);
        p_ = o_.exponent ? *o_.exponent : frontend::default_exponent(static_cast<long long>(s_.count));
        notes_ = condition_samples(o_, s_, p_);
        n_ = static_cast<long long>(s_.count);
        setup_ = set_up_mode(o_, name_, n_, p_, s_.interval);
    }

    bool refuse_for_library()
    {
        // Asked before the cost is estimated, so the entry recorded below carries zeros and an
        // empty phase.
        if (frontend::refused(setup_.plan)) {
            // A sigma too large for the library: also the largest that fits.
            const std::string sigma = frontend::sigma_refusal_advice(setup_.plan.about, s_.interval);
            const std::string refusal = "the library refused the analysis: " + frontend::refusal_text(setup_.plan) +
                                        (sigma.empty() ? "" : ": " + sigma);
            if (!o_.estimate) throw data_error(name_ + ": " + refusal);
            estimates().add({job_.input, name_, 0.0, 0.0, "", 0.0, refusal});
            return false;
        }
        // A warning does not end the run; it goes to the status output, and the table is still
        // made.
        if (!setup_.plan.warning.empty()) {
            // Without --widths the user asked for no smoothing: say what to add.
            const std::string hint = o_.inner ? "" : "; add --widths INNER,OUTER to smooth (e.g. --widths 1,2), or "
                                                     "write the mode with raw (\"" + o_.mode.tag + " raw\") for "
                                                     "the block's power";
            status_.message(name_ + ": warning: " + setup_.plan.warning + hint);
        }
        return true;
    }

    bool estimate_and_refuse()
    {
        // Counts the columns present: one for a plain real series, four for complex elements with
        // both re and im.
        int parts = 0;
        for (const auto* v : {&s_.re[0], &s_.re[1], &s_.im[0], &s_.im[1]}) parts += !v->empty();
        e_ = estimate_run<T>(o_, job_, input_.figures(), setup_.plan, n_, parts, s_.interval);
        std::string refusal = e_.refusal;
        // The advice plans the analysis again for other sigmas and exponents, so it is worked out
        // only when there is a refusal to explain.
        if (!refusal.empty())
            refusal += segmented_advice<T>(o_, job_, input_.figures(), setup_, n_, p_, parts, s_.interval);
        // This branch returns false with or without a refusal, so --estimate stops here. The
        // table's bytes are reported only when the table goes to standard output rather than to a
        // file.
        if (o_.estimate) {
            estimates().add({job_.input, name_, e_.peak.bytes, e_.seconds, e_.peak.phase,
                             job_.table_path.empty() ? e_.table_bytes : 0.0, refusal});
            return false;
        }
        if (!refusal.empty()) throw data_error(name_ + ": " + refusal);
        const std::size_t nfft = e_.cost.nfft;
        // With --peaks the rows are not printed, so they count as zero. Otherwise nfft = 4096
        // gives 2049 rows one-sided and 4096 two-sided.
        const double rows = o_.peaks ? 0.0 : static_cast<double>(onesided(o_) ? nfft / 2 + 1 : nfft);
        check_piped_rows(name_, rows, "N = " + std::to_string(nfft) + " bins", job_.table_path);
        // In a batch the analyses side by side stay within the bound together.
        budget_.hold(e_.peak.bytes);
        return true;
    }

    void construct()
    {
        // Both arrays have the full length even for real input, where y is all zeros.
        std::vector<T> x(s_.count), y(s_.count);
        for (std::size_t j = 0; j < s_.count; ++j) x[j] = element<T>(s_.re, j), y[j] = element<T>(s_.im, j);
        // The interval and the source are saved here because s_ is emptied just below.
        interval_ = s_.interval;
        // Header names come from the file: shown with their control characters escaped.
        source_ = frontend::printable(s_.source.empty() ? "samples" : s_.source);
        // Gives up the part columns before the analysis, so they do not add to its peak memory.
        // From here s_.count is 0: use n_ instead.
        s_ = samples<R>();

        const frontend::cost& cost = e_.cost;
        // Each started() needs one finished() with the same seconds, so both handlers call it
        // before they throw, and the normal path calls it after the try block.
        status_.started(cost.seconds);
        try {
            a_ = frontend::construct(x.data(), y.data(), static_cast<int>(x.size()), p_, o_.mode_text,
                                     frontend::constructor_values(o_.mode, setup_.values));
        } catch (const std::bad_alloc&) {
            // This handler has to stand first: bad_alloc derives from std::exception, and the next
            // one would catch it and report running out of memory as a refusal by the library.
            status_.finished(cost.seconds);
            throw data_error(name_ + ": out of memory in the analysis (estimated " +
                             frontend::byte_text(cost.bytes) + ")");
        } catch (const std::exception& e) {
            status_.finished(cost.seconds);
            throw data_error(name_ + ": the library refused the analysis: " + e.what());
        }
        status_.finished(cost.seconds);
        frontend::note_workers_started();
    }

    // The rows and the comment lines above them, from the analyzer (released after).
    void rows()
    {
        const std::size_t nfft = static_cast<std::size_t>(a_->nfft);
        analysed done;
        done.exponent = p_;
        done.samples = static_cast<std::size_t>(n_);
        done.values = frontend::constructor_values(o_.mode, setup_.values);
        // An unknown interval becomes 1, which makes the frequencies cycles per sample. The units
        // below are still chosen from interval_ itself, so the columns are named to match.
        done.d = interval_ > 0 ? interval_ : 1.0;
        // A given rate is used as it stands, since 1 / (1 / rate) could differ from it by
        // rounding.
        done.fs = o_.rate ? *o_.rate : 1.0 / done.d;
        u_ = units_of(o_, interval_);
        layout_.csv = o_.table_format == "csv";
        layout_.frequency_column = u_.frequency_column;
        layout_.period_column = u_.period_column;
        if (o_.scaling) layout_.scaled_column = *o_.scaling == frontend::scaling_kind::density ? "psd" : "power";
        // The assignment starts the list afresh, so it must come before the conditioning notes and
        // the lines that table_rows appends. pad_factor and rms are read while the analyzer still
        // exists.
        layout_.comments = {
            "vesk " + std::string(vesk4::version()) + ": " + name_ + ", mode \"" + o_.mode_text + "\", type " +
                frontend::element_name(o_.type) + ", " + source_,
            "n = " + std::to_string(n_) + " samples, exponent " + std::to_string(p_) + ", nfft = " +
                std::to_string(nfft) + ", pad_factor = " + number_text(a_->pad_factor) + ", rms = " +
                number_text(a_->rms),
            interval_text(o_, interval_)};
        layout_.comments.insert(layout_.comments.end(), notes_.begin(), notes_.end());
        sp_ = table_rows(o_, *a_, done, layout_.comments);
        // sp_ holds its own copies of the rows, so the analyzer's memory can go before the table
        // is written and the plot drawn.
        a_.reset();
        if (is_complex_v<T>)
            layout_.comments.push_back("complex elements: re = re_real + i re_imag, im = im_real + i im_imag");
    }

    void peaks()
    {
        // --peaks asks for a number, but fewer may be found; the comment line therefore gives the
        // size of the result.
        peaks_ = table_peaks(sp_, static_cast<std::size_t>(*o_.peaks));
        layout_.comments.push_back(
            "the " + std::to_string(peaks_.size()) + " strongest peaks (bins above both neighbours, of " +
            (sp_.scaled.empty() ? std::string("the magnitude") : layout_.scaled_column) +
            "), strongest first; peak_" + u_.frequency_column +
            ": the vertex of the parabola through the log values of the bin and its neighbours; " +
            u_.period_column + " = 1 / peak frequency");
    }

    void table()
    {
        rows();
        // Needs the frequencies from rows(), and comes before any output so that a refused range
        // leaves no table behind.
        if (!job_.plot_path.empty())
            check_plot_range(o_.plot_range, sp_.frequency, o_.plot_log_frequency, u_.frequency_unit, name_);
        if (o_.peaks) peaks();
        // Written row by row where nothing needs it whole: a file, or standard
        // output when it is the only table or would not fit the bound whole;
        // else held by the sink until its turn.
        const auto* table_peaks_of = o_.peaks ? &peaks_ : nullptr;
        if (!job_.table_path.empty()) {
            // commit() is reached only if every piece was written; an exception from write_table
            // passes it by.
            output_file file(job_.table_path);
            write_table(sp_, table_peaks_of, layout_, [&](const std::string& piece) { file.write(piece); });
            file.commit();
        } else if (e_.table_streamed) {
            // Both ways to the sink carry the job's index, which tells it whose table this is.
            out_.stream(job_.index, [&](const table_sink::piece_writer& write) {
                write_table(sp_, table_peaks_of, layout_, write);
            });
        } else {
            out_.deliver(job_.index, format_table(sp_, table_peaks_of, layout_));
        }
    }

    void plot()
    {
        plot_request request;
        request.path = job_.plot_path;
        request.format = o_.plot_format;
        request.width = o_.plot_width, request.height = o_.plot_height;
        request.title = base_name(name_) + ", " + source_;
        request.subtitle = "mode " + o_.mode_text + " (" + frontend::element_name(o_.type) + "), detrend " +
                           frontend::detrend_name(o_.detrend) + (onesided(o_) ? ", one-sided" : ", two-sided");
        request.frequency_label = u_.frequency_label;
        request.log_frequency = o_.plot_log_frequency;
        request.range = o_.plot_range;
        request.level_range = o_.plot_range_db;
        const std::size_t rows = sp_.frequency.size();
        // Working copies, because the plot may replace or reorder them while sp_ keeps the table's
        // rows.
        std::vector<double> f = sp_.frequency, level = sp_.power_db;
        // The scaled values are already powers, hence 10 log10 and not 20: 0.01 gives -20 dB, and
        // an exact zero gives minus infinity.
        if (!sp_.scaled.empty()) {
            // The periodogram in dB of its own units.
            for (std::size_t k = 0; k < rows; ++k) level[k] = 10.0 * std::log10(static_cast<double>(sp_.scaled[k]));
            request.level_label = layout_.scaled_column == "psd"
                                      ? "psd [dB re 1 unit^2 per " + u_.frequency_unit + "]"
                                      : "power [dB re 1 unit^2]";
        }
        // peak.bin is a row of the table, the order level has at this point. The height is taken
        // from level, so with a periodogram column the marker sits on that curve. Without --peaks
        // there are no markers.
        for (const frontend::spectral_peak& peak : peaks_)
            request.markers.push_back({peak.frequency, level[peak.bin], peak_label(u_, peak)});
        if (o_.natural) {
            // Plot in ascending frequency: the natural order rotated by half.
            const std::size_t h = rows / 2;
            for (std::size_t k = 0; k < rows; ++k)
                f[k] = sp_.frequency[(k + rows - h) % rows], level[k] = (sp_.scaled.empty() ? sp_.power_db : level)[(k + rows - h) % rows];
        }
        write_plot(job_.plot_path, [&](std::FILE* stream) {
            // The stream is handed over by write_plot, so the request can only be completed inside
            // the callback.
            request.stream = stream;
            plot_spectrum(request, f, level);
        });
    }

    // The advice of a refusal before reading: a segmented mode's, with the
    // figures the input gives; else the plain one.
    std::string ahead_advice() const
    {
        // These figures are derived as in estimate_before_reading and must stay in step with it,
        // so that the advice fits the estimate that was refused. That estimate exists only for a
        // positive count, so n is positive here. A rate of 8000 gives an interval of 0.000125, and
        // no rate gives 0, unknown.
        const frontend::readers::input_figures& input = input_.figures();
        const long long n = frontend::expected_samples(job_.input, input);
        const double interval = o_.rate ? 1.0 / *o_.rate : input.rate > 0 ? 1.0 / input.rate : 0.0;
        const int p = o_.exponent ? *o_.exponent : frontend::default_exponent(n);
        try {
            return segmented_advice<T>(o_, job_, input, set_up_mode(o_, name_, n, p, interval), n, p, 1, interval);
        } catch (const usage_error&) {
            return "; use a smaller --exponent or a shorter block (--start, --duration)";
        }
    }

    const options& o_;
    const file_job& job_;
    const std::string& name_;
    frontend::readers::input_file& input_;
    memory_budget::place& budget_;
    progress& status_;
    table_sink& out_;
    // Filled by read() and emptied in construct().
    samples<R> s_;
    int p_ = 0;
    // The count after any cut to 2^p; it stays valid once s_ is empty.
    long long n_ = 0;
    std::vector<std::string> notes_;
    mode_setup setup_;
    estimate e_;
    // Holds the analyzer from construct() until rows() has copied what the table needs; null
    // before and after.
    std::unique_ptr<vesk<T>> a_;
    // Zero or less means unknown.
    double interval_ = 0.0;
    std::string source_;
    units u_;
    // Filled by rows() and peaks(); plot() also reads scaled_column from it to choose the level's
    // label.
    table_layout layout_;
    spectrum<T> sp_;
    std::vector<frontend::spectral_peak> peaks_;
};

}  // namespace

// The temporary object lives until its call returns, so the references it keeps stay valid
// throughout. Refusals leave as exceptions for the caller to handle.
template <class T>
void run_spectrum(const options& o, const file_job& job, const std::string& name,
                  frontend::readers::input_file& input, memory_budget::place& budget, progress& status,
                  table_sink& out)
{
    spectrum_run<T>(o, job, name, input, budget, status, out)();
}

// The class above is local to this file, so these four instantiations are the only way in for
// other files.
template void run_spectrum<double>(const options&, const file_job&, const std::string&,
                                   frontend::readers::input_file&, memory_budget::place&, progress&, table_sink&);
template void run_spectrum<long double>(const options&, const file_job&, const std::string&,
                                        frontend::readers::input_file&, memory_budget::place&, progress&,
                                        table_sink&);
template void run_spectrum<duon4::duon<double>>(const options&, const file_job&, const std::string&,
                                                frontend::readers::input_file&, memory_budget::place&, progress&,
                                                table_sink&);
template void run_spectrum<duon4::duon<long double>>(const options&, const file_job&, const std::string&,
                                                     frontend::readers::input_file&, memory_budget::place&,
                                                     progress&, table_sink&);

}  // namespace cli
}  // namespace vesk4
