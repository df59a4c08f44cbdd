// Decoding of a fuzz input into the values a caller could pass: integers,
// doubles (with the awkward ones well represented), sample components and
// mode texts.  A read past the end of the input yields zero bytes, so every
// input decodes to something.
#ifndef VESK4_FUZZ_INPUT_BYTES_HPP
#define VESK4_FUZZ_INPUT_BYTES_HPP

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace vesk4_fuzz {

class input_bytes {
public:
    input_bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    std::uint16_t u16()
    {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }

    // Eight bytes taken as the bit pattern of a double.
    double raw_double()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // The bytes not read yet.
    const std::uint8_t* rest() const { return data_ + (pos_ < size_ ? pos_ : size_); }
    std::size_t rest_size() const { return pos_ < size_ ? size_ - pos_ : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A parameter value from one selector byte: awkward values, the boundaries of
// the smoothing ratio, short grids for frequencies and segment scales, or (for
// the top selectors) eight bytes of any bit pattern.
inline double parameter(input_bytes& in)
{
    static const double special[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.0, 3.0,
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
        1e-300, 1e300, -1e300, 1e-15, 1.472, 4.684, 1.4719, 4.6841,
        0.004, 800.0, 0.12, 0.54, 1e9, 2147483647.0, 2147483648.0, -2147483649.0};
    const std::uint8_t s = in.byte();
    if (s < 32) return special[s];
    if (s < 128) return (s - 80) * 0.0625;  // -3 ... 2.9375, frequencies
    if (s < 224) return (s - 127) * 2.25;   // 2.25 ... 216, segment scales and widths
    return in.raw_double();
}

// One sample component from one byte: non-finite, subnormal, huge and tiny
// values (some only representable in extended precision), or a small number.
inline long double component(std::uint8_t b)
{
    static const long double special[] = {
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        DBL_MAX, -DBL_MAX, DBL_MIN,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        1e300L, -1e154L, 1e-300L, -0.0L,
        LDBL_MAX, std::numeric_limits<long double>::denorm_min(), 1e4000L, -1e-4000L};
    if (b < 16) return special[b];
    return (b - 136) / 8.0L;
}

// A mode or tag text from a count byte and that many tokens: the eleven tags,
// "raw", a blank, or one arbitrary byte.
inline std::string mode_text(input_bytes& in, int max_tokens)
{
    static const char* const words[] = {"F0", "F1", "F2", "F4", "F8", "F16",
                                        "GX", "FC", "FX", "FE", "FW", "raw", " "};
    const int count = in.byte() % (max_tokens + 1);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t t = in.byte() % 16;
        if (t < 13)
            text += words[t];
        else
            text += static_cast<char>(in.byte());
    }
    return text;
}

// An int that a caller could store in nfft: lengths around the stencil limits
// and the powers of two, the int extremes, or any 16-bit value.
inline int length_value(input_bytes& in, int current)
{
    static const int special[] = {-1, 0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 1 << 16,
                                  std::numeric_limits<int>::max(),
                                  std::numeric_limits<int>::min()};
    const std::uint8_t s = in.byte();
    if (s < 15) return special[s];
    if (s < 32) return current / 2;
    if (s < 48) return current >= 0 && current < (1 << 29) ? current * 2 : current;
    if (s < 64) return current < std::numeric_limits<int>::max() ? current + 1 : current;
    return in.u16();
}

}  // namespace vesk4_fuzz

#endif
