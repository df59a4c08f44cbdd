// The periodogram of one frame as scipy.signal.periodogram defines it, on the
// library's transform: the block detrended, weighted by the mode's window
// (1 for "F0", the library's weights for "F8", "F16", "GX"), transformed by a
// "raw" construction of N = 2^p entries, and scaled as a density
// |X|^2 / (fs sum w^2) or a spectrum |X|^2 / (sum w)^2; one-sided for real
// samples (bins 0 .. N/2, the inner ones doubled) or two-sided in natural
// order (numpy.fft.fftfreq's).  A block longer than N is cut to its first N
// samples, as scipy cuts it to nfft.
//
// Every function here may run on many threads at once: each call constructs
// its own analyzer and writes only the caller's memory.
#ifndef VESK4_FRONTEND_PERIODOGRAM_HPP
#define VESK4_FRONTEND_PERIODOGRAM_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/periodogram/detrend.hpp"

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
    std::string mode = "F0";            ///< "F0", "F8", "F16" or "GX", "raw" allowed
    std::vector<double> values;         ///< the constructor's values ("GX": its width first)
    int exponent = 0;                   ///< N = 2^exponent (N = 1 for exponent <= 0)
    double fs = 1.0;                    ///< sampling rate: samples per unit of time
    detrend_kind detrend = detrend_kind::constant;
    bool onesided = true;               ///< bins 0 .. N/2 (real samples only)
    scaling_kind scaling = scaling_kind::density;
};

/// Throws std::invalid_argument with a message naming the fault unless the
/// settings make a periodogram: a mode of exactly one of the tags F0, F8,
/// F16, GX (and "raw"), an exponent of at most 30, a finite positive fs, and
/// for "GX" a width among the values.
void check_periodogram(const periodogram_settings& s);

/// The transform length N and the count of output bins: N / 2 + 1 one-sided,
/// N two-sided.
std::size_t periodogram_length(const periodogram_settings& s);
std::size_t periodogram_bins(const periodogram_settings& s);

/// The frequency of each output bin in cycles per unit of time, bit for bit
/// numpy.fft.rfftfreq(N, 1 / fs) one-sided and numpy.fft.fftfreq(N, 1 / fs)
/// two-sided: k * (1 / (N * (1 / fs))).  Writes periodogram_bins(s) entries.
void periodogram_frequencies(const periodogram_settings& s, double* frequencies);

/// The window weights of the settings' mode for n samples (vesk4::window_weights).
std::vector<double> periodogram_window(const periodogram_settings& s, std::size_t n);

/// One frame: the periodogram of samples x + i y (y null for real samples)
/// j = 0 .. n-1, written to out[0 .. periodogram_bins(s) - 1].  R is double
/// or long double, the element type of the transform.  Throws
/// std::invalid_argument for settings check_periodogram() refuses, for no
/// samples (n = 0) and for one-sided settings with imaginary parts; the
/// library's exceptions (std::bad_alloc included) pass through.  Only the
/// first N samples are read.
template <class R>
void periodogram(const R* x, const R* y, std::size_t n, const periodogram_settings& s, R* out);

/// periodogram() of many blocks of the same settings and length n (the frames
/// of a spectrogram): what depends only on those, the checked mode, the
/// window weights and the scale factor, worked out once.  frame() gives the
/// bits periodogram() gives; a plan may be shared by threads.
template <class R>
class periodogram_plan {
public:
    /// Throws what periodogram() throws for these settings and n.
    periodogram_plan(const periodogram_settings& s, std::size_t n);
    /// The periodogram of the n samples x + i y (y null for real samples).
    void frame(const R* x, const R* y, R* out) const;

private:
    periodogram_settings settings_;
    std::size_t count_ = 0;   // samples transformed: min(n, N)
    std::string mode_;        // the construction's mode text
    std::vector<double> window_;
    R scale_ = R(0);
};

/// The scaling step alone, for a caller that holds the transform X = re + i im
/// (natural order, N entries) of the detrended block weighted by `window`
/// (its samples' weights, one per sample transformed): the periodogram bins
/// written to out, the bits periodogram() gives for the same block.
template <class R>
void scale_periodogram(const R* re, const R* im, const std::vector<double>& window,
                       const periodogram_settings& s, R* out);

}  // namespace frontend
}  // namespace vesk4

#endif
