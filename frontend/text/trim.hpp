// The one trim of the front ends: a field or an option value without the
// blanks and tabs around it.
#ifndef VESK4_FRONTEND_TRIM_HPP
#define VESK4_FRONTEND_TRIM_HPP

#include <string>
#include <string_view>

namespace vesk4 {
namespace frontend {

/// text without the blanks and tabs around it (empty when it holds nothing else).
inline std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

/// trim(text) as a string of its own.
inline std::string trimmed(std::string_view text) { return std::string(trim(text)); }

}  // namespace frontend
}  // namespace vesk4

#endif
