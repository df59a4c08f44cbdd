// Shared test helpers: element access for all four element types, a slow
// direct DFT in long double, and bit-exact comparison of stored values.
#ifndef VESK4_TESTS_REFERENCE_HPP
#define VESK4_TESTS_REFERENCE_HPP

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "duon/duon.hpp"

namespace testref {

using cd = duon4::duon<double>;
using cld = duon4::duon<long double>;

// Build an element of T from up to two real components (the second is ignored
// for real T).
template <class T> T make(long double a, long double b = 0);
template <> inline double make<double>(long double a, long double) { return static_cast<double>(a); }
template <> inline long double make<long double>(long double a, long double) { return a; }
template <> inline cd make<cd>(long double a, long double b) { return cd(static_cast<double>(a), static_cast<double>(b)); }
template <> inline cld make<cld>(long double a, long double b) { return cld(a, b); }

// Element types with two components, and those stored at long double precision.
template <class T>
constexpr bool is_complex = std::is_same<T, cd>::value || std::is_same<T, cld>::value;
template <class T>
constexpr bool is_extended = std::is_same<T, long double>::value || std::is_same<T, cld>::value;

// First (real) component of an element, and second (zero for real T).
inline long double first(double x) { return x; }
inline long double first(long double x) { return x; }
inline long double first(const cd& z) { return z.re; }
inline long double first(const cld& z) { return z.re; }
inline long double second(double) { return 0; }
inline long double second(long double) { return 0; }
inline long double second(const cd& z) { return z.im; }
inline long double second(const cld& z) { return z.im; }

// Direct forward DFT in long double of one real component sequence pair
// (xr + i xi), result in centred order: position k holds frequency k - N/2.
inline void direct_dft_centred(const std::vector<long double>& xr, const std::vector<long double>& xi,
                               std::vector<long double>& yr, std::vector<long double>& yi)
{
    const std::size_t n = xr.size();
    yr.assign(n, 0);
    yi.assign(n, 0);
    const long double two_pi = 6.283185307179586476925286766559L;
    for (std::size_t k = 0; k < n; ++k) {
        const long long f = static_cast<long long>(k) - static_cast<long long>(n / 2);
        long double sr = 0, si = 0;
        for (std::size_t m = 0; m < n; ++m) {
            // reduce m*f modulo n exactly before taking the angle
            long long r = (static_cast<long long>(m) * f) % static_cast<long long>(n);
            if (r < 0) r += static_cast<long long>(n);
            const long double th = two_pi * static_cast<long double>(r) / static_cast<long double>(n);
            const long double c = cosl(th), s = sinl(th);
            sr += c * xr[m] + s * xi[m];
            si += c * xi[m] - s * xr[m];
        }
        yr[k] = sr;
        yi[k] = si;
    }
}

// Bit pattern of a stored value: 8 bytes of a double, the 10 significant bytes
// of a long double.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }
inline bool same_bits(const cd& a, const cd& b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }
inline bool same_bits(const cld& a, const cld& b) { return same_bits(a.re, b.re) && same_bits(a.im, b.im); }

// FNV-1a over the significant bytes of each value.
struct bit_hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) { h ^= c[i]; h *= 1099511628211ull; }
    }
    void add(double x) { bytes(&x, 8); }
    void add(long double x) { bytes(&x, 10); }
    void add(const cd& z) { add(z.re); add(z.im); }
    void add(const cld& z) { add(z.re); add(z.im); }
};

}  // namespace testref

#endif
