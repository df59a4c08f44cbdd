// The tables and plots of --spectrogram and --average (short_time_output.hpp).
// A long table is formatted a window of frames at a time, the frames of a
// window side by side on the library's threads, and written in order.
#include "cli/short_time/short_time_output.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "cli/input/file_job.hpp"
#include "cli/options/sides.hpp"
#include "cli/output/units.hpp"
#include "cli/plots/heat_map.hpp"
#include "cli/text/numbers.hpp"
#include "cli/output/output_files.hpp"
#include "cli/plots/plot_file.hpp"
#include "cli/plots/plot.hpp"
#include "cli/short_time/frame_setup.hpp"
#include "cli/input/samples.hpp"
#include "frontend/spectra/peaks.hpp"
#include "vesk/version.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Frames formatted at once: a window of table text of some tens of MB.
constexpr std::size_t frames_per_window = 16 * frontend::frames_per_block;

// Where the table's pieces go: its file (a temporary renamed into place once
// complete), standard output in the input's turn, or one string held whole
// for that turn.
template <class Emit>
void write_pieces(const file_job& job, bool streamed, table_sink& out, Emit emit)
{
    // The table file takes precedence over streaming. emit is handed a writer and pushes its
    // pieces through it in order, so the same producer serves all three destinations and needs no
    // knowledge of which one it feeds.
    if (!job.table_path.empty()) {
        output_file file(job.table_path);
        emit([&](const std::string& piece) { file.write(piece); });
        // Reached only when emit returns normally: an exception from formatting or writing skips
        // the commit, so a half-written table never takes the final name.
        file.commit();
    } else if (streamed) {
        out.stream(job.index, [&](const table_sink::piece_writer& write) { emit(write); });
    } else {
        // The pieces are joined here because the table must reach the sink as one string. The full
        // text is in memory until it is handed over.
        std::string whole;
        emit([&](const std::string& piece) { whole += piece; });
        out.deliver(job.index, std::move(whole));
    }
}

// Dereferences o.short_time, so this and everything that calls it needs the short-time options to
// be set.
bool is_average(const options& o) { return o.short_time->kind == frontend::short_time_kind::average; }

// Bins in ascending frequency: the two-sided order of fftfreq rotated by half.
std::vector<std::size_t> ascending(const std::vector<double>& f)
{
    // Returns a permutation, not sorted values: order[i] is the periodogram bin of the i-th lowest
    // frequency. For f = 0, 0.25, -0.5, -0.25 the result is 2, 3, 0, 1. A one-sided list is
    // already ascending and gives the identity. Values stay in periodogram order everywhere, and
    // readers go through this index.
    std::vector<std::size_t> order(f.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] < f[b]; });
    return order;
}

// The factor is 10, not 20, because the values passed in are already squared quantities: 100 gives
// 20 dB. A zero gives minus infinity, and so does a long double too small for double, since the
// conversion comes before the logarithm.
template <class R>
double decibels(R value)
{
    return 10.0 * std::log10(static_cast<double>(value));
}

// An interval of 0 means the sampling is unknown. Column names, the time note and the plot label
// all take the unit from here, so they agree with each other.
std::string time_unit(const options& o, double interval) { return interval > 0 ? o.time_unit : "samples"; }

// What the value column holds, in words.
template <class R>
std::string value_text(const options& o, const short_time_result<R>& r, const units& u)
{
    // The cases are tested from the most special to the plainest: coherence, then complex pairs,
    // then the transform modes. The last return can therefore assume a psd or a power and choose
    // between them by the scaling alone.
    const std::string window = "the window w (" + window_description(o) + ")";
    const bool density = r.settings.scaling == frontend::scaling_kind::density;
    const std::string scale = density ? "fs sum w^2" : "(sum w)^2";
    const std::string unit = density ? "units^2 per " + u.frequency_unit : "units^2";
    if (r.value_name == "coherence")
        return "coherence: |Pxy|^2 / (Pxx Pyy) of the mean cross and power spectra of the frames weighted by " +
               window + " (scipy.signal.coherence), from 0 to 1";
    if (r.pairs)
        return r.value_name + "_re, " + r.value_name + "_im: conj(X) Y / (" + scale + "), X and Y the transforms of "
               "the two signals' frames weighted by " + window + ", the " + (o.median ? "median" : "mean") +
               " over the frames (scipy.signal.csd), in " + unit;
    // X is divided by the square root of the same scale that divides |X|^2 for a psd or power, so
    // the square of a magnitude is the psd or power of that bin.
    if (r.value_name == "magnitude" || r.value_name == "angle" || r.value_name == "phase")
        return r.value_name + ": " + (r.value_name == "magnitude" ? "|X|" : "the angle of X in radians") +
               (r.value_name == "phase" ? " unwrapped along frequency" : "") + ", X / sqrt(" + scale +
               ") the transform of the frame weighted by " + window + " (scipy.signal.spectrogram's mode)";
    return density ? "psd: |X|^2 / (fs sum w^2), X the transform of the frame weighted by " + window +
                         " (scipy.signal's density), in " + unit
                   : "power: |X|^2 / (sum w)^2, X the transform of the frame weighted by " + window +
                         " (scipy.signal's spectrum), in units^2";
}

