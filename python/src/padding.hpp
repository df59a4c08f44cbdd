// An x87 long double holds its value in the first 10 of its 16 bytes; the
// library leaves the other six as the memory held them.  Zeroing them makes
// equal results equal byte for byte (tobytes(), pickles) and keeps stray heap
// bytes from leaving the process with a result.
#ifndef VESK4_PYTHON_PADDING_HPP
#define VESK4_PYTHON_PADDING_HPP

#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#include "duon/duon.hpp"

namespace vesk4 {
namespace python {

template <class T>
struct extended_parts : std::integral_constant<std::size_t, 0> {};
template <>
struct extended_parts<long double> : std::integral_constant<std::size_t, 1> {};
template <>
struct extended_parts<duon4::duon<long double>> : std::integral_constant<std::size_t, 2> {};

// Zeroes the padding bytes of `count` elements at `data` (none for double parts).
template <class T>
void zero_padding(T* data, std::size_t count)
{
    constexpr std::size_t parts = extended_parts<T>::value;
    if constexpr (parts > 0) {
        static_assert(sizeof(long double) == 16 && std::numeric_limits<long double>::digits == 64,
                      "x87 extended precision in 16 bytes");
        constexpr std::size_t value_bytes = 10;
        if (!data) return;
        unsigned char* const bytes = reinterpret_cast<unsigned char*>(data);
        for (std::size_t i = 0; i < count * parts; ++i)
            std::memset(bytes + 16 * i + value_bytes, 0, 16 - value_bytes);
    } else {
        (void)data;
        (void)count;
    }
}

}  // namespace python
}  // namespace vesk4

#endif
