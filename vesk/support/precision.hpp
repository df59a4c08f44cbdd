// Precision rules of the four element types, in one place.
//
//   wide_t<T>      the extended partner in which sums and twiddle products are
//                  formed (long double, or duon<long double>)
//   magnitude(x)   |x| as a double: energies, bin magnitudes, raw power sums
//   modulus(x)     |x| as a long double, at the element's own precision: the
//                  renormalisation power sum and the reference-bin phasor
//   narrow<T>(w)   round a wide value back to the element type, part by part
//   pair_power     an ordered double sum of |a|^2 and then |b|^2 over pairs:
//                  block energies and raw power sums
#ifndef VESK4_SUPPORT_PRECISION_HPP
#define VESK4_SUPPORT_PRECISION_HPP

#include <cmath>

#include "duon/duon.hpp"

namespace vesk4 {
namespace detail {

template <class T>
struct precision;

template <>
struct precision<double> {
    using wide = long double;
    static double magnitude(double x) { return std::fabs(x); }
    static long double modulus(double x) { return std::fabs(x); }
};

// Extended samples are rounded to double before any magnitude is taken.
template <>
struct precision<long double> {
    using wide = long double;
    static double magnitude(long double x) { return std::fabs(static_cast<double>(x)); }
    static long double modulus(long double x) { return std::fabs(static_cast<double>(x)); }
};

template <>
struct precision<duon4::duon<double>> {
    using wide = duon4::duon<long double>;
    static double magnitude(const duon4::duon<double>& z) { return duon4::fabs(z); }
    static long double modulus(const duon4::duon<double>& z) { return duon4::fabs(z); }
};

// The modulus keeps its extended precision; the double magnitude is rounded.
template <>
struct precision<duon4::duon<long double>> {
    using wide = duon4::duon<long double>;
    static double magnitude(const duon4::duon<long double>& z)
    {
        return static_cast<double>(duon4::fabs(z));
    }
    static long double modulus(const duon4::duon<long double>& z) { return duon4::fabs(z); }
};

template <class T>
using wide_t = typename precision<T>::wide;

template <class T>
inline double magnitude(const T& x) { return precision<T>::magnitude(x); }

template <class T>
inline long double modulus(const T& x) { return precision<T>::modulus(x); }

template <class T, class W>
inline T narrow(const W& w) { return static_cast<T>(w); }

// (sum + |a|^2) + |b|^2, pair after pair, in double.
struct pair_power {
    double sum = 0.0;
    template <class T>
    void add(const T& a, const T& b)
    {
        const double x = magnitude(a);
        sum = sum + x * x;
        const double y = magnitude(b);
        sum = sum + y * y;
    }
};

}  // namespace detail
}  // namespace vesk4

#endif
