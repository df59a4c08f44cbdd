// Windows made of polynomial pieces (triangle, Bartlett, Parzen) and the
// Lanczos (sinc) window, over m >= 2 samples, symmetric.
#include <cmath>

#include "frontend/windows/shapes.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {

weights triang(std::size_t m)
{
    weights w(m);
    const std::size_t half = (m + 1) / 2;
    const double md = static_cast<double>(m);
    for (std::size_t k = 1; k <= half; ++k) {
        const double v = m % 2 == 0 ? (2.0 * static_cast<double>(k) - 1.0) / md
                                    : static_cast<double>(2 * k) / (md + 1.0);
        w[k - 1] = v;
        w[m - k] = v;
    }
    return w;
}

weights bartlett(std::size_t m)
{
    weights w(m);
    const double last = static_cast<double>(m - 1);
    for (std::size_t i = 0; i < m; ++i) {
        const double n = static_cast<double>(i);
        w[i] = n <= last / 2.0 ? 2.0 * n / last : 2.0 - 2.0 * n / last;
    }
    return w;
}

weights parzen(std::size_t m)
{
    weights w(m);
    const double md = static_cast<double>(m);
    const double start = -(md - 1) / 2.0, quarter = (md - 1) / 4.0;
    // The outer pieces are written from the left and mirrored, as their formula reads.
    for (std::size_t i = 0; i < m; ++i) {
        const double n = start + static_cast<double>(i);
        if (n < -quarter) {
            const double v = 2 * std::pow(1 - std::fabs(n) / (md / 2.0), 3.0);
            w[i] = v;
            w[m - 1 - i] = v;
        } else if (std::fabs(n) <= quarter) {
            const double u = std::fabs(n) / (md / 2.0);
            w[i] = 1 - 6 * (u * u) + 6 * std::pow(u, 3.0);
        }
    }
    return w;
}

weights lanczos(std::size_t m)
{
    weights w(m);
    const double last = static_cast<double>(m - 1);
    const double pi = 3.141592653589793;
    // numpy.sinc: sin(pi x) / (pi x), with x = 0 read as 1e-20.
    const auto sinc = [pi](double x) {
        const double y = pi * (x == 0 ? 1.0e-20 : x);
        return std::sin(y) / y;
    };
    const std::size_t first = (m + 1) / 2;  // the right half starts here
    for (std::size_t k = first; k < m; ++k) {
        const double v = sinc(2. * static_cast<double>(k) / last - 1.0);
        w[k] = v;
        w[m - 1 - k] = v;
    }
    if (m % 2 == 1) w[first - 1] = 1.0;
    return w;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
