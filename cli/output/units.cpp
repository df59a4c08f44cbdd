// The names of frequencies and periods in the unit of the time column.
#include "cli/output/units.hpp"

#include <cmath>
#include <cstdio>

namespace vesk4 {
namespace cli {

// "0.090909/year (11 year)", "1234.5 Hz (0.00081 s)": a peak's text in the
// plot (five digits of frequency, so that kHz tones keep their Hz).
std::string peak_label(const units& u, const frontend::spectral_peak& peak)
{
    char text[96];
    const char* per = !u.known ? " cycles/sample" : u.frequency_unit == "Hz" ? " Hz" : "";
    const std::string unit = u.known && u.frequency_unit != "Hz" ? "/" + u.period_unit : per;
    if (std::isfinite(peak.period))
        std::snprintf(text, sizeof text, "%.5g%s (%.3g %s)", peak.frequency, unit.c_str(), peak.period,
                      u.period_unit.c_str());
    else
        std::snprintf(text, sizeof text, "%.5g%s", peak.frequency, unit.c_str());
    return text;
}

units units_of(const options& o, double interval)
{
    units u;
    u.known = interval > 0;
    if (!u.known) {
        u.frequency_column = "frequency_cycles_per_sample", u.period_column = "period_samples";
        u.frequency_unit = "cycles per sample", u.period_unit = "samples";
    } else if (o.time_unit == "s") {
        u.frequency_column = "frequency_Hz", u.period_column = "period_s";
        u.frequency_unit = "Hz", u.period_unit = "s";
    } else {
        u.frequency_column = "frequency_per_" + o.time_unit, u.period_column = "period_" + o.time_unit;
        u.frequency_unit = "1/" + o.time_unit, u.period_unit = o.time_unit;
    }
    u.frequency_label = "frequency [" + u.frequency_unit + "]";
    return u;
}

}  // namespace cli
}  // namespace vesk4
