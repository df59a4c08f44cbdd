// Option values that must be a whole number or one of a few words, refused
// in words that say what the option takes:
// "--peaks must be a positive whole number, got 0".
#ifndef VESK4_CLI_OPTION_VALUES_HPP
#define VESK4_CLI_OPTION_VALUES_HPP

#include <limits>
#include <string>
#include <vector>

#include "cli/options/options.hpp"
#include "frontend/text/numbers.hpp"
#include "frontend/text/trim.hpp"

namespace vesk4 {
namespace cli {

/// A whole number from low to high (blanks around it and a leading '+'
/// allowed), else usage_error "<option> must be <expected>, got <text>";
/// say_too_large adds " (too large)" to a number above high.
inline long long whole_number(const std::string& option, const std::string& text, long long low, long long high,
                              const std::string& expected, bool say_too_large = false)
{
    const std::string number = frontend::trimmed(text);
    long long value = 0;
    const frontend::parsed read = frontend::parse_number(number, value);
    if (read == frontend::parsed::ok && value >= low && value <= high) return value;
    const bool too_large = read == frontend::parsed::out_of_range ? number[0] != '-'
                                                                  : read == frontend::parsed::ok && value > high;
    throw usage_error(option + " must be " + expected + ", got " + (text.empty() ? "nothing" : text) +
                      (too_large && say_too_large ? " (too large)" : ""));
}

/// A whole number from 1 to high: "<option> must be a positive whole number".
inline long long positive_whole_number(const std::string& option, const std::string& text,
                                       long long high = std::numeric_limits<long long>::max())
{
    return whole_number(option, text, 1, high, "a positive whole number", true);
}

/// One of the words, else "<option> must be a, b or c, got <text>".
inline std::string one_of(const std::string& option, const std::string& text, const std::vector<std::string>& words)
{
    for (const std::string& word : words)
        if (text == word) return word;
    std::string listed;
    for (std::size_t i = 0; i < words.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    throw usage_error(option + " must be " + listed + ", got " + (text.empty() ? "nothing" : text));
}

}  // namespace cli
}  // namespace vesk4

#endif
