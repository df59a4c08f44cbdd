// Formatting of the spectrum table.
#include "cli/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "cli/numbers.hpp"

namespace vesk4 {
namespace cli {

namespace {

// For a duon argument both templates match and the second, more specialized one is chosen, so
// measure gets the modulus in the part type whichever element type it handles.
template <class R> R part_abs(R x) { return std::fabs(x); }
template <class R> R part_abs(const duon4::duon<R>& x) { return duon4::fabs(x); }

// The separator goes before the number, so a row must already hold its bin index; the duon
// overload below calls this one twice and yields two columns.
template <class R>
void append_element(std::string& line, R x, char sep)
{
    line += sep;
    append_number(line, x);
}

template <class R>
void append_element(std::string& line, const duon4::duon<R>& x, char sep)
{
    append_element(line, x.re, sep);
    append_element(line, x.im, sep);
}

}  // namespace

// Takes two passes, because power_db needs the largest magnitude of the whole spectrum. For
// complex elements the moduli of re and im are combined, so moduli 3 and 4 give magnitude 5.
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
        // A NaN magnitude fails this comparison and so never becomes the reference.
        if (s.magnitude[k] > largest) largest = s.magnitude[k];
    }
    // The largest bin gets 0 dB, one a tenth as large -20 dB, and a zero bin minus infinity. If
    // largest stayed 0, the division is avoided and every bin gets minus infinity.
    for (std::size_t k = 0; k < n; ++k)
        s.power_db[k] = largest > 0 ? 20.0 * std::log10(static_cast<double>(s.magnitude[k] / largest))
                                    : -std::numeric_limits<double>::infinity();
}

template <class T>
std::vector<std::size_t> strongest(const spectrum<T>& s, std::size_t k)
{
    std::vector<std::size_t> order(s.magnitude.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // partial_sort needs its middle iterator inside the range, so k may not exceed the number of
    // bins.
    k = std::min(k, order.size());
    // NaN magnitudes sort last.
    auto stronger = [&](std::size_t a, std::size_t b) {
        const auto ma = s.magnitude[a], mb = s.magnitude[b];
        // NaN is handled before the ordinary comparison because it compares false with everything,
        // which would break the strict ordering the sort requires. Magnitudes {2, NaN, 5, 2} with
        // k = 3 give positions 2, 0, 3.
        if (std::isnan(mb)) return !std::isnan(ma) || a < b;
        if (std::isnan(ma)) return false;
        return ma > mb || (ma == mb && a < b);
    };
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k), order.end(), stronger);
    order.resize(k);
    return order;
}

template <class T>
std::string format_table(const spectrum<T>& s, const std::vector<std::size_t>& rows,
                         const table_layout& layout)
{
    const char sep = layout.csv ? ',' : '\t';
    std::string text;
    if (!layout.csv)
        for (const std::string& comment : layout.comments) text += "# " + comment + "\n";
    // These names must stay in the order in which append_element writes the parts, real before
    // imaginary.
    const std::vector<std::string> names =
        is_complex_v<T> ? std::vector<std::string>{"re_real", "re_imag", "im_real", "im_imag"}
                        : std::vector<std::string>{"re", "im"};
    text += "bin";
    text += sep;
    text += layout.hertz ? "frequency_Hz" : "frequency_cycles_per_sample";
    for (const std::string& name : names) text += sep + name;
    text += sep;
    text += "magnitude";
    text += sep;
    text += "power_dB\n";
    // An empty rows selects the whole spectrum in its own order. Otherwise rows appear in the
    // order listed, and the bin column shows the position in the spectrum, not the row number.
    const std::size_t count = rows.empty() ? s.re.size() : rows.size();
    text.reserve(text.size() + count * (is_complex_v<T> ? 150 : 90));
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t k = rows.empty() ? r : rows[r];
        text += std::to_string(k);
        append_element(text, s.frequency[k], sep);
        append_element(text, s.re[k], sep);
        append_element(text, s.im[k], sep);
        append_element(text, s.magnitude[k], sep);
        append_element(text, s.power_db[k], sep);
        text += '\n';
    }
    return text;
}

// The templates are defined in this source file, so other files can link only against the element
// types instantiated here.
#define VESK4_CLI_TABLE(T)                                                                  \
    template void measure<T>(spectrum<T>&);                                                 \
    template std::vector<std::size_t> strongest<T>(const spectrum<T>&, std::size_t);        \
    template std::string format_table<T>(const spectrum<T>&, const std::vector<std::size_t>&, \
                                         const table_layout&);
VESK4_CLI_TABLE(double)
VESK4_CLI_TABLE(long double)
VESK4_CLI_TABLE(duon4::duon<double>)
VESK4_CLI_TABLE(duon4::duon<long double>)
#undef VESK4_CLI_TABLE

}  // namespace cli
}  // namespace vesk4
