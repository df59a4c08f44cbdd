// The command line's option values as typed, and what the groups of options
// (input, analysis, output, resources) share to define and check them.
#ifndef VESK4_CLI_OPTION_TEXTS_HPP
#define VESK4_CLI_OPTION_TEXTS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options/options.hpp"
#include "frontend/text/trim.hpp"

namespace CLI {
class App;
}

namespace vesk4 {
namespace cli {

// Option values read as text, interpreted once all are known.
struct option_texts {
    std::string re, im, time, rate, widths, gauss, freq, sigma, type = "double", size, range, range_db, memory;
    std::string detrend = "constant", sides, scaling, time_unit = "s";
    std::string spectrogram, average;
    std::string channel, start, duration, delimiter;
    std::string exponent, peaks, jobs, table_format, plot_format;
    std::string window, nfft, average_method, spectrogram_mode, csd, coherence;
    std::string every, plot_span, raw_format, channels;  // follow_options.cpp
};

// "50", "50Hz", "0.1s", "2e-3 s": throws usage_error naming the option.
quantity parse_quantity(const std::string& option, const std::string& text);
// "2G", "512 MiB", "4GB", "1048576": bytes, at least one (sizes.cpp).
std::uint64_t parse_size(const std::string& option, const std::string& text);

using frontend::trimmed;
// "a, b,c": the pieces between commas, trimmed.
std::vector<std::string> split_commas(const std::string& text);
// A finite number, else usage_error naming the option.
double parse_finite(const std::string& option, const std::string& text);
// --re or --im: one column reference, or two for a complex element type.
std::vector<column_ref> column_list(const std::string& option, const std::string& text, bool complex);
// A path that names a directory: it ends in '/'.
bool is_directory_path(const std::string& path);
// The extension of a path's file name in lower case, "" when it has none.
std::string extension_of(const std::string& path);
// The folder part of a path ("out" of "out/a.png", "/" of "/a.png"), "" when it has none.
std::string folder_of(const std::string& path);

// Each group's options, defined in the order of --help.
void define_input_options(CLI::App& app, options& o, option_texts& t);
void define_analysis_options(CLI::App& app, options& o, option_texts& t);
void define_output_options(CLI::App& app, options& o, option_texts& t);
// The frames' window and transform length, the average's method, the
// spectrogram's values and the cross spectra (window_options.cpp).
void define_window_options(CLI::App& app, options& o, option_texts& t);
// --follow, --every, --plot-span; --raw-format and --channels (follow_options.cpp).
void define_follow_options(CLI::App& app, options& o, option_texts& t);

// The input options: columns, the sample interval and the block read.
void check_input_options(options& o, const option_texts& t, bool complex);
// The input and analysis options, checked against each other and the mode.
void check_analysis(options& o, const option_texts& t);
// The output options: sizes, ranges, file names and directories.
void check_outputs(options& o, const option_texts& t);
// --window, --nfft, --average-method, --spectrogram-mode, --csd and
// --coherence, against the analysis they go with (after check_analysis).
void check_window_options(options& o, const option_texts& t);
// Headerless PCM and a followed stream, once every other option is read:
// the combinations that make no sense refused.
void check_follow_options(options& o, const option_texts& t);

}  // namespace cli
}  // namespace vesk4

#endif
