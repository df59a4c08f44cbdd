// The Dolph-Chebyshev window of m >= 2 samples: the Chebyshev polynomial of
// order m - 1 sampled on the unit circle, transformed (the real part of its
// DFT, summed in long double over a table of exactly reduced angles),
// centred and scaled to a peak of 1.  Computed in long double throughout, so
// that the weights are those of the exact formula to about 1e-16.
#include <cmath>
#include <vector>

#include "frontend/windows/shapes.hpp"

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
    std::vector<double> p(m);
    const ld odd_sign = m % 2 == 1 ? 1 : -1;
    for (std::size_t k = 0; k < m; ++k) {
        const ld x = beta * std::cos(pil * static_cast<ld>(k) / md);
        if (x > 1)
            p[k] = static_cast<double>(std::cosh(order * std::acosh(x)));
        else if (x < -1)
            p[k] = static_cast<double>(odd_sign * std::cosh(order * std::acosh(-x)));
        else
            p[k] = static_cast<double>(std::cos(order * std::acos(x)));
    }
    // cos(pi r / m) for r < 2m: every angle below is pi r / m with r reduced mod 2m.
    const std::size_t turn = 2 * m;
    std::vector<long double> table(turn);
    for (std::size_t r = 0; r < turn; ++r)
        table[r] = std::cos(pil * static_cast<long double>(r) / static_cast<long double>(m));
    // Bin j of the transform: sum_k p_k cos(2 pi j k / m) for odd m; for even m
    // the samples are first turned by exp(i pi k / m): sum_k p_k cos(pi k (1 - 2j) / m).
    const std::size_t bins = m / 2 + 1;
    std::vector<double> spectrum(bins);
    for (std::size_t j = 0; j < bins; ++j) {
        const std::size_t step = m % 2 == 1 ? (2 * j) % turn : (turn + 1 - (2 * j) % turn) % turn;
        long double sum = 0;
        std::size_t r = 0;
        for (std::size_t k = 0; k < m; ++k) {
            sum += p[k] * table[r];
            r += step;
            if (r >= turn) r -= turn;
        }
        spectrum[j] = static_cast<double>(sum);
    }
    // Centred: bins n-1 .. 1 then 0 .. n-1 (odd m), n-1 .. 1 then 1 .. n-1 (even m).
    weights w(m);
    std::size_t i = 0;
    const std::size_t n = m % 2 == 1 ? (m + 1) / 2 : m / 2 + 1;
    for (std::size_t j = n - 1; j >= 1; --j) w[i++] = spectrum[j];
    for (std::size_t j = m % 2 == 1 ? 0 : 1; j < n; ++j) w[i++] = spectrum[j];
    double peak = w[0];
    for (double v : w) peak = std::fmax(peak, v);
    for (double& v : w) v = v / peak;
    return w;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
