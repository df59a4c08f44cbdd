// The library's four element types as both front ends name them: one table,
// the name users type ("long-double") and the identifier Python's functions
// and keys carry ("long_double"), with an element's bytes and whether it is
// complex.
#ifndef VESK4_FRONTEND_ELEMENTS_HPP
#define VESK4_FRONTEND_ELEMENTS_HPP

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "vesk/describe.hpp"

namespace vesk4 {
namespace frontend {

// The library's element types: real, extended, complex, complex_extended.
using element = vesk4::element_type;

struct element_names {
    element type;
    const char* name;        // as typed: --type, vesk4.read(element=...)
    const char* identifier;  // in Python's function names and dtype keys
    std::size_t bytes;       // of one element
    bool complex;
};

inline constexpr std::array<element_names, 4> element_table = {{
    {element::real, "double", "double", sizeof(double), false},
    {element::extended, "long-double", "long_double", sizeof(long double), false},
    {element::complex, "complex", "complex", 2 * sizeof(double), true},
    {element::complex_extended, "complex-long-double", "complex_long_double", 2 * sizeof(long double), true},
}};

inline const element_names& names_of(element type)
{
    for (const element_names& e : element_table)
        if (e.type == type) return e;
    return element_table[0];
}

// "double", "long-double", "complex", "complex-long-double"
inline const char* element_name(element type) { return names_of(type).name; }
// "double", "long_double", "complex", "complex_long_double"
inline const char* element_identifier(element type) { return names_of(type).identifier; }
// Bytes of one element of the type: 8, 16, 16 or 32.
inline std::size_t element_bytes(element type) { return names_of(type).bytes; }
inline bool is_complex(element type) { return names_of(type).complex; }

// The type of a name as typed, or of an identifier; none for another text.
inline std::optional<element> element_named(const std::string& text)
{
    for (const element_names& e : element_table)
        if (text == e.name) return e.type;
    return std::nullopt;
}
inline std::optional<element> element_of_identifier(const std::string& text)
{
    for (const element_names& e : element_table)
        if (text == e.identifier) return e.type;
    return std::nullopt;
}

// "double, long-double, complex or complex-long-double"
inline std::string element_names_text()
{
    std::string text;
    for (std::size_t i = 0; i < element_table.size(); ++i)
        text += (i == 0 ? "" : i + 1 == element_table.size() ? " or " : ", ") + std::string(element_table[i].name);
    return text;
}

}  // namespace frontend
}  // namespace vesk4

#endif
