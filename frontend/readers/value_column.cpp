// The default column of values (value_column.hpp).
#include "frontend/readers/value_column.hpp"

#include <cmath>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"
#include "frontend/text/trim.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Whether the column holds numbers in the rows (NaN and infinities count:
// the read refuses them), with those numbers.
bool numbers_of(const std::vector<std::vector<std::string>>& rows, std::size_t c, std::vector<double>& out)
{
    out.clear();
    for (const auto& row : rows) {
        double v = 0;
        if (c >= row.size() || parse_number(trim(row[c]), v) == parsed::not_a_number) return false;
        out.push_back(v);
    }
    return !out.empty();
}

// Whether the values count along the rows: three or more in even, positive steps.
bool counts_rows(const std::vector<double>& v)
{
    if (v.size() < 3) return false;
    for (double x : v)
        if (!std::isfinite(x)) return false;
    const double step = v[1] - v[0];
    if (!(step > 0)) return false;
    for (std::size_t i = 2; i < v.size(); ++i)
        if (std::fabs((v[i] - v[i - 1]) - step) > 1e-6 * std::fabs(step)) return false;
    return true;
}

std::string named(const std::vector<std::string>& header, std::size_t c)
{
    std::string text = "column " + std::to_string(c + 1);
    if (c < header.size()) text += " (" + (header[c].empty() ? std::string("unnamed") : printable(header[c])) + ")";
    return text;
}

}  // namespace

value_column choose_value_column(const std::vector<std::string>& header,
                                 const std::vector<std::vector<std::string>>& rows, std::size_t time,
                                 const std::string& re_option)
{
    const std::size_t columns = rows.empty() ? header.size() : rows.front().size();
    value_column chosen;
    if (columns <= 1) return chosen;
    // Too few rows to tell what counts them: the second column, as files of
    // a time and a value lay them out.
    if (rows.size() < 3) {
        chosen.index = time == 1 ? 0 : 1;
        return chosen;
    }
    std::string passed;
    std::size_t candidates = 0, first = none;
    std::vector<double> v;
    for (std::size_t c = 0; c < columns; ++c) {
        const bool numeric = numbers_of(rows, c, v);
        const bool unnamed_index = c < header.size() && header[c].empty();
        if (c == time) {
            passed += (passed.empty() ? "" : ", ") + named(header, c) + " is the time column";
        } else if (numeric && (unnamed_index || counts_rows(v))) {
            passed += (passed.empty() ? "" : ", ") + named(header, c) + " counts the rows";
        } else if (numeric) {
            ++candidates;
            if (first == none) first = c;
        }
    }
    // Nothing else to read: the second column, as files of a time and a value lay them out.
    if (first == none) {
        chosen.index = time == 1 ? 0 : 1;
        return chosen;
    }
    chosen.index = first;
    // Plain: the one column of values beside a time or an index.
    if (candidates == 1 && columns == 2) return chosen;
    if (candidates == 1 && passed.empty()) return chosen;
    chosen.note = "the values are read from " + named(header, first) + (passed.empty() ? "" : "; " + passed) +
                  (candidates > 1 ? "; " + std::to_string(candidates - 1) + " more numeric column" +
                                        (candidates > 2 ? "s" : "") + " after it"
                                  : "") +
                  "; give " + re_option + " to read another";
    return chosen;
}

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
