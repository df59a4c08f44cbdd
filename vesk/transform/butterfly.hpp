// The defined arithmetic of the transform, in one place: a twiddle entry, its
// split form, and the radix-2 butterfly.  Every form of the transform gives
// exactly these bits: the plain stages call butterfly(), the four lanes settle
// a lane they cannot prove with twiddle_product(), and the tests and the plain
// references use them as the definition.
//
//   o + i p = (cw + i sw) b   each part formed in the wide type (long double,
//                             or duon<long double>) and rounded once
//   b = a - o, a = a + o      and the same for the imaginary parts, in the
//                             element type
#ifndef VESK4_TRANSFORM_BUTTERFLY_HPP
#define VESK4_TRANSFORM_BUTTERFLY_HPP

#include <cmath>

#include "vesk/support/precision.hpp"

namespace vesk4 {
namespace detail {

// cos and sin of one table entry, in extended precision.
struct twiddle {
    long double c;
    long double s;
};

// Split form w = hi + lo of an extended value, both doubles: lo keeps the sign
// of hi when it is zero, so that joined(hi, lo) is w again, signed zeros
// included.  The four-lane stages read their tables in this form.
inline void split(long double w, double& hi, double& lo)
{
    hi = static_cast<double>(w);
    lo = static_cast<double>(w - static_cast<long double>(hi));
    if (lo == 0) lo = std::signbit(hi) ? -0.0 : 0.0;
}

inline long double joined(double hi, double lo)
{
    return static_cast<long double>(hi) + static_cast<long double>(lo);
}

// Twiddles of consecutive butterflies in split form: cos = ch + cl, sin = sh + sl.
struct split_twiddles {
    const double* ch;
    const double* cl;
    const double* sh;
    const double* sl;
};

// The twiddle product o + i p of b = (bre, bim).
template <class T>
struct twiddle_product {
    T o;
    T p;
};

template <class T>
inline twiddle_product<T> product(long double cw, long double sw, const T& bre, const T& bim)
{
    return {narrow<T>(cw * bre - sw * bim), narrow<T>(sw * bre + cw * bim)};
}

// One butterfly on (are, aim) and (bre, bim) with twiddle (cw, sw).  The
// inputs are read once into locals: the four entries are distinct, and no
// store may make the compiler read an input again (a long double load costs
// as much as several products).
template <class T>
inline void butterfly(T& are, T& aim, T& bre, T& bim, long double cw, long double sw)
{
    const T a_re = are, a_im = aim;
    const twiddle_product<T> t = product(cw, sw, bre, bim);
    bre = a_re - t.o;
    are = a_re + t.o;
    bim = a_im - t.p;
    aim = a_im + t.p;
}

}  // namespace detail
}  // namespace vesk4

#endif
