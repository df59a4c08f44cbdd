// The heat map's dB range (colour_scale.hpp).
#include "cli/plots/colour_scale.hpp"

#include <algorithm>
#include <cmath>

namespace vesk4 {
namespace cli {

// Returns a chosen pair as it is, without the 1 dB minimum; otherwise selects two ranks from a
// filtered copy of the cells.
std::pair<double, double> colour_range_db(const std::vector<double>& cells_db,
                                          const std::optional<std::pair<double, double>>& chosen)
{
    if (chosen) return *chosen;
    std::vector<double> db;
    db.reserve(cells_db.size());
    for (double d : cells_db)
        if (std::isfinite(d)) db.push_back(d);
    // Also keeps db.size() - 1 below from wrapping around.
    if (db.empty()) return {-100.0, 0.0};
    // The percentile q by the nearest rank below.
    auto percentile = [&](double q) {
        // Truncates: for 200 values, 0.01 * 199 = 1.99 gives index 1.
        const std::size_t at = static_cast<std::size_t>(q * static_cast<double>(db.size() - 1));
        std::nth_element(db.begin(), db.begin() + static_cast<std::ptrdiff_t>(at), db.end());
        return db[at];
    };
    const double low = std::floor(percentile(0.01));
    double high = std::ceil(percentile(0.999));
    // Cells all at exactly -40 give low = high = -40, so high becomes -39.
    if (!(high >= low + 1)) high = low + 1;
    return {low, high};
}

}  // namespace cli
}  // namespace vesk4
