// The Dolph-Chebyshev window of m >= 2 samples: the Chebyshev polynomial of
// order m - 1 sampled on the unit circle, transformed (the real part of its
// DFT in long double),
// centred and scaled to a peak of 1.  Computed in long double throughout, so
// that the weights are those of the exact formula to about 1e-16.
#include <cmath>
#include <vector>

#include "frontend/windows/sample_loop.hpp"
#include "frontend/windows/shapes.hpp"
#include "vesk/dft.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {

weights chebwin(std::size_t m, double at)
{
    // The polynomial's samples in long double: T_{m-1} multiplies the rounding
    // of its argument by about m, which double would leave in the weights.
    using ld = long double;
    const ld pil = 3.141592653589793238462643383279502884L;
    const ld md = static_cast<ld>(m), order = md - 1;
    const ld beta = std::cosh(1 / order * std::acosh(std::pow(10.0L, static_cast<ld>(std::fabs(at)) / 20)));
    // Each sample's value, and for even m the sample turned by exp(i pi k / m)
    // (half a bin), the input of the transform below.
    const ld odd_sign = m % 2 == 1 ? 1 : -1;
    std::vector<ld> re(m), im(m % 2 == 0 ? m : 0), out_re(m), out_im(m);
    for_each_sample(m, [&](std::size_t k) {
        const ld angle = pil * static_cast<ld>(k) / md, x = beta * std::cos(angle);
        const double p = x > 1    ? static_cast<double>(std::cosh(order * std::acosh(x)))
                         : x < -1 ? static_cast<double>(odd_sign * std::cosh(order * std::acosh(-x)))
                                  : static_cast<double>(std::cos(order * std::acos(x)));
        re[k] = p;
        if (m % 2 == 0) {
            re[k] = p * std::cos(angle);
            im[k] = p * std::sin(angle);
        }
    });
    // The real part of its transform, by the library's DFT in long double.
    vesk4::dft<ld>(m, re.data(), im.empty() ? nullptr : im.data(), out_re.data(), out_im.data());
    const std::vector<ld>& spectrum = out_re;
    // Centred: bins n-1 .. 1 then 0 .. n-1 (odd m), n-1 .. 1 then 1 .. n-1 (even m).
    weights w(m);
    std::size_t i = 0;
    const std::size_t n = m % 2 == 1 ? (m + 1) / 2 : m / 2 + 1;
    for (std::size_t j = n - 1; j >= 1; --j) w[i++] = static_cast<double>(spectrum[j]);
    for (std::size_t j = m % 2 == 1 ? 0 : 1; j < n; ++j) w[i++] = static_cast<double>(spectrum[j]);
    double peak = w[0];
    for (double v : w) peak = std::fmax(peak, v);
    for (double& v : w) v = v / peak;
    return w;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
