// What a short-time analysis shows of its complex values, as scipy.signal
// computes it from them with numpy: a spectrogram's magnitudes |X|, angles
// atan2(Im X, Re X) and phases (the angles unwrapped along frequency, as
// numpy.unwrap), and the coherence |Pxy|^2 / Pxx / Pyy of two signals'
// averaged spectra.  Complex values are interleaved pairs (re, im).
#ifndef VESK4_FRONTEND_SHORT_TIME_VALUE_FORMS_HPP
#define VESK4_FRONTEND_SHORT_TIME_VALUE_FORMS_HPP

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vesk4 {
namespace frontend {

/// A spectrogram's values: the periodograms (psd), or of the scaled
/// transforms their magnitudes, angles, or angles unwrapped along frequency.
enum class spectrogram_form { psd, magnitude, angle, phase };

/// "psd", "magnitude", "angle" or "phase"; std::invalid_argument otherwise.
spectrogram_form spectrogram_form_from_name(const std::string& name);
const char* spectrogram_form_name(spectrogram_form form);

/// out[k] = |pairs[2k] + i pairs[2k + 1]| (hypot), k < count.
template <class R>
void magnitudes(const R* pairs, std::size_t count, R* out);

/// out[k] = atan2(pairs[2k + 1], pairs[2k]), k < count.
template <class R>
void angles(const R* pairs, std::size_t count, R* out);

/// numpy.unwrap of count angles in place (period 2 pi, jumps of pi or more
/// turned into jumps below pi by whole turns, the corrections added in order).
template <class R>
void unwrap(R* angles, std::size_t count);

/// out[k] = |pxy_k|^2 / pxx_k / pyy_k for the cross spectrum's pairs pxy.
template <class R>
void coherence(const R* pxx, const R* pyy, const R* pxy, std::size_t count, R* out);

}  // namespace frontend
}  // namespace vesk4

#endif
