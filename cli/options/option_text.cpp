// The pieces of option values that several groups of options read: lists,
// finite numbers, columns, paths, and quantities with their units.
#include "cli/options/option_texts.hpp"

#include <cctype>
#include <cmath>

#include "cli/text/numbers.hpp"

namespace vesk4 {
namespace cli {

// The result has one piece more than the text has commas and is never empty: "" gives one empty
// piece, "2,,3" gives "2", "" and "3". Callers must refuse empty pieces themselves.
std::vector<std::string> split_commas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // start moves just past each comma found. After a trailing comma it equals the text's length,
    // where find returns npos and substr gives an empty last piece.
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(trimmed(text.substr(start, comma - start)));
    parts.push_back(trimmed(text.substr(start)));
    return parts;
}

double parse_finite(const std::string& option, const std::string& text)
{
    double value = 0.0;
    // The number is trimmed for parsing, but the message quotes the text as it was passed in.
    if (parse_number(trimmed(text), value) != parsed::ok || !std::isfinite(value))
        throw usage_error(option + ": \"" + text + "\" is not a finite number");
    return value;
}

std::vector<column_ref> column_list(const std::string& option, const std::string& text,
                                    bool complex)
{
    std::vector<column_ref> refs;
    for (const std::string& part : split_commas(text)) {
        if (part.empty()) throw usage_error(option + ": empty column in \"" + text + "\"");
        refs.push_back({part});
    }
    // Only the upper limit needs a test, as split_commas returns at least one piece and empty ones
    // were refused above.
    const std::size_t most = complex ? 2 : 1;
    if (refs.size() > most)
        throw usage_error(option + " \"" + text + "\": " +
                          (complex ? "at most two columns (real part, imaginary part)"
                                   : "one column for a real element type (two need --type "
                                     "complex or complex-long-double)"));
    return refs;
}

bool is_directory_path(const std::string& path) { return !path.empty() && path.back() == '/'; }

std::string extension_of(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "out.d/table" has no extension, while
    // "out.d/table.TSV" gives "tsv".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // For "/a.png" the part before the slash is empty, which would read as no folder, so the root
    // is returned as "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Keeps the number and its unit apart without converting, as that needs the sample interval: "2e-3
// s" gives 0.002 in seconds, "50" gives 50 with unit none. Callers decide which units they accept.
quantity parse_quantity(const std::string& option, const std::string& text)
{
    quantity q;
    q.text = text;
    std::string number = trimmed(text);
    auto strip = [&](const std::string& suffix) {
        // The strict comparison keeps a bare "s" or "Hz" whole, so parse_finite then refuses it as
        // a number instead of getting an empty text.
        if (number.size() > suffix.size() &&
            number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0) {
            number = trimmed(number.substr(0, number.size() - suffix.size()));
            return true;
        }
        return false;
    };
    if (strip("Hz"))
        q.in = quantity::hertz;
    else if (strip("s"))
        q.in = quantity::seconds;
    q.value = parse_finite(option, number);
    return q;
}

}  // namespace cli
}  // namespace vesk4
