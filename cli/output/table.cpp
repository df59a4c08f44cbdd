// Formatting of the spectrum table.
#include "cli/output/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/text/numbers.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Overload resolution prefers the duon form for complex elements; both return the part type, so
// measure needs no case distinction.
template <class R> R part_abs(R x) { return std::fabs(x); }
template <class R> R part_abs(const duon4::duon<R>& x) { return duon4::fabs(x); }

// The separator goes in front, so the first field of a row has to be written without this
// function.
template <class R>
void append_element(std::string& line, R x, char sep)
{
    line += sep;
    append_number(line, x);
}

// A complex element fills two fields, real part first, in the order of the four column names in
// append_header.
template <class R>
void append_element(std::string& line, const duon4::duon<R>& x, char sep)
{
    append_element(line, x.re, sep);
    append_element(line, x.im, sep);
}

}  // namespace

// Takes two passes, because the decibels need the largest magnitude first. im must be at least as
// long as re. For re {3, 0} and im {4, 0.5} the magnitudes are 5 and 0.5, and power_db becomes 0
// and 20 log10(0.1) = -20.
template <class T>
void measure(spectrum<T>& s)
{
    using R = part_t<T>;
    const std::size_t n = s.re.size();
    s.magnitude.resize(n);
    s.power_db.resize(n);
    R largest = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const R a = part_abs(s.re[k]), b = part_abs(s.im[k]);
        s.magnitude[k] = std::sqrt(a * a + b * b);
        // A NaN magnitude fails this comparison and so cannot become the reference for the other
        // rows.
        if (s.magnitude[k] > largest) largest = s.magnitude[k];
    }
    // When no magnitude is above zero, every row gets minus infinity instead of the result of 0/0.
    for (std::size_t k = 0; k < n; ++k)
        s.power_db[k] = largest > 0 ? 20.0 * std::log10(static_cast<double>(s.magnitude[k] / largest))
                                    : -std::numeric_limits<double>::infinity();
}

// Without a periodogram column this reads magnitude, so measure must have run before. frequency
// needs an entry for each value, since only the length of values is passed on.
template <class T>
std::vector<frontend::spectral_peak> table_peaks(const spectrum<T>& s, std::size_t k)
{
    // Both branches are vectors of the same type, so the reference binds to the member and nothing
    // is copied.
    const auto& values = s.scaled.empty() ? s.magnitude : s.scaled;
    return frontend::find_peaks(s.frequency.data(), values.data(), values.size(), k);
}

namespace {

// The comment lines (TSV only) and the column names.
template <class T>
void append_header(std::string& text, const spectrum<T>& s, bool peaks, const table_layout& layout)
{
    const char sep = layout.csv ? ',' : '\t';
    if (!layout.csv)
        for (const std::string& comment : layout.comments) text += "# " + comment + "\n";
    const std::vector<std::string> names =
        is_complex_v<T> ? std::vector<std::string>{"re_real", "re_imag", "im_real", "im_imag"}
                        : std::vector<std::string>{"re", "im"};
    // The same condition stands in append_row; the two must stay equal, or the header and the rows
    // would differ in their number of columns.
    const bool scaled = !layout.scaled_column.empty() && !s.scaled.empty();
    text += "bin";
    text += sep + layout.frequency_column;
    for (const std::string& name : names) text += sep + name;
    // The std::string around "magnitude" is needed: a char plus a literal would be pointer
    // arithmetic, not concatenation.
    text += sep + std::string("magnitude") + sep + "power_dB";
    if (scaled) text += sep + layout.scaled_column;
    if (peaks) text += sep + ("peak_" + layout.frequency_column) + sep + layout.period_column;
    text += '\n';
}

// Row r of the table.
template <class T>
void append_row(std::string& text, const spectrum<T>& s, const std::vector<frontend::spectral_peak>* peaks,
                const table_layout& layout, std::size_t r)
{
    const char sep = layout.csv ? ',' : '\t';
    const bool scaled = !layout.scaled_column.empty() && !s.scaled.empty();
    // With peaks, r counts peaks and k is the row of the spectrum: if the first peak has bin 7,
    // row 0 prints the values at index 7. Each bin must therefore be a valid index into the
    // spectrum's vectors.
    const std::size_t k = peaks ? (*peaks)[r].bin : r;
    text += std::to_string(k);
    append_element(text, s.frequency[k], sep);
    append_element(text, s.re[k], sep);
    append_element(text, s.im[k], sep);
    append_element(text, s.magnitude[k], sep);
    append_element(text, s.power_db[k], sep);
    if (scaled) append_element(text, s.scaled[k], sep);
    if (peaks) {
        append_element(text, (*peaks)[r].frequency, sep);
        append_element(text, (*peaks)[r].period, sep);
    }
    text += '\n';
}

}  // namespace

template <class T>
std::string format_table(const spectrum<T>& s, const std::vector<frontend::spectral_peak>* peaks,
                         const table_layout& layout)
{
    std::string text;
    append_header(text, s, peaks != nullptr, layout);
    const std::size_t count = peaks ? peaks->size() : s.re.size();
    // The bytes per row are an estimate, larger for complex elements with their two extra columns;
    // a longer table merely makes the string grow.
    text.reserve(text.size() + count * (is_complex_v<T> ? 150 : 90));
    for (std::size_t r = 0; r < count; ++r) append_row(text, s, peaks, layout, r);
    return text;
}

// The size is checked only after a whole row, so no piece ends inside a line. The header travels
// in the first piece. The string passed to write is reused for the next piece, so write must not
// keep a reference to it.
template <class T>
void write_table(const spectrum<T>& s, const std::vector<frontend::spectral_peak>* peaks,
                 const table_layout& layout, const std::function<void(const std::string&)>& write,
                 std::size_t piece_bytes)
{
    std::string text;
    // A piece goes out once it reaches piece_bytes and may exceed it by part of a row; the spare
    // 512 bytes leave room for that.
    text.reserve(piece_bytes + 512);
    append_header(text, s, peaks != nullptr, layout);
    const std::size_t count = peaks ? peaks->size() : s.re.size();
    for (std::size_t r = 0; r < count; ++r) {
        append_row(text, s, peaks, layout, r);
        if (text.size() >= piece_bytes) {
            write(text);
            text.clear();
        }
    }
    // Also covers a table without rows, whose header alone is still written.
    if (!text.empty()) write(text);
}

// The templates are defined in this source file, so other files can link only against the
// instantiations made here; a new element type needs its own line below.
#define VESK4_CLI_TABLE(T)                                                                         \
    template void measure<T>(spectrum<T>&);                                                        \
    template std::vector<frontend::spectral_peak> table_peaks<T>(const spectrum<T>&, std::size_t); \
    template std::string format_table<T>(const spectrum<T>&,                                       \
                                         const std::vector<frontend::spectral_peak>*,              \
                                         const table_layout&);                                     \
    template void write_table<T>(const spectrum<T>&, const std::vector<frontend::spectral_peak>*,  \
                                 const table_layout&,                                              \
                                 const std::function<void(const std::string&)>&, std::size_t);
VESK4_CLI_TABLE(double)
VESK4_CLI_TABLE(long double)
VESK4_CLI_TABLE(duon4::duon<double>)
VESK4_CLI_TABLE(duon4::duon<long double>)
#undef VESK4_CLI_TABLE

}  // namespace cli
}  // namespace vesk4
