// The command line of vesk: what the user asked for, read by CLI11 and checked
// for consistency before any file is opened.
#ifndef VESK4_CLI_OPTIONS_HPP
#define VESK4_CLI_OPTIONS_HPP

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/budget/estimate.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/periodogram/periodogram.hpp"
#include "frontend/short_time/short_time.hpp"
#include "frontend/readers/request.hpp"
#include "frontend/short_time/value_forms.hpp"
#include "frontend/windows/window_choice.hpp"

namespace vesk4 {
namespace cli {

// A mistake on the command line (exit status 2); the readers' refusals of
// what was asked of a file are of the same kind.
using usage_error = frontend::readers::request_error;

// A mode value as typed: a number, optionally with a unit ("50Hz", "0.1s")
// that needs the sample interval to be converted.
struct quantity {
    enum unit { none, hertz, seconds };
    double value = 0.0;
    unit in = none;
    std::string text;  // as typed, for messages
};

// --spectrogram or --average NPERSEG[,NOVERLAP] (cli/short_time.*).
struct short_time_request {
    frontend::short_time_kind kind = frontend::short_time_kind::spectrogram;
    long long nperseg = 0;
    std::optional<long long> noverlap;  // default: scipy.signal's for the kind
    std::string text;                   // "--spectrogram 1024,512", for messages
    bool whole = false;                 // one frame of every sample read: a periodogram
                                        // (--window or --nfft without frames), nperseg 0
    bool default_length = false;        // scipy's default nperseg (a cross spectrum without
                                        // --average): at most the sample count
};

// A column chosen by 1-based number or by header name.
using column_ref = frontend::readers::column_ref;

// --csd or --coherence COL: the second signal of a cross spectrum, a column
// of the same file or, when a file of that name exists, that file.
struct second_signal {
    bool coherence = false;  // --coherence: |Pxy|^2 / (Pxx Pyy); else --csd: Pxy
    std::string text;        // as given
    std::string path;        // the file read, "" for a column of the same file
    column_ref column;       // the column of the same file (path empty)
    std::string option() const { return coherence ? "--coherence" : "--csd"; }
};

struct options {
    std::vector<std::string> inputs;

    // Input
    std::vector<column_ref> re, im;  // one reference, or two for complex types
    column_ref time;
    std::optional<double> rate;      // samples per time unit
    std::string time_unit = "s";     // unit of the time column and of --rate
    std::optional<int> channel;      // audio channel, 1-based; 0 the mean of all; none the first
    std::optional<frontend::readers::span> start, duration;  // the block read
    frontend::readers::delimiter separator = frontend::readers::delimiter::detect;
    bool skip_bad = false;

    // Analysis
    std::string mode_text = "F0 raw";
    frontend::mode_choice mode;
    std::optional<quantity> inner, outer, gauss, freq, sigma;
    std::optional<int> exponent;
    frontend::element type = frontend::element::real;
    frontend::detrend_kind detrend = frontend::detrend_kind::constant;
    std::optional<bool> onesided;    // --sides; default: one side for real input
    std::optional<frontend::scaling_kind> scaling;  // the psd or power column
    std::optional<short_time_request> short_time;   // frames instead of one block
    bool mode_given = false;         // --mode was on the command line
    std::optional<frontend::window_choice> window;    // --window; none: the mode's or scipy's default
    std::optional<std::size_t> nfft;                // --nfft: the frames' transform length
    bool median = false;             // --average-method median
    frontend::spectrogram_form spectrogram_form = frontend::spectrogram_form::psd;
    std::optional<second_signal> cross;             // --csd or --coherence

    // Output
    std::string output;              // "" = standard output; ends in '/' = directory
    std::string table_format = "tsv";
    bool natural = false;
    std::optional<long long> peaks;
    std::string plot;                // "" = none; ends in '/' = directory
    std::string plot_format = "png";
    int plot_width = 1000, plot_height = 600;
    std::optional<std::pair<double, double>> plot_range;
    std::optional<std::pair<double, double>> plot_range_db;  // --plot-range-db LOW,HIGH
    bool plot_log_frequency = false;

    // A stream followed as it arrives (cli/follow/)
    bool follow = false;
    double every = 1.0;              // seconds between rewrites of the average and the plot
    double plot_span = 30.0;         // seconds of frames in the live heat map
    std::optional<frontend::readers::raw_layout> raw;  // --raw-format and --channels

    // Resources and progress
    std::optional<std::uint64_t> max_memory;
    bool estimate = false;           // print the estimates, analyse nothing
    int jobs = 0;                    // 0 = chosen from the machine
    bool progress = false, quiet = false;
};

// A sample interval that a frequency axis can use: positive and finite, and
// so is the sampling rate 1 / seconds.
inline bool usable_interval(double seconds)
{
    return seconds > 0.0 && std::isfinite(seconds) && std::isfinite(1.0 / seconds);
}

}  // namespace cli
}  // namespace vesk4

#endif
