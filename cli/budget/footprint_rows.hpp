// The longest row a table of nfft bins can have, formatted by the table's own
// code: every number at its longest (a negative value of the smallest normal
// magnitude has the most digits and the longest exponent) and the last bin's
// index.
#ifndef VESK4_CLI_FOOTPRINT_ROWS_HPP
#define VESK4_CLI_FOOTPRINT_ROWS_HPP

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "cli/output/table.hpp"

namespace vesk4 {
namespace cli {

template <class T>
double longest_row_bytes(std::size_t nfft, table_layout layout, bool peaks)
{
    using R = part_t<T>;
    layout.comments.clear();
    const R worst = -std::numeric_limits<R>::min();
    spectrum<T> none, one;
    if constexpr (is_complex_v<T>)
        one.re = one.im = {T(worst, worst)};
    else
        one.re = one.im = {worst};
    one.frequency = one.power_db = {-std::numeric_limits<double>::min()};
    one.magnitude = {worst};
    if (!layout.scaled_column.empty()) one.scaled = none.scaled = {worst};
    none.scaled.clear();
    // A peak's row: the bin's, and its interpolated frequency and period.
    frontend::spectral_peak peak;
    peak.frequency = peak.period = -std::numeric_limits<double>::min();
    const std::vector<frontend::spectral_peak> one_peak = {peak}, no_peak;
    const std::size_t with_row = format_table(one, peaks ? &one_peak : nullptr, layout).size();
    const std::size_t without = format_table(none, peaks ? &no_peak : nullptr, layout).size();
    // The row above has bin 0; the last bin's index has this many more digits.
    const std::size_t digits = nfft > 1 ? std::to_string(nfft - 1).size() - 1 : 0;
    return static_cast<double>(with_row - without + digits);
}

}  // namespace cli
}  // namespace vesk4

#endif
