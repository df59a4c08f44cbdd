// What the axes are called: the names of frequencies and periods in the unit
// of the time column, for columns, plot labels and comment lines.
#ifndef VESK4_CLI_UNITS_HPP
#define VESK4_CLI_UNITS_HPP

#include <string>

#include "cli/options/options.hpp"
#include "frontend/spectra/peaks.hpp"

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

}  // namespace cli
}  // namespace vesk4

#endif
