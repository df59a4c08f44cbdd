// Exact conversions between numbers and text: a field is read with
// std::from_chars (correctly rounded, never through float) and a value is
// written in the shortest form that reads back to the same bits.
#ifndef VESK4_FRONTEND_NUMBERS_HPP
#define VESK4_FRONTEND_NUMBERS_HPP

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk4 {
namespace frontend {

/// How a field read as a number: a value, not a number, or beyond the type's range.
enum class parsed { ok, not_a_number, out_of_range };

/// Reads the whole of text as one number ("+" allowed in front, "inf" and
/// "nan" too); blanks around it are the caller's to remove.
template <class R>
parsed parse_number(std::string_view text, R& value)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return parsed::not_a_number;
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (r.ptr != end) return parsed::not_a_number;
    if (r.ec == std::errc::result_out_of_range) return parsed::out_of_range;
    return r.ec == std::errc() ? parsed::ok : parsed::not_a_number;
}

/// Appends the shortest round-trip text of value: 17 significant digits at
/// most for double, 21 for the 64-bit significand of long double.
template <class R>
void append_number(std::string& line, R value)
{
    char text[48];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    line.append(text, r.ptr);
}

/// The shortest round-trip text of value.
template <class R>
std::string number_text(R value)
{
    std::string text;
    append_number(text, value);
    return text;
}

/// value as an output stream shows it by default (six significant digits:
/// "1.472"), for messages and help texts.
inline std::string short_number_text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace frontend
}  // namespace vesk4

#endif
