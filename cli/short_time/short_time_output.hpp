// What --spectrogram and --average write: the table (a long table of time,
// frequency, psd or power and dB for a spectrogram, or its magnitude, angle or
// phase; frequency, psd or power and dB for an average, or the real and
// imaginary parts of a cross spectrum, or a coherence) and the plot (a heat
// map, or a spectrum).
#ifndef VESK4_CLI_SHORT_TIME_OUTPUT_HPP
#define VESK4_CLI_SHORT_TIME_OUTPUT_HPP

#include <string>
#include <vector>

#include "cli/input/file_job.hpp"
#include "cli/options/options.hpp"
#include "cli/output/table_sink.hpp"
#include "frontend/short_time/short_time.hpp"
#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace cli {

/// Bytes of table text per row at most, for the estimate of a table kept
/// whole for standard output or a window of frames of it.
constexpr double table_bytes_per_row = 96.0;
/// Seconds a table row takes to format and write (about 4 million rows a second).
constexpr double table_seconds_per_row = 2.5e-7;
/// Rows of table text formatted at once for a file: a window of frames.
std::size_t window_rows(std::size_t bins);

template <class R>
struct short_time_result {
    std::string name, source;      // the input as named in messages; "column 2", "channel 1"
    double interval = 0.0;         // seconds (or time units) per sample; 0 when unknown
    std::size_t samples = 0;
    long long first = 0;           // the file's sample at which the samples start
    frontend::frame_cut cut;
    frontend::periodogram_settings settings;
    std::vector<double> frequencies;  // per bin, in periodogram order
    std::vector<double> times;        // per frame (a spectrogram); empty for an average
    std::vector<R> values;            // [frame * bins + bin], or [bin] for an average
    std::string value_name = "psd";   // the value column: psd, power, magnitude, angle, phase,
                                      // csd (cross_power), coherence
    bool decibels = true;             // a dB column beside it (psd and power)
    bool pairs = false;               // complex values (csd): [2 bin] real, [2 bin + 1] imaginary parts
    bool streamed = false;            // the table written as it comes, not held whole
};

/// The table, to the job's file or the table sink (piece by piece when
/// streamed, else whole for its turn).  Throws data_error when it cannot be
/// written.
template <class R>
void write_short_time_table(const options& o, const file_job& job, const short_time_result<R>& r,
                            table_sink& out);

/// The table's first lines: the comment lines (TSV) and the column names.  A
/// spectrogram's head says nothing of the frame count, which
/// short_time_tail() gives once the frames are known (a stream's head is
/// written before).
template <class R>
std::string short_time_head(const options& o, const short_time_result<R>& r);

/// The last line of a spectrogram's table: the frames and samples counted
/// (a comment line of TSV; nothing for CSV).
std::string short_time_tail(const options& o, const frontend::frame_cut& cut);

/// The whole table of an average (r.values its mean).
template <class R>
std::string average_text(const options& o, const short_time_result<R>& r);

/// The rows of a spectrogram's frames: one row per bin in ascending
/// frequency, the frames of each block of frontend::frames_per_block
/// formatted on the library's threads.
class frame_rows {
public:
    /// The rows of r's frequencies and value column (pairs, dB) as the options format them.
    template <class R>
    frame_rows(const options& o, const short_time_result<R>& r);
    /// Rows of frames [0, count) of values[frame * bins + bin] at times[frame]
    /// into blocks[0 .. frame_blocks(count) - 1], one string per block.
    template <class R>
    void format(const double* times, const R* values, std::size_t count, std::vector<std::string>& blocks) const;

private:
    char separator_;
    bool pairs_, decibels_;
    std::vector<double> frequencies_;
    std::vector<std::size_t> order_;
};

/// The heat map of a spectrogram or the spectrum plot of an average.
template <class R>
void plot_short_time(const options& o, const file_job& job, const short_time_result<R>& r);

}  // namespace cli
}  // namespace vesk4

#endif
