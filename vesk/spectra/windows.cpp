// Window weights.  Positions are converted to double first; the operations
// run in exactly the order written, so the weights are reproducible bit for bit.
#include "vesk/spectra/windows.hpp"

#include <cmath>

namespace vesk4 {
namespace detail {

namespace {

// 1 - u^2 for the normalised position u = 1 - 2j/(n-1), which runs from 1 to -1.
double polynomial_base(int j, int n)
{
    double t = static_cast<double>(j) + static_cast<double>(j);
    t = t / (static_cast<double>(n) - 1.0);
    const double u = 1.0 - t;
    return 1.0 - u * u;
}

}  // namespace

double w8_weight(int j, int n)
{
    const double v = polynomial_base(j, n);
    return (v * v) * (v * v);
}

double w16_weight(int j, int n)
{
    const double v = polynomial_base(j, n);
    const double v4 = (v * v) * (v * v);
    return v4 * v4;
}

double gauss_weight(int j, int n, double sigma)
{
    const double c = (static_cast<double>(n) - 1.0) * 0.5;
    const double d = static_cast<double>(j) - c;
    double e = ((-d) * d) * 0.5;
    e = e / sigma;
    e = e / sigma;
    return std::exp(e);
}

}  // namespace detail
}  // namespace vesk4
