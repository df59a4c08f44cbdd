// The inverse of a short-time Fourier transform as scipy.signal.istft forms
// it: each frame's spectrum transformed back (any length nfft, one-sided
// spectra completed by their conjugate mirror), cut to nperseg samples,
// scaled back, weighted by the window and added in frame order at its
// place; beside it the sum of the squared weights at each sample, by which
// the caller divides.
#ifndef VESK4_FRONTEND_OVERLAP_ADD_HPP
#define VESK4_FRONTEND_OVERLAP_ADD_HPP

#include <cstddef>
#include <vector>

namespace vesk4 {
namespace frontend {

/// What the frames of one inverse share.
struct overlap_add_settings {
    std::size_t nfft = 0;           ///< transform length
    std::size_t bins = 0;           ///< spectrum entries per frame given
    bool onesided = true;           ///< bins 0 .. nfft/2 of a real signal's spectrum
    std::vector<double> window;     ///< nperseg weights
    std::size_t step = 0;           ///< nperseg - noverlap
    double scale = 1.0;             ///< sum(w), or sqrt(fs sum(w^2)): undoes the forward scaling
};

/// Output samples of `frames` frames: nperseg + (frames - 1) step.
std::size_t overlap_add_length(const overlap_add_settings& s, std::size_t frames);

/// Frames z[(i * bins + k) * 2 + 0/1] (interleaved parts) inverted and added
/// into out_re (and out_im, two-sided only; null one-sided), each
/// overlap_add_length() entries, zeroed first.  Spectra with fewer than
/// nfft / 2 + 1 (one-sided) or nfft (two-sided) entries are completed with
/// zeros, longer ones cut, as numpy.fft.irfft and ifft do.  The transforms
/// run on the library's threads, the additions in frame order.  Throws
/// std::invalid_argument for settings that make no frame.
template <class R>
void overlap_add(const R* z, std::size_t frames, const overlap_add_settings& s, R* out_re, R* out_im);

/// The squared weights added at each output sample, in frame order.
void overlap_norm(const overlap_add_settings& s, std::size_t frames, double* norm);

}  // namespace frontend
}  // namespace vesk4

#endif
