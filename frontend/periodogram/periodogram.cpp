// The periodogram frame (periodogram.hpp): detrend a copy of the block,
// weight it, transform it at nfft entries, scale X.
#include "frontend/periodogram/periodogram.hpp"
#include "frontend/text/printable.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frontend/spectra/mode.hpp"
#include "vesk/window.hpp"

namespace vesk4 {
namespace frontend {

namespace {

// The tag of the settings' mode, once the mode text has been checked.
std::string periodogram_tag(const periodogram_settings& s)
{
    const mode_choice m = check_mode(s.mode);
    if (!makes_periodogram(m))
        throw std::invalid_argument("mode \"" + printable(s.mode) + "\" makes no periodogram: its tag " + m.tag +
                                    " is not one of " + periodogram_tags_text());
    return m.tag;
}

// An empty list gives 0, so a missing width goes through the "GX" check in the same way as a
// stated width of 0.
double gauss_width(const periodogram_settings& s) { return s.values.empty() ? 0.0 : s.values[0]; }

}  // namespace

void check_periodogram(const periodogram_settings& s)
{
    // Given weights replace the mode, whose text is then not looked at. Their count is checked
    // later, in periodogram_window(), where the frame length is known.
    if (s.weights.empty()) {
        const std::string tag = periodogram_tag(s);
        if (tag == "GX" && !vesk4::usable_gauss_width(gauss_width(s)))
            throw std::invalid_argument("mode \"" + printable(s.mode) +
                                        "\" needs its Gaussian width in samples, finite and positive, "
                                        "as its first value");
    }
    // The exponent counts only when nfft is 0. The bound must hold before periodogram_length()
    // shifts by it.
    if (s.nfft == 0 && s.exponent > vesk4::max_exponent)
        throw std::invalid_argument("transform exponent p = " + std::to_string(s.exponent) +
                                    " exceeds the limit " + std::to_string(vesk4::max_exponent));
    // Written as !(fs > 0) so that a NaN is refused too, which fs <= 0 would let by.
    if (!(s.fs > 0) || !std::isfinite(s.fs))
        throw std::invalid_argument("sampling rate fs = " + std::to_string(s.fs) +
                                    " must be finite and positive");
}

std::size_t periodogram_length(const periodogram_settings& s)
{
    // A nonzero nfft wins over the exponent; otherwise 10 gives 1024, and 0 or a negative exponent
    // gives 1.
    if (s.nfft) return s.nfft;
    return s.exponent >= 1 ? std::size_t(1) << s.exponent : 1;
}

std::size_t periodogram_bins(const periodogram_settings& s)
{
    const std::size_t length = periodogram_length(s);
    // Length 8 gives 5 bins, the last at half the sampling rate; length 7 gives 4, the last just
    // below it.
    return s.onesided ? length / 2 + 1 : length;
}

void periodogram_frequencies(const periodogram_settings& s, double* frequencies)
{
    const std::size_t length = periodogram_length(s);
    // The rounding steps follow numpy's; the shorter fs / length could differ in the last bit.
    const double step = 1.0 / (static_cast<double>(length) * (1.0 / s.fs));
    const std::size_t bins = periodogram_bins(s);
    // fftfreq: 0 .. (N - 1) / 2, then -(N / 2) .. -1.
    const std::size_t positive = s.onesided ? bins : (length - 1) / 2 + 1;
    for (std::size_t k = 0; k < bins; ++k) {
        // Two-sided, length 5 has positive = 3 and the indices 0, 1, 2, -2, -1; length 4 has
        // positive = 2 and 0, 1, -2, -1. One-sided, positive equals bins, so the bin at N/2 keeps
        // its plus sign.
        const double index = k < positive ? static_cast<double>(k)
                                          : static_cast<double>(k) - static_cast<double>(length);
        frequencies[k] = index * step;
    }
}

std::vector<double> periodogram_window(const periodogram_settings& s, std::size_t n)
{
    if (!s.weights.empty()) {
        // n is the count of samples transformed, not the block's length: a plan for blocks of 1000
        // samples with nfft = 256 asks for 256 weights.
        if (s.weights.size() != n)
            throw std::invalid_argument("the window has " + std::to_string(s.weights.size()) +
                                        " weights for frames of " + std::to_string(n) + " samples");
        return s.weights;
    }
    std::vector<double> w(n);
    window_weights(periodogram_tag(s), static_cast<int>(n), gauss_width(s), w.data());
    return w;
}

namespace {

// 1 / (fs sum w^2) or 1 / (sum w)^2, the sums in long double in the weights' order.
long double scale_factor(const std::vector<double>& window, const periodogram_settings& s)
{
    // Four weights of 1 at fs = 2 give 1 / (2 * 4) = 0.125 as a density and 1 / 4^2 = 0.0625 as a
    // spectrum. Each weight is widened before it is squared, so the product is not rounded to
    // double first.
    long double sum = 0, squares = 0;
    for (double w : window) sum += w, squares += static_cast<long double>(w) * w;
    return s.scaling == scaling_kind::density ? 1.0L / (static_cast<long double>(s.fs) * squares)
                                              : 1.0L / (sum * sum);
}

// Whether one-sided bin k of a transform of `length` entries stands for two.
inline bool doubled(bool onesided, std::size_t k, std::size_t length)
{
    // For length 8 this picks bins 1, 2 and 3 but not 4. For length 7, 2k never equals the length,
    // so the last bin, 3, is doubled as well.
    return onesided && k != 0 && 2 * k != length;
}

// power(), joint() and scale_periodogram() share this loop, which is what keeps their bits alike.
// It reads just the first bins entries of re and im, so the upper half of a one-sided transform is
// ignored.
template <class R>
void scale_bins(const R* re, const R* im, R scale, const periodogram_settings& s, R* out)
{
    const std::size_t length = periodogram_length(s), bins = periodogram_bins(s);
    for (std::size_t k = 0; k < bins; ++k) {
        R power = (re[k] * re[k] + im[k] * im[k]) * scale;
        // One side holds the power of both: all bins but 0 and N/2 doubled.
        if (doubled(s.onesided, k, length)) power = power + power;
        out[k] = power;
    }
}

}  // namespace

template <class R>
void scale_periodogram(const R* re, const R* im, const std::vector<double>& window,
                       const periodogram_settings& s, R* out)
{
    // The factor is rounded to R once, after the long double work, as the plan's constructor does;
    // rounding earlier would break the match with periodogram().
    scale_bins(re, im, static_cast<R>(scale_factor(window, s)), s, out);
}

// The comma expression runs the check before the length is worked out and the transform is
// planned; in the constructor's body it would come too late, as members are initialised first.
template <class R>
periodogram_plan<R>::periodogram_plan(const periodogram_settings& s, std::size_t n)
    : settings_(s), dft_((check_periodogram(s), periodogram_length(s)))
{
    if (n == 0) throw std::invalid_argument("periodogram: no samples");
    // The window is made for the cut length, so the sums in the scale factor cover just the
    // samples that are transformed.
    count_ = std::min(n, periodogram_length(s));
    const std::vector<double> w = periodogram_window(s, count_);
    window_.assign(w.begin(), w.end());
    unweighted_ = std::all_of(w.begin(), w.end(), [](double v) { return v == 1.0; });
    const long double scale = scale_factor(w, s);
    scale_ = static_cast<R>(scale);
    // The root is taken of the long double value, not of the already rounded scale_, which would
    // add a second rounding.
    root_scale_ = static_cast<R>(std::sqrt(scale));
}

template <class R>
frame_work<R> periodogram_plan<R>::work() const
{
    const std::size_t length = periodogram_length(settings_);
    frame_work<R> w;
    // These zeros are the padding. transform() overwrites the first count_ entries and relies on
    // the rest staying zero, so a frame_work must not be filled elsewhere or passed to a plan of
    // another length. other_re and other_im start empty; cross() sizes them.
    w.re.assign(length, R(0));
    w.im.assign(length, R(0));
    w.out_re.resize(length);
    w.out_im.resize(length);
    return w;
}

template <class R>
void periodogram_plan<R>::transform(const R* x, const R* y, std::size_t stride, frame_work<R>& w) const
{
    // Complex samples have no conjugate symmetry, so the bins a one-sided result leaves out would
    // hold power of their own.
    if (settings_.onesided && y)
        throw std::invalid_argument("periodogram: a one-sided spectrum needs real samples; "
                                    "complex ones take both sides");
    const std::size_t n = count_;
    R* re = w.re.data();
    R* im = w.im.data();
    // The strided samples are gathered into the work buffer first, because detrend() works in
    // place and the caller's data is const. The trend is removed before the weights are applied:
    // the fit is to the samples, not to their tapered values.
    for (std::size_t j = 0; j < n; ++j) re[j] = x[j * stride];
    detrend(re, n, settings_.detrend);
    if (!unweighted_)
        for (std::size_t j = 0; j < n; ++j) re[j] = re[j] * window_[j];
    // For real samples im is left alone and may still hold an earlier complex frame; the null
    // pointer given to forward() keeps those values out of the result.
    if (y) {
        for (std::size_t j = 0; j < n; ++j) im[j] = y[j * stride];
        detrend(im, n, settings_.detrend);
        if (!unweighted_)
            for (std::size_t j = 0; j < n; ++j) im[j] = im[j] * window_[j];
    }
    // Entries n .. nfft - 1 stay the zeros work() put there.
    dft_.forward(re, y ? im : nullptr, w.out_re.data(), w.out_im.data());
}

template <class R>
void periodogram_plan<R>::power(const R* x, const R* y, std::size_t stride, frame_work<R>& w, R* out) const
{
    transform(x, y, stride, w);
    scale_bins(w.out_re.data(), w.out_im.data(), scale_, settings_, out);
}

template <class R>
void periodogram_plan<R>::spectrum(const R* x, const R* y, std::size_t stride, frame_work<R>& w,
                                   R* out) const
{
    transform(x, y, stride, w);
    const std::size_t bins = this->bins();
    // The squared modulus of a pair is the bin's power before any one-sided doubling. out must
    // hold 2 bins() values.
    for (std::size_t k = 0; k < bins; ++k) {
        out[2 * k] = w.out_re[k] * root_scale_;
        out[2 * k + 1] = w.out_im[k] * root_scale_;
    }
}

template <class R>
void periodogram_plan<R>::cross(const R* x, const R* y, const R* u, const R* v, std::size_t stride,
                                frame_work<R>& w, R* out) const
{
    transform(x, y, stride, w);
    // The second transform() reuses re, im and the out buffers, so the first result is moved aside
    // by swapping. On the first call the swapped-in vectors are empty and the resize allocates
    // them; later calls with the same frame_work find them at full size.
    w.other_re.swap(w.out_re);
    w.other_im.swap(w.out_im);
    w.out_re.resize(w.other_re.size());
    w.out_im.resize(w.other_im.size());
    transform(u, v, stride, w);
    const std::size_t bins = this->bins(), length = periodogram_length(settings_);
    for (std::size_t k = 0; k < bins; ++k) {
        // For X = 1 + 2i and Y = 3 + 4i this gives 3 + 8 = 11 and 4 - 6 = -2, that is (1 - 2i)(3 +
        // 4i) = 11 - 2i, before scaling.
        const R a = w.other_re[k], b = w.other_im[k], c = w.out_re[k], d = w.out_im[k];
        // conj(a + i b) (c + i d)
        R re = (a * c + b * d) * scale_, im = (a * d - b * c) * scale_;
        if (doubled(settings_.onesided, k, length)) re = re + re, im = im + im;
        out[2 * k] = re;
        out[2 * k + 1] = im;
    }
}

template <class R>
void periodogram_plan<R>::joint(const R* x, const R* y, const R* u, const R* v, std::size_t stride,
                                frame_work<R>& w, R* out) const
{
    // Relies on cross() leaving the first transform in other_re/other_im and the second in
    // out_re/out_im. With 5 bins, out[0 .. 9] is the cross spectrum, out[10 .. 14] the first power
    // and out[15 .. 19] the second.
    cross(x, y, u, v, stride, w, out);
    const std::size_t bins = this->bins();
    scale_bins(w.other_re.data(), w.other_im.data(), scale_, settings_, out + 2 * bins);
    scale_bins(w.out_re.data(), w.out_im.data(), scale_, settings_, out + 3 * bins);
}

template <class R>
void periodogram_plan<R>::frame(const R* x, const R* y, R* out) const
{
    // Allocates buffers on each call; a loop over frames should keep one work() and call power().
    frame_work<R> w = work();
    power(x, y, 1, w, out);
}

template <class R>
void periodogram(const R* x, const R* y, std::size_t n, const periodogram_settings& s, R* out)
{
    periodogram_plan<R>(s, n).frame(x, y, out);
}

// The templates are defined in this file, so callers can link just the types listed below the
// macro.
#define VESK4_PERIODOGRAM(R)                                                                   \
    template void periodogram<R>(const R*, const R*, std::size_t, const periodogram_settings&, \
                                 R*);                                                          \
    template void scale_periodogram<R>(const R*, const R*, const std::vector<double>&,         \
                                       const periodogram_settings&, R*);                        \
    template struct frame_work<R>;                                                             \
    template class periodogram_plan<R>;
VESK4_PERIODOGRAM(double)
VESK4_PERIODOGRAM(long double)
#undef VESK4_PERIODOGRAM

}  // namespace frontend
}  // namespace vesk4
