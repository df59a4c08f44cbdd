// The spectrum as a table: bin, frequency, the parts of re and im, magnitude,
// power in dB relative to the largest row, the periodogram column when asked
// for, and for the peaks their interpolated frequency and period; each number
// in a form that reads back to the same bits.
#ifndef VESK4_CLI_TABLE_HPP
#define VESK4_CLI_TABLE_HPP

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "duon/duon.hpp"
#include "frontend/spectra/peaks.hpp"

namespace vesk4 {
namespace cli {

// Part type of an element type: the type of each printed number.
template <class T> struct part_of { using type = T; };
template <class R> struct part_of<duon4::duon<R>> { using type = R; };
template <class T> using part_t = typename part_of<T>::type;
template <class T> constexpr bool is_complex_v = !std::is_same<T, part_t<T>>::value;

// One spectrum, in the order of the table (one-sided, centred or natural).
template <class T>
struct spectrum {
    std::vector<T> re, im;
    std::vector<double> frequency;   // per unit of time, or cycles per sample
    std::vector<part_t<T>> magnitude;
    std::vector<double> power_db;    // 20 log10(magnitude / largest magnitude)
    std::vector<part_t<T>> scaled;   // the periodogram per row (psd or power), or empty
};

// Fills magnitude and power_db from re and im.
template <class T>
void measure(spectrum<T>& s);

// The true peaks of the table's rows: of the periodogram column when there
// is one, else of the magnitude; the k strongest, strongest first.
template <class T>
std::vector<frontend::spectral_peak> table_peaks(const spectrum<T>& s, std::size_t k);

struct table_layout {
    bool csv = false;
    std::string frequency_column = "frequency_cycles_per_sample";
    std::string period_column = "period_samples";
    std::string scaled_column;          // "psd", "power", or "" for none
    std::vector<std::string> comments;  // "# " lines before the header (TSV only)
};

// The table of every row, or with peaks (not null) of the peaks' rows with
// the columns peak_<frequency column> and the period column.
template <class T>
std::string format_table(const spectrum<T>& s, const std::vector<frontend::spectral_peak>* peaks,
                         const table_layout& layout);

// The same bytes handed to `write` in pieces of about `piece_bytes` (whole
// lines), so that the table is never held whole.
constexpr std::size_t table_piece_bytes = std::size_t(1) << 20;
template <class T>
void write_table(const spectrum<T>& s, const std::vector<frontend::spectral_peak>* peaks,
                 const table_layout& layout, const std::function<void(const std::string&)>& write,
                 std::size_t piece_bytes = table_piece_bytes);

}  // namespace cli
}  // namespace vesk4

#endif
