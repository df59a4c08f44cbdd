// The forms of short-time values (value_forms.hpp), in numpy's arithmetic:
// hypot for |z|, atan2 for the angle, fmod-based mod for the unwrapping.
#include "frontend/short_time/value_forms.hpp"

#include <cmath>

namespace vesk4 {
namespace frontend {

// Converts interleaved complex spectra into the real values shown to a user, and maps the
// spectrogram forms to and from their names. A phase is made in two steps: angles fills an array,
// then unwrap corrects it in place, carrying a running correction from the first entry to the
// last. The numeric functions allocate nothing, so callers supply arrays of the full count.
spectrogram_form spectrogram_form_from_name(const std::string& name)
{
    if (name == "psd") return spectrogram_form::psd;
    if (name == "magnitude") return spectrogram_form::magnitude;
    if (name == "angle") return spectrogram_form::angle;
    if (name == "phase") return spectrogram_form::phase;
    throw std::invalid_argument("spectrogram mode \"" + name + "\" is not one of psd, magnitude, angle, phase");
}

const char* spectrogram_form_name(spectrogram_form form)
{
    switch (form) {
    case spectrogram_form::magnitude: return "magnitude";
    case spectrogram_form::angle: return "angle";
    case spectrogram_form::phase: return "phase";
    default: return "psd";
    }
}

template <class R>
void magnitudes(const R* pairs, std::size_t count, R* out)
{
    // out may be the pairs' own storage, since writing entry k touches nothing still to be read.
    for (std::size_t k = 0; k < count; ++k) out[k] = std::hypot(pairs[2 * k], pairs[2 * k + 1]);
}

template <class R>
void angles(const R* pairs, std::size_t count, R* out)
{
    for (std::size_t k = 0; k < count; ++k) out[k] = std::atan2(pairs[2 * k + 1], pairs[2 * k]);
}

namespace {

// numpy's float mod: the remainder with the divisor's sign.
template <class R>
R mod(R a, R b)
{
    R m = std::fmod(a, b);
    if (m != 0) {
        // fmod takes the dividend's sign, so -1 against 2 pi gives -1 and is moved up to 5.283.
        if ((b < 0) != (m < 0)) m += b;
    } else {
        m = std::copysign(R(0), b);
    }
    return m;
}

}  // namespace

template <class R>
void unwrap(R* angles, std::size_t count)
{
    // numpy's period 2 * pi is a double, whatever the values' type.
    const double pi = 3.141592653589793;
    const R period = R(2 * pi), high = R(2 * pi / 2), low = -high;
    R previous = count ? angles[0] : R(0), correction = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const R dd = angles[k] - previous;
        // Differences are taken between the original angles, so this one is saved before the
        // correction overwrites it.
        previous = angles[k];
        // Brings the jump into [-pi, pi). From 3.0 to -3.0, dd is -6 and ddmod 0.283, so step is
        // one turn and the angle becomes 3.283.
        R ddmod = mod(dd - low, period) + low;
        // A jump of exactly +pi wraps to -pi; restoring its sign makes the step zero.
        if (ddmod == low && dd > 0) ddmod = high;
        R step = ddmod - dd;
        if (std::fabs(dd) < high) step = 0;
        // The correction accumulates, so a turn found at one entry also shifts all later ones.
        correction += step;
        angles[k] = angles[k] + correction;
    }
}

template <class R>
void coherence(const R* pxx, const R* pyy, const R* pxy, std::size_t count, R* out)
{
    for (std::size_t k = 0; k < count; ++k) {
        const R a = std::hypot(pxy[2 * k], pxy[2 * k + 1]);
        // A bin where the cross spectrum and a power are both zero gives NaN, not 0.
        out[k] = a * a / pxx[k] / pyy[k];
    }
}

template void magnitudes<double>(const double*, std::size_t, double*);
template void magnitudes<long double>(const long double*, std::size_t, long double*);
template void angles<double>(const double*, std::size_t, double*);
template void angles<long double>(const long double*, std::size_t, long double*);
template void unwrap<double>(double*, std::size_t);
template void unwrap<long double>(long double*, std::size_t);
template void coherence<double>(const double*, const double*, const double*, std::size_t, double*);
template void coherence<long double>(const long double*, const long double*, const long double*,
                                     std::size_t, long double*);

}  // namespace frontend
}  // namespace vesk4
