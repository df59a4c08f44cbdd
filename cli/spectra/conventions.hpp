// The table in the user's terms: the samples detrended (and cut to the
// periodogram's length) before the analysis, the rows one-sided for real
// input, the periodogram column, and the names of frequencies and periods in
// the unit of the time column.
#ifndef VESK4_CLI_CONVENTIONS_HPP
#define VESK4_CLI_CONVENTIONS_HPP

#include <string>
#include <vector>

#include "cli/options/options.hpp"
#include "cli/input/samples.hpp"
#include "cli/output/table.hpp"
#include "frontend/spectra/peaks.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace cli {

// What the axes are called: columns, plot labels and the comment line.
struct units {
    bool known = false;             // a sample interval is known
    std::string frequency_column;   // frequency_Hz, frequency_per_year, frequency_cycles_per_sample
    std::string period_column;      // period_s, period_year, period_samples
    std::string frequency_label;    // "frequency [Hz]", "frequency [1/year]", ...
    std::string frequency_unit;     // "Hz", "1/year", "cycles per sample"
    std::string period_unit;        // "s", "year", "samples"
};

units units_of(const options& o, double interval);

// "0.090909/year (11 year)", "1234.5 Hz (0.00081 s)": a peak's text in the
// plot (five digits of frequency, so that kHz tones keep their Hz).
std::string peak_label(const units& u, const frontend::spectral_peak& peak);

// The file's name without its folders, for a plot's title.
std::string base_name(const std::string& name);

// Detrends every part column of the samples as --detrend asks; with
// --scaling, first keeps only the first 2^p samples (as a periodogram takes
// them).  Returns the comment lines that say what was done.
template <class R>
std::vector<std::string> condition_samples(const options& o, samples<R>& s, int p);

// Real input: a real element type and no imaginary parts.
inline bool real_input(const options& o)
{
    return o.im.empty() && (o.type == frontend::element::real || o.type == frontend::element::extended);
}
inline bool onesided(const options& o) { return o.onesided.value_or(real_input(o)); }

// The table's rows from the constructed analyzer: the finished spectrum (or
// with --natural the transform) one-sided, centred or natural, their
// frequencies in cycles per unit of the interval d, and with --scaling the
// periodogram of the analyzer's transform (fs the rate) of n samples at
// exponent p, values the constructor's.  The comment lines for the rows go
// to comments.
struct analysed {
    int exponent = 0;
    std::size_t samples = 0;
    std::vector<double> values;
    double d = 1.0, fs = 1.0;
};
template <class T>
spectrum<T> table_rows(const options& o, const vesk<T>& a, const analysed& run,
                       std::vector<std::string>& comments);

}  // namespace cli
}  // namespace vesk4

#endif
