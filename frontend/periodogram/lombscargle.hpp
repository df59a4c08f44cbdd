// The Lomb-Scargle periodogram of unevenly sampled data (Townsend's form of
// it, as scipy.signal.lombscargle computes it): at each angular frequency
// w, with tau chosen so that the sine and cosine terms decouple,
//   P(w) = ((sum y c)^2 / sum c^2 + (sum y s)^2 / sum s^2) / 2,
// c = cos(w (t - tau)), s = sin(w (t - tau)).  Each frequency is computed
// alone: the angles w t in double with the C library's cosine and sine, as
// scipy forms them, the sums in long double in the samples' order, so the
// result does not depend on the thread count.
#ifndef VESK4_FRONTEND_LOMBSCARGLE_HPP
#define VESK4_FRONTEND_LOMBSCARGLE_HPP

#include <cstddef>

namespace vesk4 {
namespace frontend {

/// P at the angular frequencies freqs[0 .. m-1] of the samples y[j] taken at
/// the times t[j], j < n, into out[0 .. m-1]; frequencies in blocks on the
/// library's threads.
void lombscargle(const double* t, const double* y, std::size_t n, const double* freqs, std::size_t m,
                 double* out);

}  // namespace frontend
}  // namespace vesk4

#endif
