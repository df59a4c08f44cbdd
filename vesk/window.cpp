// window_weights (window.hpp): the constructor's own weight functions, sample
// by sample, for the tags that weight the block before its transform.
#include "vesk/window.hpp"

#include <new>
#include <stdexcept>

#include "vesk/describe.hpp"
#include "vesk/pipeline/mode.hpp"
#include "vesk/spectra/windows.hpp"

namespace vesk4 {

void window_weights(const std::string& mode, int n, double gauss_width, double* weights)
{
    // Tested first, so a negative n gives this exception even when the mode or the pointer would
    // be refused too.
    if (n < 0) throw std::bad_array_new_length();
    using detail::tag;
    const tag chosen = detail::read_mode(mode).chosen;
    // The default case of the switch below relies on this check: without it, a derivative or
    // segmented tag would quietly get weights of 1.
    if (!makes_periodogram(detail::family_of(chosen)))
        throw std::invalid_argument("window_weights: mode \"" + mode +
                                    "\" applies no window to the block (F0, F8, F16 and GX do)");
    // With n = 0 a null pointer passes, since the loop then writes nothing.
    if (n > 0 && !weights)
        throw std::invalid_argument("window_weights: weights is null with n = " + std::to_string(n));
    for (int j = 0; j < n; ++j) {
        switch (chosen) {
        case tag::f8: weights[j] = detail::w8_weight(j, n); break;
        case tag::f16: weights[j] = detail::w16_weight(j, n); break;
        case tag::gx: weights[j] = detail::gauss_weight(j, n, gauss_width); break;
        // Reached by "F0", which has no case of its own: n = 3 gives 1, 1, 1.
        default: weights[j] = 1.0; break;
        }
    }
}

}  // namespace vesk4
