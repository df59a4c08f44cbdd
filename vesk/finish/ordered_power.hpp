// The ordered power sum of pairs of doubles, evaluated exactly in lanes where
// that gives the sum's own bits:
//
//   sum = (sum + a_i * a_i) + b_i * b_i     for i = 0 .. count-1, in order
//
// While the running sum S stays in one binade [2^e, 2^(e+1)) every double
// there is a multiple of u = 2^(e-52), so a term t >= 0 that is not a tie
// (t / u not an odd multiple of 1/2) gives RN(S + t) = S + RNint(t / u) u,
// whatever S is.  A block of terms then adds u times the sum of the integers
// RNint(t / u), which lanes may sum in any order (exact integers below 2^53),
// as long as the block's end stays below 2^(e+1) (the terms are not negative,
// so every partial sum does too).  A block with a tie, a sum that leaves the
// binade, or any value not finite is summed term by term instead, as is every
// term while S is zero, tiny or not finite.  The lanes run with the lane
// forms (fast_forms.hpp); the plain form is the loop itself.
#ifndef VESK4_FINISH_ORDERED_POWER_HPP
#define VESK4_FINISH_ORDERED_POWER_HPP

#include <cstddef>

#include "duon/duon.hpp"

namespace vesk4 {
namespace detail {

// The sum above from `sum` on, with the lanes where they run.
double ordered_power(const double* a, const double* b, std::size_t count, double sum);

// The same for complex elements of double parts, |z| their modulus
// (duon4::fabs): the moduli in lanes (support/moduli.hpp), then the sum.
double ordered_power(const duon4::duon<double>* a, const duon4::duon<double>* b,
                     std::size_t count, double sum);

// The same term by term (the definition).
inline double ordered_power_plain(const double* a, const double* b, std::size_t count, double sum)
{
    for (std::size_t i = 0; i < count; ++i) {
        sum = sum + a[i] * a[i];
        sum = sum + b[i] * b[i];
    }
    return sum;
}

}  // namespace detail
}  // namespace vesk4

#endif
