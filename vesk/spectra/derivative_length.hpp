// The shortest transform each derivative spectrum takes (its stencils reach
// four or five bins to each side), and the words of the refusal of a
// shorter one: shared by f1, f2, f4 and the description of a construction.
#ifndef VESK4_SPECTRA_DERIVATIVE_LENGTH_HPP
#define VESK4_SPECTRA_DERIVATIVE_LENGTH_HPP

#include <string>

#include "vesk/pipeline/mode.hpp"

namespace vesk4 {
namespace detail {

// "F1" and "F2": 9 bins; "F4": 11.
inline int derivative_minimum(tag t) { return t == tag::f4 ? 11 : 9; }

inline std::string derivative_length_refusal(const char* method, const char* mode, int nfft,
                                             int minimum)
{
    return std::string(method) + " (mode \"" + mode + "\") needs nfft of at least " +
           std::to_string(minimum) + ", got " + std::to_string(nfft);
}

}  // namespace detail
}  // namespace vesk4

#endif
