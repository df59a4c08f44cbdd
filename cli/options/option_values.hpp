// Option values that must be a whole number or one of a few words, refused
// in words that say what the option takes:
// "--peaks must be a positive whole number, got 0".
#ifndef VESK4_CLI_OPTION_VALUES_HPP
#define VESK4_CLI_OPTION_VALUES_HPP

#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

/// A whole number from low to high (blanks around it and a leading '+'
/// allowed), else usage_error "<option> must be <expected>, got <text>";
/// say_too_large adds " (too large)" to a number above high.
inline long long whole_number(const std::string& option, const std::string& text, long long low, long long high,
                              const std::string& expected, bool say_too_large = false)
{
    const auto first = text.find_first_not_of(" \t");
    const std::string number =
        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    const char* begin = number.data() + (number.size() > 1 && number[0] == '+' && number[1] != '-' ? 1 : 0);
    const char* end = number.data() + number.size();
    long long value = 0;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    const bool whole = !number.empty() && r.ptr == end;
    if (whole && r.ec == std::errc() && value >= low && value <= high) return value;
    const bool too_large = whole && (r.ec == std::errc::result_out_of_range ? number[0] != '-' : value > high);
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
