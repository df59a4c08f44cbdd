// numpy's .npy format: the header (type, shape, where the data starts) and
// the conversion of one stored value to the part type, as numpy's astype does.
#ifndef VESK4_FRONTEND_READERS_NPY_HEADER_HPP
#define VESK4_FRONTEND_READERS_NPY_HEADER_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace vesk4 {
namespace frontend {
namespace readers {

// Where numpy's type text ('<f8', '|u1', '>c16') says a value lies.
struct number_type {
    char kind = 0;   // 'b', 'i', 'u', 'f', 'c'
    int size = 0;    // bytes of a value (both parts for 'c')
    bool swap = false;
};

inline bool supported(const number_type& t)
{
    switch (t.kind) {
    case 'b': return t.size == 1;
    case 'i': case 'u': return t.size == 1 || t.size == 2 || t.size == 4 || t.size == 8;
    case 'f': return t.size == 2 || t.size == 4 || t.size == 8 || t.size == 16;
    case 'c': return t.size == 8 || t.size == 16 || t.size == 32;
    }
    return false;
}

inline double half_value(std::uint16_t h)
{
    const int exponent = (h >> 10) & 31, fraction = h & 1023;
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (exponent == 31) return fraction ? std::nan("") : sign * INFINITY;
    if (exponent == 0) return sign * std::ldexp(fraction, -24);
    return sign * std::ldexp(fraction + 1024, exponent - 25);
}

// One real value of `size` bytes at p, as numpy's astype gives it in R.
template <class R>
R real_value(const unsigned char* p, char kind, int size, bool swap)
{
    unsigned char b[16] = {};
    std::memcpy(b, p, static_cast<std::size_t>(size));
    if (swap) std::reverse(b, b + size);
    auto get = [&](auto v) { std::memcpy(&v, b, sizeof v); return v; };
    switch (kind) {
    case 'b': return b[0] ? R(1) : R(0);
    case 'i':
        return size == 1 ? R(get(std::int8_t())) : size == 2 ? R(get(std::int16_t()))
             : size == 4 ? R(get(std::int32_t())) : static_cast<R>(get(std::int64_t()));
    case 'u':
        return size == 1 ? R(get(std::uint8_t())) : size == 2 ? R(get(std::uint16_t()))
             : size == 4 ? R(get(std::uint32_t())) : static_cast<R>(get(std::uint64_t()));
    default:
        if (size == 2) return static_cast<R>(half_value(get(std::uint16_t())));
        if (size == 4) return static_cast<R>(get(float()));
        if (size == 8) return static_cast<R>(get(double()));
        long double x = 0;  // x87 extended: ten significant bytes of sixteen
        std::memcpy(&x, b, 10);
        return static_cast<R>(x);
    }
}

// Reads exactly n bytes (fewer only at the end).
using read_fn = std::function<std::size_t(void*, std::size_t)>;

struct header {
    number_type type;
    long long length = 0;
    std::uint64_t data_offset = 0;
};

// The .npy header: magic, version, length, then a Python dict literal; a
// one-dimensional array of numbers, else input_error naming label.
header read_header(const read_fn& read, const std::string& label);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
