// Local maxima, their order, and the parabola through the log values
// (peaks.hpp).
#include "frontend/spectra/peaks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk4 {
namespace frontend {

// Finds the interior maxima of a spectrum and refines the strongest to a frequency between bins.
// find_peaks takes the positions from local_maxima, orders and trims them, then fits a parabola to
// the logarithms of the three values around each one.
template <class R>
std::vector<std::size_t> local_maxima(const R* values, std::size_t n)
{
    std::vector<std::size_t> found;
    if (n < 3) return found;
    const std::size_t last = n - 1;
    for (std::size_t i = 1; i < last; ++i) {
        // Written as a negation so that a NaN on either side also skips the position.
        if (!(values[i - 1] < values[i])) continue;
        std::size_t ahead = i + 1;
        while (ahead < last && values[ahead] == values[i]) ++ahead;
        // For 1 3 3 3 3 0, i = 1 and ahead = 5, which gives position 2. A flat top that runs to
        // the last value fails this test and is no peak.
        if (values[ahead] < values[i]) {
            found.push_back((i + ahead - 1) / 2);
            // The value at ahead is lower than the one before it, so it cannot start a peak and
            // the loop may step past it.
            i = ahead;
        }
    }
    return found;
}

template <class R>
std::vector<spectral_peak> find_peaks(const double* frequencies, const R* values, std::size_t n,
                                      std::size_t count)
{
    std::vector<std::size_t> bins = local_maxima(values, n);
    // The positions arrive in ascending order, so a stable sort leaves equal values with the lower
    // one first.
    std::stable_sort(bins.begin(), bins.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    if (bins.size() > count) bins.resize(count);

    std::vector<spectral_peak> peaks;
    peaks.reserve(bins.size());
    for (std::size_t k : bins) {
        spectral_peak p;
        p.bin = k;
        // Maxima are never at an end, so both neighbours exist.
        const R left = values[k - 1], middle = values[k], right = values[k + 1];
        if (left > 0 && right > 0) {
            const long double a = std::log(static_cast<long double>(left));
            const long double b = std::log(static_cast<long double>(middle));
            const long double c = std::log(static_cast<long double>(right));
            const long double curvature = a - 2 * b + c;
            // For values 1 3 3 1 the bin is 1 and the offset 0.5, the middle of the flat top.
            // Three equal values have zero curvature and keep offset 0.
            if (curvature < 0) p.offset = static_cast<double>(0.5L * (a - c) / curvature);
        }
        // The gap on the side of the offset is used, so the frequencies need not be evenly spaced.
        const double step = p.offset < 0 ? frequencies[k] - frequencies[k - 1]
                                         : frequencies[k + 1] - frequencies[k];
        p.frequency = frequencies[k] + p.offset * step;
        p.period = p.frequency != 0 ? 1.0 / p.frequency : std::numeric_limits<double>::quiet_NaN();
        peaks.push_back(p);
    }
    return peaks;
}

template std::vector<std::size_t> local_maxima<double>(const double*, std::size_t);
template std::vector<std::size_t> local_maxima<long double>(const long double*, std::size_t);
template std::vector<spectral_peak> find_peaks<double>(const double*, const double*, std::size_t,
                                                       std::size_t);
template std::vector<spectral_peak> find_peaks<long double>(const double*, const long double*,
                                                            std::size_t, std::size_t);

}  // namespace frontend
}  // namespace vesk4
