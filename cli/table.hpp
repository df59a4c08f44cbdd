// The spectrum as a table: bin, frequency, the parts of re and im, magnitude
// and power in dB relative to the largest bin, each number in a form that
// reads back to the same bits.
#ifndef VESK4_CLI_TABLE_HPP
#define VESK4_CLI_TABLE_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "duon/duon.hpp"

namespace vesk4 {
namespace cli {

// Part type of an element type: the type of each printed number.
template <class T> struct part_of { using type = T; };
template <class R> struct part_of<duon4::duon<R>> { using type = R; };
template <class T> using part_t = typename part_of<T>::type;
template <class T> constexpr bool is_complex_v = !std::is_same<T, part_t<T>>::value;

// One spectrum, in the order of the table (centred or natural).
template <class T>
struct spectrum {
    std::vector<T> re, im;
    std::vector<double> frequency;  // cycles per sample, or Hz
    std::vector<part_t<T>> magnitude;
    std::vector<double> power_db;   // 20 log10(magnitude / largest magnitude)
};

// Fills magnitude and power_db from re and im.
template <class T>
void measure(spectrum<T>& s);

// Positions of the k largest magnitudes, largest first (ties by position).
template <class T>
std::vector<std::size_t> strongest(const spectrum<T>& s, std::size_t k);

struct table_layout {
    bool csv = false;
    bool hertz = false;                 // frequency unit
    std::vector<std::string> comments;  // "# " lines before the header (TSV only)
};

// The table of the given rows (all when rows is empty).
template <class T>
std::string format_table(const spectrum<T>& s, const std::vector<std::size_t>& rows,
                         const table_layout& layout);

}  // namespace cli
}  // namespace vesk4

#endif
