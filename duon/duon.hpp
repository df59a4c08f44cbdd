/// \file
/// duon4::duon<R>: a complex value of two parts of R (double or long double).
///
/// The arithmetic is deliberately plain so that results are predictable to the
/// last bit: sums, differences and scalings go part by part, the product is the
/// schoolbook (ac - bd, ad + bc), and the modulus is std::hypot.  Mixed widths
/// promote to the wider part type; an int or double scalar is converted to the
/// part type first.  Every operator is inline so that callers run at full speed.
#ifndef DUON4_DUON_HPP
#define DUON4_DUON_HPP

#include <cmath>
#include <type_traits>

#include "duon/export.hpp"

/// The complex element layer of vesk4 (libduon4).
namespace duon4 {

/// A complex value re + i im of two parts of R (double or long double).
template <class R>
struct DUON4_EXPORT duon {
    static_assert(std::is_same<R, double>::value || std::is_same<R, long double>::value,
                  "duon<R> is defined for R = double and R = long double");
    R re;  ///< real part
    R im;  ///< imaginary part

    /// Zero.
    constexpr duon() noexcept : re(0), im(0) {}
    /// The real value `real`.
    constexpr duon(R real) noexcept : re(real), im(0) {}
    /// real + i imag.
    constexpr duon(R real, R imag) noexcept : re(real), im(imag) {}
    /// Any other arithmetic scalar (int, double for long double parts) becomes a real value.
    template <class S, class = typename std::enable_if<std::is_arithmetic<S>::value &&
                                                       !std::is_same<S, R>::value>::type>
    constexpr duon(S real) noexcept : re(static_cast<R>(real)), im(0) {}
    /// Conversion from the other part type; narrowing from extended parts is
    /// explicit, part by part.
    template <class Q, class = typename std::enable_if<!std::is_same<Q, R>::value>::type>
    explicit constexpr duon(const duon<Q>& z) noexcept
        : re(static_cast<R>(z.re)), im(static_cast<R>(z.im)) {}

    /// Adds w part by part.
    duon& operator+=(const duon& w) noexcept { re += w.re; im += w.im; return *this; }
    /// Multiplies both parts by the scalar s, converted to R.
    template <class S, class = typename std::enable_if<std::is_arithmetic<S>::value>::type>
    duon& operator*=(S s) noexcept
    {
        const R f = static_cast<R>(s);
        re *= f;
        im *= f;
        return *this;
    }
};

/// Part type of a mixed operation: the wider of the two.
template <class A, class B>
using wider_t = typename std::conditional<std::is_same<A, long double>::value ||
                                              std::is_same<B, long double>::value,
                                          long double, double>::type;

/// Part type that a scalar S meets when combined with parts of R.
template <class R, class S>
using scalar_part_t = typename std::conditional<std::is_same<S, long double>::value,
                                                long double, R>::type;

/// Enables an operator for arithmetic scalars S.
template <class S>
using if_scalar = typename std::enable_if<std::is_arithmetic<S>::value>::type;

/// Negation, part by part.
template <class R>
inline duon<R> operator-(const duon<R>& z) noexcept { return duon<R>(-z.re, -z.im); }

/// Sum, part by part, in the wider part type.
template <class A, class B>
inline duon<wider_t<A, B>> operator+(const duon<A>& z, const duon<B>& w) noexcept
{
    using W = wider_t<A, B>;
    return duon<W>(static_cast<W>(z.re) + static_cast<W>(w.re),
                   static_cast<W>(z.im) + static_cast<W>(w.im));
}

/// Difference, part by part, in the wider part type.
template <class A, class B>
inline duon<wider_t<A, B>> operator-(const duon<A>& z, const duon<B>& w) noexcept
{
    using W = wider_t<A, B>;
    return duon<W>(static_cast<W>(z.re) - static_cast<W>(w.re),
                   static_cast<W>(z.im) - static_cast<W>(w.im));
}

/// Product (ac - bd, ad + bc) in the wider part type.
template <class A, class B>
inline duon<wider_t<A, B>> operator*(const duon<A>& z, const duon<B>& w) noexcept
{
    using W = wider_t<A, B>;
    const W a = z.re, b = z.im, c = w.re, d = w.im;
    return duon<W>(a * c - b * d, a * d + b * c);
}

/// Both parts times the scalar s.
template <class R, class S, class = if_scalar<S>>
inline duon<scalar_part_t<R, S>> operator*(const duon<R>& z, S s) noexcept
{
    using W = scalar_part_t<R, S>;
    const W f = static_cast<W>(s);
    return duon<W>(static_cast<W>(z.re) * f, static_cast<W>(z.im) * f);
}

/// The scalar s times both parts.
template <class R, class S, class = if_scalar<S>>
inline duon<scalar_part_t<R, S>> operator*(S s, const duon<R>& z) noexcept
{
    using W = scalar_part_t<R, S>;
    const W f = static_cast<W>(s);
    return duon<W>(f * static_cast<W>(z.re), f * static_cast<W>(z.im));
}

/// Both parts divided by the scalar s.
template <class R, class S, class = if_scalar<S>>
inline duon<scalar_part_t<R, S>> operator/(const duon<R>& z, S s) noexcept
{
    using W = scalar_part_t<R, S>;
    const W f = static_cast<W>(s);
    return duon<W>(static_cast<W>(z.re) / f, static_cast<W>(z.im) / f);
}

/// s / (a, b) = (s a / d, -(s b) / d) with d = a a + b b.
template <class R, class S, class = if_scalar<S>>
inline duon<scalar_part_t<R, S>> operator/(S s, const duon<R>& z) noexcept
{
    using W = scalar_part_t<R, S>;
    const W f = static_cast<W>(s);
    const W a = z.re, b = z.im;
    const W d = a * a + b * b;
    return duon<W>((f * a) / d, -(f * b) / d);
}

/// Both parts equal.
template <class A, class B>
inline bool operator==(const duon<A>& z, const duon<B>& w) noexcept
{
    return z.re == w.re && z.im == w.im;
}

/// Some part differs.
template <class A, class B>
inline bool operator!=(const duon<A>& z, const duon<B>& w) noexcept
{
    return !(z == w);
}

/// Modulus in the part type (std::hypot of the parts).
template <class R>
inline R fabs(const duon<R>& z) noexcept { return std::hypot(z.re, z.im); }

// Constants of the complex layer.  They live in libvesk4, not in libduon4
// (vesk/support/duon_constants.cpp): the analyzer is their one user (PI turns
// the segment spectra), and libvesk4 computes the last four from lim when it
// is loaded.  A program that reads them links libvesk4.
DUON4_EXPORT extern const long double PI;   ///< the double nearest to 3.14159265359, widened (defined in libvesk4)
DUON4_EXPORT extern const long double lim;  ///< the double nearest to 1e-160, widened (defined in libvesk4)
DUON4_EXPORT extern const long double lm2;  ///< sqrt(lim), computed when libvesk4 loads
DUON4_EXPORT extern const long double LIM;  ///< 1 / lim, computed when libvesk4 loads
DUON4_EXPORT extern const long double LD2;  ///< sqrt(LIM), computed when libvesk4 loads
DUON4_EXPORT extern const long double AD2;  ///< log(LD2), computed when libvesk4 loads

extern template struct duon<double>;
extern template struct duon<long double>;

}  // namespace duon4

#endif
