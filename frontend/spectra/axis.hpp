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

// Mode values given in physical units, for a sample interval d in seconds.
// The segmented modes' reference frequency counts in half the sampling rate.
inline double freq_from_hertz(double hertz, double d) { return hertz * (2.0 * d); }
// Window widths and segment scales count in samples.
inline double samples_from_seconds(double seconds, double d) { return seconds / d; }
// A finishing width counts in bins of the unpadded transform: the finishing
// stage spans pad_factor * width of its `length` bins, each 1 / (length d) Hz.
inline double width_from_hertz(double hertz, double d, std::size_t length, double pad_factor)
{
    return hertz * d * static_cast<double>(length) / pad_factor;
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
