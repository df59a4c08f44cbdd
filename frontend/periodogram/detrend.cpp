// detrend (detrend.hpp): the mean, and the line fitted about the block's
// middle (centred positions keep the two sums of the fit independent).
#include "frontend/periodogram/detrend.hpp"

#include <cmath>
#include <stdexcept>

namespace vesk4 {
namespace frontend {

detrend_kind detrend_from_name(const std::string& name)
{
    if (name == "none") return detrend_kind::none;
    if (name == "constant") return detrend_kind::constant;
    if (name == "linear") return detrend_kind::linear;
    throw std::invalid_argument("detrend \"" + name + "\" is not one of none, constant, linear");
}

const char* detrend_name(detrend_kind kind)
{
    switch (kind) {
    case detrend_kind::constant: return "constant";
    case detrend_kind::linear: return "linear";
    default: return "none";
    }
}

template <class R>
void detrend(R* x, std::size_t n, detrend_kind kind)
{
    if (kind == detrend_kind::none || n == 0) return;
    long double sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += x[j];
    const long double mean = sum / static_cast<long double>(n);
    // The mean alone: the line's term slope * t is a zero, so x - (mean + 0)
    // is x - mean, but for a mean of -0 (the sign of the zero added matters).
    if (kind == detrend_kind::constant && !(mean == 0 && std::signbit(mean))) {
        for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<R>(x[j] - mean);
        return;
    }
    // Slope of the least-squares line over positions t_j = j - (n - 1) / 2.
    long double slope = 0;
    const long double middle = (static_cast<long double>(n) - 1) / 2;
    if (kind == detrend_kind::linear && n > 1) {
        long double moment = 0, spread = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const long double t = static_cast<long double>(j) - middle;
            moment += t * (x[j] - mean);
            spread += t * t;
        }
        slope = moment / spread;
    }
    for (std::size_t j = 0; j < n; ++j) {
        const long double t = static_cast<long double>(j) - middle;
        x[j] = static_cast<R>(x[j] - (mean + slope * t));
    }
}

template void detrend<double>(double*, std::size_t, detrend_kind);
template void detrend<long double>(long double*, std::size_t, detrend_kind);

}  // namespace frontend
}  // namespace vesk4
