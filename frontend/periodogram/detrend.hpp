// Removing the mean or a least-squares line from a block before its spectrum,
// as scipy.signal.detrend does ("constant", "linear"), so that a series'
// level and drift do not swamp its cycles.
#ifndef VESK4_FRONTEND_DETREND_HPP
#define VESK4_FRONTEND_DETREND_HPP

#include <cstddef>
#include <string>

namespace vesk4 {
namespace frontend {

enum class detrend_kind { none, constant, linear };

/// "none", "constant" or "linear"; throws std::invalid_argument naming the
/// valid words for any other text.
detrend_kind detrend_from_name(const std::string& name);
const char* detrend_name(detrend_kind kind);

/// Subtracts from x[0 .. n-1] nothing, its mean, or its least-squares line
/// a + b j (j = 0 .. n-1), in place.  The sums run in long double; a block of
/// one sample becomes zero (and two, for a line, zero to rounding), as the
/// fit is exact.
/// R is double or long double.
template <class R>
void detrend(R* x, std::size_t n, detrend_kind kind);

}  // namespace frontend
}  // namespace vesk4

#endif