// A long table of frames: its counts on its last line.
bool counted_at_end(const options& o) { return !is_average(o) && !o.short_time->whole && !o.cross; }

template <class R>
std::vector<std::string> comment_lines(const options& o, const short_time_result<R>& r)
{
    const frontend::frame_cut& c = r.cut;
    const frontend::periodogram_settings& s = r.settings;
    const units u = units_of(o, r.interval);
    // The samples after the end of the last frame. If 1000 samples are cut into frames of 256 and
    // the last starts at 640, it ends at 896 and 104 are left over. Without a frame there is no
    // last start to ask for, hence the guard on c.frames.
    const std::size_t bins = r.frequencies.size(), left = c.frames ? c.samples - (c.start(c.frames - 1) + c.length) : 0;
    const std::string value = r.value_name;
    const std::size_t nfft = frontend::periodogram_length(s);
    // A whole block is tested first, then a second signal, then averaging, so each later case can
    // rely on the earlier ones not applying. Only the final case is an ordinary spectrogram.
    const std::string what = o.short_time->whole ? "periodogram of the whole block: one frame"
                             : o.cross ? std::string(o.cross->coherence ? "coherence" : "cross spectrum") +
                                             " of the signal and " + o.cross->option() + " " +
                                             frontend::printable(o.cross->text) + ", from " +
                                             std::to_string(c.frames) + " frames"
                             : is_average(o) ? std::string(o.median ? "median" : "average") +
                                                   " of the periodograms of " + std::to_string(c.frames) + " frames"
                                             : "spectrogram: the " + std::string(value == "psd" || value == "power"
                                                                                     ? "periodograms" : "transforms") +
                                                   " of " + std::to_string(c.frames) + " frames";
    // A spectrogram's counts close its table (short_time_tail): a stream's
    // head is written before they are known.
    const std::string frames_of = "spectrogram: the " + std::string(value == "psd" || value == "power"
                                                                        ? "periodograms" : "transforms") +
                                  " of frames of nperseg = " + std::to_string(c.length) + " samples, noverlap = " +
                                  std::to_string(c.overlap) + " (step " + std::to_string(c.step) + ")";
    // The second line depends on counted_at_end(): a spectrogram states just its frame length,
    // overlap and step, while the other runs also give the counts of frames and samples. Putting a
    // count into frames_of would break a stream, whose length is still open when the head goes
    // out.
    std::vector<std::string> lines = {
        "vesk " + std::string(vesk4::version()) + ": " + r.name + ", " +
            (o.mode_given ? "mode \"" + o.mode_text + "\"" : "window " + window_description(o)) + ", type " +
            frontend::element_name(o.type) + ", " + r.source,
        counted_at_end(o) ? frames_of : what + " of nperseg = " + std::to_string(c.length) + " samples, noverlap = " + std::to_string(c.overlap) +
            " (step " + std::to_string(c.step) + "), of n = " + std::to_string(c.samples) + " samples" +
            (left ? "; the last " + std::to_string(left) + " samples fall in no frame" : "") +
            (r.samples > c.samples ? "; the first " + std::to_string(c.samples) + " of the block's " +
                                         std::to_string(r.samples) + " (nfft, as scipy.signal.periodogram cuts it)"
                                   : ""),
        "nfft = " + std::to_string(nfft) + " per frame" +
            (s.nfft == 0 ? " (exponent " + std::to_string(s.exponent) + ")" : "") + ", " + std::to_string(bins) +
            " bins, " +
            (s.onesided ? "one-sided (bins other than 0 and nfft/2 doubled)" : "two-sided, in ascending frequency"),
        r.interval > 0 ? "sample interval " + number_text(r.interval) + " " + o.time_unit + ": fs = " +
                             number_text(s.fs) + " per " + o.time_unit + ", frequencies in " + u.frequency_unit
                       : "sample interval unknown: fs = 1, times in samples, frequencies in cycles per sample",
        std::string("detrend ") + frontend::detrend_name(s.detrend) + ": " +
            (s.detrend == frontend::detrend_kind::none       ? "each frame as read"
             : s.detrend == frontend::detrend_kind::constant ? "the mean of each frame removed"
                                                             : "the least-squares line of each frame removed"),
        value_text(o, r, u)};
    if (r.decibels) lines.push_back("dB: 10 log10(" + value + ")");
    // The averaging note is left out for a cross spectrum, whose value text already names the mean
    // or median, and for a whole block, where a single frame leaves nothing to average. The time
    // note goes with the time column, which exists just when the run is not an average. By its
    // formula, frame 2 of nperseg 256 and step 128 at fs = 1 is centred on 128 + 256 = 384.
    if (is_average(o) && !o.cross && !o.short_time->whole)
        lines.push_back(value + (o.median ? ": the median of the frames' periodograms over its bias "
                                            "(scipy.signal.welch's average='median')"
                                          : ": the mean of the frames' periodograms (Welch's method)"));
    else if (!is_average(o))
        lines.push_back("time_" + time_unit(o, r.interval) +
                        ": the centre of each frame from the file's first sample, (" +
                        (r.first ? std::to_string(r.first) + " + " : std::string()) +
                        "nperseg / 2 + frame * step) / fs");
    return lines;
}

