// The frequency axis of a spectrum in centred order, and the default exponent.
#ifndef VESK4_FRONTEND_AXIS_HPP
#define VESK4_FRONTEND_AXIS_HPP

#include <cstddef>

namespace vesk4 {
namespace frontend {

// Frequency of position k of an nfft-entry spectrum in centred order, in
// cycles per unit of the sample interval d: (k - nfft/2) / (nfft d), formed as
// numpy's fftshift(fftfreq(nfft, d)) forms it, (k - nfft/2) * (1 / (nfft * d)).
inline double centred_frequency(std::size_t k, std::size_t nfft, double d = 1.0)
{
    const double step = 1.0 / (static_cast<double>(nfft) * d);
    return (static_cast<double>(k) - static_cast<double>(nfft / 2)) * step;
}

// The same for natural order: k for k < nfft/2 (rounded up), k - nfft above.
inline double natural_frequency(std::size_t k, std::size_t nfft, double d = 1.0)
{
    const double step = 1.0 / (static_cast<double>(nfft) * d);
    const std::size_t positive = (nfft + 1) / 2;
    const double index = k < positive ? static_cast<double>(k)
                                      : static_cast<double>(k) - static_cast<double>(nfft);
    return index * step;
}

// The smallest p with 2^p >= n (0 for n <= 1).
inline int default_exponent(long long n)
{
    int p = 0;
    while (p < 62 && (1LL << p) < n) ++p;
    return p;
}

}  // namespace frontend
}  // namespace vesk4

#endif
