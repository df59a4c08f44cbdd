// The periodogram frame (periodogram.hpp): detrend a copy of the block, let a
// "raw" construction transform it with the mode's window, scale |X|^2.
#include "frontend/periodogram.hpp"
#include "frontend/printable.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "frontend/mode.hpp"
#include "vesk/vesk.hpp"
#include "vesk/window.hpp"

namespace vesk4 {
namespace frontend {

namespace {

// The tag of the settings' mode, once the mode text has been checked.
std::string periodogram_tag(const periodogram_settings& s)
{
    // check_mode throws on a malformed text, so only a known tag reaches the test below. "raw" may
    // be present or absent: the result carries the tag alone.
    const mode_choice m = check_mode(s.mode);
    if (m.tag != "F0" && m.tag != "F8" && m.tag != "F16" && m.tag != "GX")
        throw std::invalid_argument("mode \"" + printable(s.mode) + "\" makes no periodogram: its tag " + m.tag +
                                    " is not one of F0, F8, F16, GX");
    return m.tag;
}

double gauss_width(const periodogram_settings& s) { return s.values.empty() ? 0.0 : s.values[0]; }

}  // namespace

void check_periodogram(const periodogram_settings& s)
{
    const std::string tag = periodogram_tag(s);
    if (s.exponent > 30)
        throw std::invalid_argument("transform exponent p = " + std::to_string(s.exponent) +
                                    " exceeds the limit 30");
    if (!(s.fs > 0) || !std::isfinite(s.fs))
        throw std::invalid_argument("sampling rate fs = " + std::to_string(s.fs) +
                                    " must be finite and positive");
    if (tag == "GX" && !(gauss_width(s) > 0 && std::isfinite(gauss_width(s))))
        throw std::invalid_argument("mode \"" + printable(s.mode) +
                                    "\" needs its Gaussian width in samples, finite and positive, "
                                    "as its first value");
}

std::size_t periodogram_length(const periodogram_settings& s)
{
    return s.exponent >= 1 ? std::size_t(1) << s.exponent : 1;
}

// One side runs from 0 to N/2 inclusive: 5 bins for N = 8, and 1 for N = 1. The arrays that
// periodogram_frequencies and scale_bins fill need this many entries.
std::size_t periodogram_bins(const periodogram_settings& s)
{
    const std::size_t length = periodogram_length(s);
    return s.onesided ? length / 2 + 1 : length;
}

void periodogram_frequencies(const periodogram_settings& s, double* frequencies)
{
    const std::size_t length = periodogram_length(s);
    const double step = 1.0 / (static_cast<double>(length) * (1.0 / s.fs));
    const std::size_t bins = periodogram_bins(s);
    // fftfreq: 0 .. (N - 1) / 2, then -(N / 2) .. -1.
    const std::size_t positive = s.onesided ? bins : (length - 1) / 2 + 1;
    // For N = 8 on both sides, `positive` is 4: k = 0 to 3 keep their index and k = 4 to 7 become
    // -4 to -1. On one side all five bins lie below `positive`, so bin N/2 keeps a positive
    // frequency.
    for (std::size_t k = 0; k < bins; ++k) {
        const double index = k < positive ? static_cast<double>(k)
                                          : static_cast<double>(k) - static_cast<double>(length);
        frequencies[k] = index * step;
    }
}

std::vector<double> periodogram_window(const periodogram_settings& s, std::size_t n)
{
    std::vector<double> w(n);
    window_weights(periodogram_tag(s), static_cast<int>(n), gauss_width(s), w.data());
    return w;
}

namespace {

// 1 / (fs sum w^2) or 1 / (sum w)^2, the sums in long double in the weights' order.
template <class R>
R scale_factor(const std::vector<double>& window, const periodogram_settings& s)
{
    long double sum = 0, squares = 0;
    for (double w : window) sum += w, squares += static_cast<long double>(w) * w;
    // Density divides by the sampling rate times the summed squares, the other scaling by the
    // squared sum: four weights of 1 at fs = 2 give 1/8 and 1/16.
    const long double factor = s.scaling == scaling_kind::density
                                   ? 1.0L / (static_cast<long double>(s.fs) * squares)
                                   : 1.0L / (sum * sum);
    return static_cast<R>(factor);
}

template <class R>
void scale_bins(const R* re, const R* im, R scale, const periodogram_settings& s, R* out)
{
    const std::size_t length = periodogram_length(s), bins = periodogram_bins(s);
    for (std::size_t k = 0; k < bins; ++k) {
        R power = (re[k] * re[k] + im[k] * im[k]) * scale;
        // One side holds the power of both: all bins but 0 and N/2 doubled.
        if (s.onesided && k != 0 && 2 * k != length) power = power + power;
        out[k] = power;
    }
}

}  // namespace

// For a transform the caller already has: `window` must hold the weights that were applied to its
// samples, since the scale is derived from them on each call.
template <class R>
void scale_periodogram(const R* re, const R* im, const std::vector<double>& window,
                       const periodogram_settings& s, R* out)
{
    scale_bins(re, im, scale_factor<R>(window, s), s, out);
}

template <class R>
periodogram_plan<R>::periodogram_plan(const periodogram_settings& s, std::size_t n) : settings_(s)
{
    // Comes first because the steps below rely on checked settings: a tag that makes a
    // periodogram, an exponent of at most 30 and a positive fs to divide by.
    check_periodogram(s);
    if (n == 0) throw std::invalid_argument("periodogram: no samples");
    // Samples past the transform length are left out, and the window spans the samples used, not
    // the transform: with p = 8, a block of 1000 uses 256 and a block of 100 uses 100.
    count_ = std::min(n, periodogram_length(s));
    // Rebuilt from the tag, so the spelling is fixed whatever blanks or word order the settings
    // had; frame compares it with "GX raw".
    mode_ = periodogram_tag(s) + " raw";
    window_ = periodogram_window(s, count_);
    scale_ = scale_factor<R>(window_, s);
}

// x, and y unless it is null, must hold count_ samples. They are copied because detrend works in
// place, and the real and imaginary parts each lose their own mean or line.
template <class R>
void periodogram_plan<R>::frame(const R* x, const R* y, R* out) const
{
    const periodogram_settings& s = settings_;
    if (s.onesided && y)
        throw std::invalid_argument("periodogram: a one-sided spectrum needs real samples; "
                                    "complex ones take both sides");
    std::vector<R> re(x, x + count_), im(count_, R(0));
    if (y) std::copy(y, y + count_, im.begin());
    detrend(re.data(), count_, s.detrend);
    if (y) detrend(im.data(), count_, s.detrend);

    const int samples = static_cast<int>(count_);
    std::unique_ptr<vesk<R>> a;
    // The Gaussian mode takes its width ahead of the two values the other tags get, the order
    // constructor_values gives for that family.
    if (mode_ == "GX raw")
        a.reset(new vesk<R>(re.data(), im.data(), samples, s.exponent, mode_, gauss_width(s), 0.0, 0.0));
    else
        a.reset(new vesk<R>(re.data(), im.data(), samples, s.exponent, mode_, 0.0, 0.0));
    // Assigning an empty vector gives the buffers back before the scaling; clear() would keep
    // their capacity.
    re = std::vector<R>();
    im = std::vector<R>();
    scale_bins(a->re, a->im, scale_, s, out);
}

template <class R>
void periodogram(const R* x, const R* y, std::size_t n, const periodogram_settings& s, R* out)
{
    periodogram_plan<R>(s, n).frame(x, y, out);
}

// The template bodies are in this file, so a sample type can be linked from elsewhere only if it
// is instantiated here.
#define VESK4_PERIODOGRAM(R)                                                                   \
    template void periodogram<R>(const R*, const R*, std::size_t, const periodogram_settings&, \
                                 R*);                                                          \
    template void scale_periodogram<R>(const R*, const R*, const std::vector<double>&,         \
                                       const periodogram_settings&, R*);                        \
    template class periodogram_plan<R>;
VESK4_PERIODOGRAM(double)
VESK4_PERIODOGRAM(long double)
#undef VESK4_PERIODOGRAM

}  // namespace frontend
}  // namespace vesk4