// The --peaks strongest peaks of an average, their bins in the result's order.
template <class R>
std::vector<frontend::spectral_peak> average_peaks(const options& o, const short_time_result<R>& r,
                                                   const std::vector<std::size_t>& order)
{
    // Without --peaks the result is empty, so callers may loop over it without testing the option
    // themselves.
    if (!o.peaks) return {};
    const std::size_t bins = order.size();
    std::vector<double> f(bins);
    std::vector<R> v(bins);
    // Peaks are found by comparing a bin with its neighbours, so the bins are first laid out in
    // ascending frequency. In the two-sided periodogram order the highest positive frequency sits
    // next to the lowest negative one, and they would be compared as if adjacent.
    for (std::size_t k = 0; k < bins; ++k) f[k] = r.frequencies[order[k]], v[k] = r.values[order[k]];
    std::vector<frontend::spectral_peak> peaks =
        frontend::find_peaks(f.data(), v.data(), bins, static_cast<std::size_t>(*o.peaks));
    // Turns the position in the sorted copy back into a periodogram bin, so that callers can index
    // r.values and r.frequencies with it. With the order 2, 3, 0, 1 a peak at position 1 becomes
    // bin 3.
    for (frontend::spectral_peak& p : peaks) p.bin = order[p.bin];
    return peaks;
}

// One row: the time (a spectrogram's), the frequency, the value (a pair's two
// parts) and its dB (psd and power).
template <class R>
void append_row(std::string& text, char sep, bool pairs, bool with_db, const double* time, double frequency,
                const R* values, std::size_t at)
{
    // A null time drops the column, as an average needs. No line end is added at the close of the
    // row, because average_text() may still append the peak columns; the caller ends the line.
    if (time) append_number(text, *time), text += sep;
    append_number(text, frequency);
    text += sep;
    // at counts bins, not array elements: bin 5 of a pair is read from elements 10 and 11. Pairs
    // return before the dB column, which has no meaning for separate real and imaginary parts.
    if (pairs) {
        append_number(text, values[2 * at]);
        text += sep;
        append_number(text, values[2 * at + 1]);
        return;
    }
    append_number(text, values[at]);
    if (with_db) {
        text += sep;
        append_number(text, decibels(values[at]));
    }
}

}  // namespace

