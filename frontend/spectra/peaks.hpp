// The true peaks of a spectrum: local maxima as scipy.signal.find_peaks finds
// them (a value above both neighbours, the middle of a flat top, never an
// end), strongest first, each with a frequency between bins from a parabola
// through the logarithms of its three values, and the period it gives.
#ifndef VESK4_FRONTEND_PEAKS_HPP
#define VESK4_FRONTEND_PEAKS_HPP

#include <cstddef>
#include <vector>

namespace vesk4 {
namespace frontend {

struct spectral_peak {
    std::size_t bin = 0;     ///< position in the values
    double offset = 0.0;     ///< vertex of the parabola, in bins from `bin` (-0.5 .. 0.5)
    double frequency = 0.0;  ///< the frequency of bin + offset
    double period = 0.0;     ///< 1 / frequency; NaN where frequency is 0
};

/// Positions of the local maxima of values[0 .. n-1], in ascending order,
/// exactly those of scipy.signal.find_peaks (no condition): i with
/// values[i - 1] < values[i] > values[i + 1], or the middle (rounded down)
/// of a run of equal values with smaller neighbours on both sides.  NaN is
/// never part of a peak.  R is double or long double.
template <class R>
std::vector<std::size_t> local_maxima(const R* values, std::size_t n);

/// The `count` largest local maxima (all when there are fewer), largest
/// first (equal values: lower position first).  frequencies[0 .. n-1] give
/// the frequency of each position; the offset interpolates toward the
/// neighbour on its side.  With values of zero or below at a neighbour (no
/// logarithm) the offset is 0.
template <class R>
std::vector<spectral_peak> find_peaks(const double* frequencies, const R* values, std::size_t n,
                                      std::size_t count);

}  // namespace frontend
}  // namespace vesk4

#endif
