// The dB range of a heat map's colours, which its image and its colour bar
// share: the user's --plot-range-db, else the drawn cells' own spread, from
// their 1st to their 99.9th percentile (cells of no power left out), whole
// decibels outward; so a few loud cells do not darken the rest and a quiet
// floor does not take half the colours.
#ifndef VESK4_CLI_COLOUR_SCALE_HPP
#define VESK4_CLI_COLOUR_SCALE_HPP

#include <optional>
#include <utility>
#include <vector>

namespace vesk4 {
namespace cli {

/// Lowest and highest dB of the colours for cells of these dB values (NaN
/// or -inf for cells of no power): `chosen` when given; else the rule above,
/// at least 1 dB wide; (-100, 0) when no cell has power.
std::pair<double, double> colour_range_db(const std::vector<double>& cells_db,
                                          const std::optional<std::pair<double, double>>& chosen);

}  // namespace cli
}  // namespace vesk4

#endif