// Lets a caller that knows just the bin count work out how many rows one window holds, without
// seeing the window size kept in this file.
std::size_t window_rows(std::size_t bins) { return frames_per_window * bins; }

template <class R>
std::string short_time_head(const options& o, const short_time_result<R>& r)
{
    const bool csv = o.table_format == "csv";
    const char sep = csv ? ',' : '\t';
    const units u = units_of(o, r.interval);
    const std::string value = r.value_name;
    std::string head;
    std::vector<std::string> comments = comment_lines(o, r);
    // States the number of peaks actually found, which can be smaller than the number asked for.
    // They are searched here once more just for that count.
    if (o.peaks)
        comments.push_back("the " + std::to_string(average_peaks(o, r, ascending(r.frequencies)).size()) +
                           " strongest peaks of " + value +
                           " (bins above both neighbours), strongest first; peak_" + u.frequency_column +
                           ": the vertex of the parabola through the log values of the bin and its "
                           "neighbours; " + u.period_column + " = 1 / peak frequency");
    // CSV output gets no comment lines, so its head is the single line of column names.
    if (!csv)
        for (const std::string& line : comments) head += "# " + line + "\n";
    // The names must keep the order in which append_row() writes a row: time, frequency, value or
    // its two parts, dB. The two peak columns follow, as average_text() appends them. A column
    // added in one place has to be added in the other.
    std::vector<std::string> names;
    if (!is_average(o)) names.push_back("time_" + time_unit(o, r.interval));
    names.push_back(u.frequency_column);
    if (r.pairs)
        names.insert(names.end(), {value + "_re", value + "_im"});
    else
        names.push_back(value);
    if (r.decibels) names.push_back("dB");
    if (o.peaks) names.insert(names.end(), {"peak_" + u.frequency_column, u.period_column});
    for (std::size_t i = 0; i < names.size(); ++i) head += (i ? std::string(1, sep) : "") + names[i];
    head += "\n";
    return head;
}

template <class R>
std::string average_text(const options& o, const short_time_result<R>& r)
{
    const char sep = o.table_format == "csv" ? ',' : '\t';
    const std::vector<std::size_t> order = ascending(r.frequencies);
    std::string text = short_time_head(o, r);
    // With --peaks the table holds the peaks instead of the bins, in the order average_peaks()
    // returns them, not by frequency.
    if (o.peaks)
        for (const frontend::spectral_peak& p : average_peaks(o, r, order)) {
            // The first columns describe the bin itself; the interpolated peak frequency and its
            // period follow in columns of their own, so the two frequencies of a row usually
            // differ a little.
            append_row(text, sep, r.pairs, r.decibels, nullptr, r.frequencies[p.bin], r.values.data(), p.bin);
            text += sep, append_number(text, p.frequency);
            text += sep, append_number(text, p.period);
            text += '\n';
        }
    else
        for (std::size_t k : order) {
            append_row(text, sep, r.pairs, r.decibels, nullptr, r.frequencies[k], r.values.data(), k);
            text += '\n';
        }
    return text;
}

std::string short_time_tail(const options& o, const frontend::frame_cut& c)
{
    // Uses the same counted_at_end() test as the head, so the counts appear either at the top or
    // at the end of a TSV table. An empty string means there is nothing to add, and callers can
    // write it unconditionally.
    if (o.table_format == "csv" || !counted_at_end(o)) return "";
    // Unlike in the head, a run without frames reports all its samples as left over: a stream that
    // ends too early for its first frame still accounts for what was read.
    const std::size_t left = c.frames ? c.samples - (c.start(c.frames - 1) + c.length) : c.samples;
    return "# " + std::to_string(c.frames) + " frames of nperseg = " + std::to_string(c.length) +
           " samples, noverlap = " + std::to_string(c.overlap) + " (step " + std::to_string(c.step) + "), of n = " +
           std::to_string(c.samples) + " samples" +
           (left ? "; the last " + std::to_string(left) + " samples fall in no frame" : "") + "\n";
}

// Copies the frequencies and sorts them once, so the object does not depend on r staying alive and
// each later call of format() reuses the same order.
template <class R>
frame_rows::frame_rows(const options& o, const short_time_result<R>& r)
    : separator_(o.table_format == "csv" ? ',' : '\t'), pairs_(r.pairs), decibels_(r.decibels),
      frequencies_(r.frequencies), order_(ascending(r.frequencies))
{
}

