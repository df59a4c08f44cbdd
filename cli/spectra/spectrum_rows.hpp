// The spectrum's table in the user's terms: the rows one-sided for real
// input, centred or natural, and the periodogram column.
#ifndef VESK4_CLI_SPECTRUM_ROWS_HPP
#define VESK4_CLI_SPECTRUM_ROWS_HPP

#include <string>
#include <vector>

#include "cli/options/options.hpp"
#include "cli/output/table.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace cli {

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
