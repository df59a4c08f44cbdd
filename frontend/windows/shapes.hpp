// The symmetric shapes of m >= 2 samples behind window_weights, each written
// as scipy.signal.windows documents its formula, in the same order of
// operations (so that the weights agree to the last bits or nearly).
#ifndef VESK4_FRONTEND_WINDOWS_SHAPES_HPP
#define VESK4_FRONTEND_WINDOWS_SHAPES_HPP

#include <cstddef>
#include <vector>

namespace vesk4 {
namespace frontend {
namespace shapes {

using weights = std::vector<double>;

// Sums of cosines and tapers built from them (cosine_sums.cpp).
weights general_cosine(std::size_t m, const std::vector<double>& a);
weights cosine(std::size_t m);
weights bohman(std::size_t m);
weights barthann(std::size_t m);
weights tukey(std::size_t m, double alpha);  // 0 < alpha < 1
weights taylor(std::size_t m, long nbar, double sll, bool norm);

// Piecewise polynomials and the sinc (piecewise.cpp).
weights triang(std::size_t m);
weights bartlett(std::size_t m);
weights parzen(std::size_t m);
weights lanczos(std::size_t m);

// Exponentials and the Bessel function I0 (exponentials.cpp).
weights kaiser(std::size_t m, double beta);
weights kaiser_bessel_derived(std::size_t m, double beta);  // m even, symmetric only
weights gaussian(std::size_t m, double std);
weights general_gaussian(std::size_t m, double p, double sig);
weights exponential(std::size_t m, double center, double tau);  // NaN center: the middle

// Dolph-Chebyshev (chebwin.cpp) and the prolate spheroidal sequences (dpss.cpp).
weights chebwin(std::size_t m, double at);
std::vector<weights> dpss(std::size_t m, double nw, std::size_t kmax);  // unit energy

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4

#endif
