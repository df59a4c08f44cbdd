// The periodogram of one frame as scipy.signal defines it: the block
// detrended, multiplied by its window weights (the library's modes "F0",
// "F8", "F16", "GX", or any weights the caller gives), transformed at any
// length nfft (zero padding, frame_dft), and scaled as a density
// |X|^2 / (fs sum w^2) or a spectrum |X|^2 / (sum w)^2; one-sided for real
// samples (bins 0 .. nfft/2, the inner ones doubled) or two-sided in natural
// order (numpy.fft.fftfreq's).  Beside the power, the frame's cross spectrum
// with a second signal (conj(X) Y, scaled and doubled as the power) and its
// scaled transform X sqrt(scale) (a short-time Fourier transform's column).
// A block longer than nfft is cut to its first nfft samples, as scipy cuts it.
//
// A plan is made once for the settings and frame length and shared by
// threads; each thread brings its own frame_work, so a frame allocates nothing.
#ifndef VESK4_FRONTEND_PERIODOGRAM_HPP
#define VESK4_FRONTEND_PERIODOGRAM_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/periodogram/detrend.hpp"
#include "frontend/periodogram/frame_dft.hpp"

namespace vesk4 {
namespace frontend {

enum class scaling_kind { density, spectrum };

/// "density" or "spectrum"; throws std::invalid_argument for any other text.
inline scaling_kind scaling_from_name(const std::string& name)
{
    if (name == "density") return scaling_kind::density;
    if (name == "spectrum") return scaling_kind::spectrum;
    throw std::invalid_argument("scaling \"" + name + "\" is not one of density, spectrum");
}
inline const char* scaling_name(scaling_kind kind)
{
    return kind == scaling_kind::spectrum ? "spectrum" : "density";
}

/// What one periodogram frame is made of; check_periodogram() says whether it
/// can be made.
struct periodogram_settings {
    std::string mode = "F0";            ///< "F0", "F8", "F16" or "GX", "raw" allowed (no weights given)
    std::vector<double> values;         ///< the constructor's values ("GX": its width first)
    std::vector<double> weights;        ///< the window, one weight per sample; empty: the mode's
    int exponent = 0;                   ///< nfft = 2^exponent (1 for exponent <= 0) when nfft is 0
    std::size_t nfft = 0;               ///< the transform length, any size; 0: 2^exponent
    double fs = 1.0;                    ///< sampling rate: samples per unit of time
    detrend_kind detrend = detrend_kind::constant;
    bool onesided = true;               ///< bins 0 .. nfft/2 (real samples only)
    scaling_kind scaling = scaling_kind::density;
};

/// Throws std::invalid_argument with a message naming the fault unless the
/// settings make a periodogram: without weights a mode of exactly one of the
/// tags F0, F8, F16, GX (and "raw", for "GX" a width among the values), an
/// exponent of at most 30 (when nfft is 0), and a finite positive fs.
void check_periodogram(const periodogram_settings& s);

/// The transform length nfft and the count of output bins: nfft / 2 + 1
/// one-sided, nfft two-sided.
std::size_t periodogram_length(const periodogram_settings& s);
std::size_t periodogram_bins(const periodogram_settings& s);

/// The frequency of each output bin in cycles per unit of time, bit for bit
/// numpy.fft.rfftfreq(nfft, 1 / fs) one-sided and numpy.fft.fftfreq(nfft, 1 / fs)
/// two-sided: k * (1 / (nfft * (1 / fs))).  Writes periodogram_bins(s) entries.
void periodogram_frequencies(const periodogram_settings& s, double* frequencies);

/// The window weights for n samples: the settings' weights (which must hold
/// n, else std::invalid_argument) or the mode's (vesk4::window_weights).
std::vector<double> periodogram_window(const periodogram_settings& s, std::size_t n);

/// A thread's buffers for the frames of one plan (periodogram_plan::work()).
template <class R>
struct frame_work {
    std::vector<R> re, im, out_re, out_im, other_re, other_im;
};

/// What depends only on the settings and the frame length n: the checked
/// window, the transform plan and the scale factor, worked out once.
template <class R>
class periodogram_plan {
public:
    /// Throws std::invalid_argument for settings check_periodogram() refuses
    /// and for no samples (n = 0); std::bad_alloc passes through.
    periodogram_plan(const periodogram_settings& s, std::size_t n);

    const periodogram_settings& settings() const { return settings_; }
    std::size_t bins() const { return periodogram_bins(settings_); }
    /// Buffers sized for this plan.
    frame_work<R> work() const;

    /// The periodogram of the n samples x[j * stride] + i y[j * stride] (y
    /// null for real samples) into out[0 .. bins() - 1].  Throws
    /// std::invalid_argument for one-sided settings with imaginary parts.
    void power(const R* x, const R* y, std::size_t stride, frame_work<R>& w, R* out) const;
    /// The scaled transform X_k sqrt(scale), k < bins(), as interleaved
    /// pairs out[2k] + i out[2k + 1] (nothing doubled).
    void spectrum(const R* x, const R* y, std::size_t stride, frame_work<R>& w, R* out) const;
    /// The cross spectrum conj(X_k) Y_k scale of the frames x + i y and
    /// u + i v (both transformed as power() transforms one), the inner
    /// one-sided bins doubled, as interleaved pairs.
    void cross(const R* x, const R* y, const R* u, const R* v, std::size_t stride, frame_work<R>& w,
               R* out) const;

    /// cross() into out[0 .. 2 bins() - 1], then from the same transforms the
    /// periodograms of x + i y and of u + i v (power()'s bits) into the next
    /// bins() values each: what a coherence needs, each frame transformed once.
    void joint(const R* x, const R* y, const R* u, const R* v, std::size_t stride, frame_work<R>& w,
               R* out) const;

    /// power() with buffers of its own (contiguous samples).
    void frame(const R* x, const R* y, R* out) const;

private:
    // The frame's samples detrended, weighted and padded into w.re/w.im, then
    // transformed into w.out_re/w.out_im.
    void transform(const R* x, const R* y, std::size_t stride, frame_work<R>& w) const;

    periodogram_settings settings_;
    std::size_t count_ = 0;   // samples transformed: min(n, nfft)
    std::vector<R> window_;   // the weights as R
    bool unweighted_ = false; // every weight 1: the multiplication left out (the same bits)
    frame_dft<R> dft_;
    R scale_ = R(0);
    R root_scale_ = R(0);
};

/// One frame: periodogram_plan(s, n).frame(x, y, out).
template <class R>
void periodogram(const R* x, const R* y, std::size_t n, const periodogram_settings& s, R* out);

/// The scaling step alone, for a caller that holds the transform X = re + i im
/// (natural order, nfft entries) of the detrended block weighted by `window`
/// (its samples' weights, one per sample transformed): the periodogram bins
/// written to out, the bits periodogram() gives for the same block.
template <class R>
void scale_periodogram(const R* re, const R* im, const std::vector<double>& window,
                       const periodogram_settings& s, R* out);

}  // namespace frontend
}  // namespace vesk4

#endif