// times and values point at the first frame to format, not at the start of the run, so a caller
// passes each window with its own offset. It needs count times, and count * bins values, or twice
// that for pairs.
template <class R>
void frame_rows::format(const double* times, const R* values, std::size_t count, std::vector<std::string>& blocks) const
{
    const std::size_t bins = order_.size();
    // The vector grows but never shrinks, so that the strings keep their memory from one window to
    // the next. After a shorter window the entries past frame_blocks(count) still hold old text,
    // and the caller must not write them.
    blocks.resize(std::max(blocks.size(), frontend::frame_blocks(count)));
    // Each block fills a string of its own and the rest is only read, so the threads need no lock.
    // The order of the output comes from the block index, not from which thread finishes first.
    frontend::for_each_frame_block(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::string& text = blocks[block];
        text.clear();
        for (std::size_t i = begin; i < end; ++i)
            for (std::size_t k : order_) {
                // The index counts bins across frames, and append_row() doubles it for pairs. With
                // 129 bins, frame 2 and bin 3 give 261, or elements 522 and 523 of a pair.
                append_row(text, separator_, pairs_, decibels_, &times[i], frequencies_[k], values, i * bins + k);
                text += '\n';
            }
    });
}

template <class R>
void write_short_time_table(const options& o, const file_job& job, const short_time_result<R>& r,
                            table_sink& out)
{
    // An average is one small table, so its text is built completely before the destination is
    // opened and goes out as a single piece.
    if (is_average(o)) {
        const std::string text = average_text(o, r);
        write_pieces(job, r.streamed, out, [&](const table_sink::piece_writer& write) { write(text); });
        return;
    }
    // The frames of a window, formatted a block at a time on the threads.
    write_pieces(job, r.streamed, out, [&](const table_sink::piece_writer& write) {
        write(short_time_head(o, r));
        const frame_rows rows(o, r);
        // Elements of r.values per frame, twice the bins for pairs. It must match the indexing in
        // frame_rows::format(), or each window after the first would start at the wrong value.
        const std::size_t frames = r.cut.frames, width = r.frequencies.size() * (r.pairs ? 2 : 1);
        std::vector<std::string> blocks;
        // Only one window of text is held in blocks at a time, which bounds the memory of a long
        // table going to a file or a stream. With no frames the loop is skipped and the head and
        // tail are still written.
        for (std::size_t first = 0; first < frames; first += frames_per_window) {
            const std::size_t count = std::min(frames_per_window, frames - first);
            rows.format(&r.times[first], r.values.data() + first * width, count, blocks);
            // The bound comes from this window's count, not from blocks.size(): the last window is
            // often shorter, and the strings beyond it still hold rows of the window before.
            for (std::size_t b = 0; b < frontend::frame_blocks(count); ++b) write(blocks[b]);
        }
        write(short_time_tail(o, r.cut));
    });
}

