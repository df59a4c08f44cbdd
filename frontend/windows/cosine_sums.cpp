// Windows that are sums of cosines (the general cosine and its named
// members, Taylor's) or tapers made of a cosine (cosine, Bohman, Bartlett-Hann,
// Tukey), over m >= 2 samples, symmetric.
#include <cmath>

#include "frontend/windows/sample_loop.hpp"
#include "frontend/windows/shapes.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {
namespace {

const double pi = 3.141592653589793;

// numpy.linspace(start, stop, m): i * step + start, the last exactly stop.
weights linspace(double start, double stop, std::size_t m)
{
    // Needs m >= 2, since the step divides by m - 1.
    weights y(m);
    const double step = (stop - start) / static_cast<double>(m - 1);
    for (std::size_t i = 0; i < m; ++i) y[i] = static_cast<double>(i) * step + start;
    // Set outright because (m - 1) * step + start can round to a neighbour of stop.
    y[m - 1] = stop;
    return y;
}

}  // namespace

weights general_cosine(std::size_t m, const std::vector<double>& a)
{
    const weights fac = linspace(-pi, pi, m);
    // The first term is a0 exactly (0 + a0 cos(0)), the others added in order.
    weights w(m);
    // Each call writes only w[i] and reads shared data that stays constant, so blocks of samples
    // can run on several threads. An empty a gives all zeros.
    for_each_sample(m, [&](std::size_t i) {
        double v = a.empty() ? 0.0 : 0.0 + a[0];
        for (std::size_t k = 1; k < a.size(); ++k) v += a[k] * std::cos(static_cast<double>(k) * fac[i]);
        w[i] = v;
    });
    return w;
}

weights cosine(std::size_t m)
{
    weights w(m);
    // The half-sample shift keeps both ends above zero: m = 2 samples the sine at pi/4 and 3pi/4,
    // about 0.707 each.
    const double step = pi / static_cast<double>(m);
    for_each_sample(m, [&](std::size_t i) { w[i] = std::sin(step * (static_cast<double>(i) + 0.5)); });
    return w;
}

weights bohman(std::size_t m)
{
    const weights x = linspace(-1.0, 1.0, m);
    // The loop skips both ends, which keep this exact 0 instead of a rounding residue of the
    // formula; m = 2 is therefore all zeros.
    weights w(m, 0.0);
    for (std::size_t i = 1; i + 1 < m; ++i) {
        const double fac = std::fabs(x[i]);
        w[i] = (1 - fac) * std::cos(pi * fac) + 1.0 / pi * std::sin(pi * fac);
    }
    return w;
}

weights barthann(std::size_t m)
{
    weights w(m);
    for (std::size_t i = 0; i < m; ++i) {
        // Distance from the centre, 0.5 at the ends and 0 in the middle: the weight runs from 0.62
        // - 0.24 - 0.38 = 0 up to 0.62 + 0.38 = 1.
        const double fac = std::fabs(static_cast<double>(i) / (static_cast<double>(m) - 1.0) - 0.5);
        w[i] = 0.62 - 0.48 * fac + 0.38 * std::cos(2 * pi * fac);
    }
    return w;
}

weights tukey(std::size_t m, double alpha)
{
    const double last = static_cast<double>(m - 1);
    // Last index of the left taper: m = 11, alpha = 0.5 gives floor(2.5) = 2, so samples 0..2 and
    // 8..10 are tapered and 3..7 keep their 1. With alpha below 1 the flat part's formula is never
    // needed.
    const std::size_t width = static_cast<std::size_t>(std::floor(alpha * last / 2.0));
    weights w(m, 1.0);
    for (std::size_t i = 0; i <= width; ++i)
        w[i] = 0.5 * (1 + std::cos(pi * (-1 + 2.0 * static_cast<double>(i) / alpha / last)));
    for (std::size_t i = m - width - 1; i < m; ++i)
        w[i] = 0.5 * (1 + std::cos(pi * (-2.0 / alpha + 1 + 2.0 * static_cast<double>(i) / alpha / last)));
    return w;
}

weights taylor(std::size_t m, long nbar, double sll, bool norm)
{
    // sll is a positive number of decibels (40 gives b = 100); a negative one puts b below 1,
    // where acosh is NaN.
    const double b = std::pow(10.0, sll / 20);
    const double a = std::acosh(b) / pi;
    const double a2 = std::pow(a, 2.0);
    const double s2 = static_cast<double>(nbar * nbar) / (a2 + std::pow(static_cast<double>(nbar) - 0.5, 2));
    // The coefficients F_m, m = 1 .. nbar - 1.
    std::vector<double> fm(static_cast<std::size_t>(nbar - 1));
    // nbar must be at least 1; at 1 there are no coefficients and every weight is 1.
    for (long mi = 1; mi < nbar; ++mi) {
        const double m2 = static_cast<double>(mi * mi);
        double numer = 1.0, left = 1.0, right = 1.0;
        for (long j = 1; j < nbar; ++j) {
            const double h = static_cast<double>(j) - 0.5;
            numer *= 1 - m2 / s2 / (a2 + h * h);
            // j == mi is left out of both products, as its factor would be 0 and end up in the
            // divisor.
            if (j < mi) left *= 1 - m2 / static_cast<double>(j * j);
            if (j > mi) right *= 1 - m2 / static_cast<double>(j * j);
        }
        const double sign = (mi % 2 == 1) ? 1.0 : -1.0;
        fm[static_cast<std::size_t>(mi - 1)] = sign * numer / (2 * left * right);
    }
    const double md = static_cast<double>(m);
    // n is a double because the scaling below evaluates the window between samples when m is even.
    const auto at = [&](double n) {
        double dot = 0.0;
        for (long mi = 1; mi < nbar; ++mi)
            dot += fm[static_cast<std::size_t>(mi - 1)] *
                   std::cos(2 * pi * static_cast<double>(mi) * (n - md / 2. + 0.5) / md);
        return 1 + 2 * dot;
    };
    weights w(m);
    for_each_sample(m, [&](std::size_t i) { w[i] = at(static_cast<double>(i)); });
    if (norm) {
        // At the centre every cosine is 1. For m = 4 that is n = 1.5, so no sample lands on the
        // scaled value 1 itself.
        const double scale = 1.0 / at((md - 1) / 2);
        for (double& v : w) v *= scale;
    }
    return w;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
