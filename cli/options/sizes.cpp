// Sizes of memory on the command line: a positive number and a unit, K M G T
// and KiB MiB GiB TiB in powers of 1024, KB MB GB TB in powers of 1000, B or
// nothing for bytes (units in any case, blanks between allowed).
#include <cctype>
#include <cmath>
#include <string>

#include "cli/text/numbers.hpp"
#include "cli/options/option_texts.hpp"

namespace vesk4 {
namespace cli {

namespace {

// The factor of a unit (lower case), 0 when it is none.
double unit_factor(const std::string& unit)
{
    if (unit.empty() || unit == "b") return 1.0;
    const std::string prefixes = "kmgt";
    const auto power = prefixes.find(unit[0]);
    if (power == std::string::npos) return 0.0;
    const int p = static_cast<int>(power) + 1;
    const std::string rest = unit.substr(1);
    if (rest.empty() || rest == "ib") return std::ldexp(1.0, 10 * p);
    if (rest == "b") return std::pow(1000.0, p);
    return 0.0;
}

}  // namespace

std::uint64_t parse_size(const std::string& option, const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string unit = text.substr(end);
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string number = trimmed(text.substr(0, end));
    double value = 0.0;
    const double factor = unit_factor(unit);
    const bool read = factor > 0.0 && parse_number(number, value) == parsed::ok;
    const double bytes = std::floor(value * factor);
    // 2^64 and above do not fit; below one byte is no size.
    if (!read || !(bytes >= 1.0) || bytes >= 18446744073709551616.0)
        throw usage_error(option + " must be a positive size such as 512M, 4GiB or 2GB, got " +
                          (text.empty() ? std::string("nothing") : "\"" + text + "\""));
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace cli
}  // namespace vesk4
