// --plot-range checked against the frequencies a table holds, before the
// table is written: a range that shows none of them would draw an empty plot.
#ifndef VESK4_CLI_PLOT_RANGE_HPP
#define VESK4_CLI_PLOT_RANGE_HPP

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options/options.hpp"
#include "frontend/text/numbers.hpp"

namespace vesk4 {
namespace cli {

/// Throws usage_error (naming the data's range in the table's unit) when the
/// plot range holds none of the frequencies, or on a log axis none above 0.
inline void check_plot_range(const std::optional<std::pair<double, double>>& range,
                             const std::vector<double>& frequencies, bool log_frequency, const std::string& unit,
                             const std::string& name)
{
    if (!range || frequencies.empty()) return;
    const auto [lowest, highest] = std::minmax_element(frequencies.begin(), frequencies.end());
    for (double f : frequencies)
        if (f >= range->first && f <= range->second && (!log_frequency || f > 0)) return;
    throw usage_error(name + ": --plot-range " + frontend::number_text(range->first) + "," +
                      frontend::number_text(range->second) + " shows none of the data's frequencies, " +
                      frontend::number_text(*lowest) + " ... " + frontend::number_text(*highest) + " " + unit +
                      (log_frequency ? " (above 0 on a log axis)" : "") + "; choose a range inside it");
}

}  // namespace cli
}  // namespace vesk4

#endif
