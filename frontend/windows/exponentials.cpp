// Windows made of exponentials: Kaiser's (through the Bessel function I0) and
// its derived window, the Gaussian, the general Gaussian and the two-sided
// exponential, over m >= 2 samples, symmetric.
#include <cmath>
#include <limits>

#include "frontend/windows/sample_loop.hpp"
#include "frontend/windows/shapes.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {
namespace {

// I0(x) by its power series in long double (positive terms, no cancellation),
// rounded to double; beyond 714 it is +inf in double, as the double function is.
double bessel_i0(double x)
{
    x = std::fabs(x);
    if (std::isnan(x)) return x;
    if (x > 714.0) return std::numeric_limits<double>::infinity();
    const long double q = static_cast<long double>(x) * x / 4;
    long double term = 1, sum = 1;
    for (int k = 1; k < 4000; ++k) {
        term *= q / (static_cast<long double>(k) * k);
        sum += term;
        if (term < sum * std::numeric_limits<long double>::epsilon()) break;
    }
    return static_cast<double>(sum);
}

// numpy's x ** e for an array and a scalar exponent: its exact special cases, else pow.
double power(double x, double e)
{
    if (e == 2) return x * x;
    if (e == 1) return x;
    if (e == 0.5) return std::sqrt(x);
    if (e == 0) return 1.0;
    if (e == -1) return 1.0 / x;
    return std::pow(x, e);
}

}  // namespace

weights kaiser(std::size_t m, double beta)
{
    weights w(m);
    const double alpha = static_cast<double>(m - 1) / 2.0;
    const double scale = bessel_i0(beta);
    for_each_sample(m, [&](std::size_t i) {
        const double r = (static_cast<double>(i) - alpha) / alpha;
        w[i] = bessel_i0(beta * std::sqrt(1 - r * r)) / scale;
    });
    return w;
}

weights kaiser_bessel_derived(std::size_t m, double beta)
{
    const weights k = kaiser(m / 2 + 1, beta);
    weights csum(k.size());
    double running = 0.0;
    for (std::size_t i = 0; i < k.size(); ++i) csum[i] = running += k[i];
    weights w(m);
    for (std::size_t i = 0; i < m / 2; ++i) {
        const double v = std::sqrt(csum[i] / csum.back());
        w[i] = v;
        w[m - 1 - i] = v;
    }
    return w;
}

weights gaussian(std::size_t m, double std)
{
    weights w(m);
    const double centre = (static_cast<double>(m) - 1.0) / 2.0, sig2 = 2 * std * std;
    for_each_sample(m, [&](std::size_t i) {
        const double n = static_cast<double>(i) - centre;
        w[i] = std::exp(-(n * n) / sig2);
    });
    return w;
}

weights general_gaussian(std::size_t m, double p, double sig)
{
    weights w(m);
    const double centre = (static_cast<double>(m) - 1.0) / 2.0;
    for_each_sample(m, [&](std::size_t i) {
        const double n = static_cast<double>(i) - centre;
        w[i] = std::exp(-0.5 * power(std::fabs(n / sig), 2 * p));
    });
    return w;
}

weights exponential(std::size_t m, double center, double tau)
{
    if (std::isnan(center)) center = static_cast<double>(m - 1) / 2;
    weights w(m);
    for_each_sample(m, [&](std::size_t i) { w[i] = std::exp(-std::fabs(static_cast<double>(i) - center) / tau); });
    return w;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
