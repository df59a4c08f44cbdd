// Equality of results as the references compare them: to the last bit (the 10
// significant bytes of a long double), or both not a number, since NaN payloads
// and signs are not part of a result.
#ifndef VESK4_REFERENCE_SAME_VALUE_HPP
#define VESK4_REFERENCE_SAME_VALUE_HPP

#include <cmath>
#include <cstring>

#include "duon/duon.hpp"

namespace vesk4_reference {

inline bool same_value(double a, double b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool same_value(long double a, long double b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, 10) == 0;
}

template <class R>
bool same_value(const duon4::duon<R>& a, const duon4::duon<R>& b)
{
    return same_value(a.re, b.re) && same_value(a.im, b.im);
}

}  // namespace vesk4_reference

#endif