template <class R>
void plot_short_time(const options& o, const file_job& job, const short_time_result<R>& r)
{
    const units u = units_of(o, r.interval);
    const frontend::periodogram_settings& s = r.settings;
    const std::string density_unit = s.scaling == frontend::scaling_kind::density
                                         ? "unit^2 per " + u.frequency_unit : "unit^2";
    // Coherence comes first because it is a ratio without a unit. Pairs come before the decibels
    // flag, since their magnitude is plotted in dB whatever that flag says.
    const std::string level = r.value_name == "coherence" ? "coherence"
                              : r.pairs ? "|" + r.value_name + "| [dB re 1 " + density_unit + "]"
                              : r.decibels ? r.value_name + " [dB re 1 " + density_unit + "]"
                              : r.value_name == "magnitude" ? "magnitude [unit per sqrt(" + density_unit.substr(5) + ")]"
                                                            : r.value_name + " [rad]";
    const std::string what = std::string(o.cross ? r.value_name : is_average(o) ? "average" : "spectrogram") +
                             ", nperseg " + std::to_string(r.cut.length) + ", noverlap " +
                             std::to_string(r.cut.overlap) + ", " +
                             (o.mode_given ? "mode " + o.mode_text : "window " + window_description(o)) +
                             ", detrend " + frontend::detrend_name(s.detrend);
    if (!is_average(o)) {
        heat_map_request request;
        request.path = job.plot_path;
        request.format = o.plot_format;
        request.width = o.plot_width, request.height = o.plot_height;
        request.title = base_name(r.name) + ", " + r.source;
        request.subtitle = what;
        request.time_label = "time [" + time_unit(o, r.interval) + "]";
        request.frequency_label = u.frequency_label;
        request.value_label = level;
        request.range = o.plot_range;
        request.db_range = o.plot_range_db;
        request.log_frequency = o.plot_log_frequency;
        heat_map_data data;
        std::vector<double> values;
        // The plot reads doubles. A double result is used in place without a copy; a long double
        // one is converted into values, which is declared outside this branch because data.values
        // points into it until the plot is drawn.
        if constexpr (std::is_same_v<R, double>) {
            data.values = r.values.data();
        } else {
            values.assign(r.values.begin(), r.values.end());
            data.values = values.data();
        }
        // Times, frequencies and values are passed as stored: the bins are still in periodogram
        // order, and no dB conversion is made here.
        data.times = r.times;
        data.frequencies = r.frequencies;
        // The stream exists only once write_plot() calls back, so it is filled into the request
        // there, just before drawing.
        write_plot(job.plot_path, [&](std::FILE* stream) {
            request.stream = stream;
            plot_heat_map(request, data);
        });
        return;
    }
    plot_request request;
    request.path = job.plot_path;
    request.format = o.plot_format;
    request.width = o.plot_width, request.height = o.plot_height;
    request.title = base_name(r.name) + ", " + r.source;
    request.subtitle = what + (s.onesided ? ", one-sided" : ", two-sided");
    request.frequency_label = u.frequency_label;
    request.level_label = level;
    request.log_frequency = o.plot_log_frequency;
    request.range = o.plot_range;
    request.level_range = o.plot_range_db;
    const std::vector<std::size_t> order = ascending(r.frequencies);
    // The level plotted: dB of psd or power and of a cross spectrum's magnitude, a coherence as it is.
    const auto level_of = [&](std::size_t k) {
        // The magnitude of a complex bin, its phase dropped: parts 3 and 4 give 5, or about 6.99
        // dB. hypot avoids overflow in the intermediate squares.
        if (r.pairs) return decibels(std::hypot(r.values[2 * k], r.values[2 * k + 1]));
        // The cast makes both return statements yield double. Without it the lambda's deduced
        // return types would conflict for long double and it would not compile.
        return r.decibels ? decibels(r.values[k]) : static_cast<double>(r.values[k]);
    };
    std::vector<double> f, db;
    for (std::size_t k : order) f.push_back(r.frequencies[k]), db.push_back(level_of(k));
    // A marker sits at the interpolated frequency but at the level of the bin itself. level_of()
    // takes a periodogram bin, which is what average_peaks() returns, not a position in f and db.
    for (const frontend::spectral_peak& p : average_peaks(o, r, order))
        request.markers.push_back({p.frequency, level_of(p.bin), peak_label(u, p)});
    write_plot(job.plot_path, [&](std::FILE* stream) {
        request.stream = stream;
        plot_spectrum(request, f, db);
    });
}

// The template bodies are in this source file, so other files can link only against the part types
// instantiated below. A further part type needs its own line here, and a new public template needs
// an entry in the macro.
#define VESK4_SHORT_TIME_OUTPUT(R)                                                                   \
    template void write_short_time_table<R>(const options&, const file_job&,                         \
                                            const short_time_result<R>&, table_sink&);               \
    template void plot_short_time<R>(const options&, const file_job&, const short_time_result<R>&);   \
    template std::string short_time_head<R>(const options&, const short_time_result<R>&);            \
    template std::string average_text<R>(const options&, const short_time_result<R>&);               \
    template frame_rows::frame_rows(const options&, const short_time_result<R>&);                    \
    template void frame_rows::format<R>(const double*, const R*, std::size_t, std::vector<std::string>&) const;
VESK4_SHORT_TIME_OUTPUT(double)
VESK4_SHORT_TIME_OUTPUT(long double)
#undef VESK4_SHORT_TIME_OUTPUT

}  // namespace cli
}  // namespace vesk4
