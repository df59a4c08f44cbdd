// Spectrograms and averaged (Welch) spectra: the periodogram of every frame
// of a signal, each frame exactly frontend::periodogram() of its samples
// (one periodogram_plan for all of them),
// computed on the library's threads and written straight into the caller's
// output.  The average sums the frames in fixed blocks and then the blocks,
// in order, so its bits do not depend on the thread count.
#ifndef VESK4_FRONTEND_SHORT_TIME_POWER_HPP
#define VESK4_FRONTEND_SHORT_TIME_POWER_HPP

#include <atomic>
#include <cstddef>

#include "frontend/budget/estimate.hpp"
#include "frontend/periodogram/periodogram.hpp"
#include "frontend/short_time/short_time.hpp"

namespace vesk4 {
namespace frontend {

/// Samples as the caller holds them: sample j is x[j * stride] + i y[j * stride]
/// (y null for real samples), e.g. stride 2 for the parts of interleaved
/// complex numbers.
template <class R>
struct sample_view {
    const R* x = nullptr;
    const R* y = nullptr;
    std::size_t stride = 1;
};

/// Throws std::invalid_argument unless the settings make a periodogram
/// (check_periodogram) whose transform holds a whole frame: 2^p >= nperseg,
/// as scipy requires nfft >= nperseg.
void check_short_time(const frame_cut& cut, const periodogram_settings& s);

/// Bytes a short-time analysis holds beyond its input and output: for each
/// thread at work a frame's periodogram (the estimate of its construction,
/// estimate_cost, with its window) and the frame's own copy, and the block
/// sums of an average.
double short_time_work_bytes(element type, const frame_cut& cut, const periodogram_settings& s,
                             bool average);

/// Seconds the frames take on the library's threads: each the time of its
/// construction's estimate (estimate_cost) and as long again for detrending,
/// weighting and scaling.
double short_time_seconds(element type, const frame_cut& cut, const periodogram_settings& s);

/// The periodogram of every frame: out[frame * bins + k] for
/// bins = periodogram_bins(s), frame < cut.frames.  `done`, when given, counts
/// the frames finished (for progress).  Throws what check_short_time() and
/// periodogram() throw (the first by frame).
template <class R>
void spectrogram(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
                 R* out, std::atomic<std::size_t>* done = nullptr);

/// The mean of the frames' periodograms, out[0 .. bins - 1]: each block of
/// frames_per_block frames summed in order, those sums added in order, then
/// divided by the frame count.
template <class R>
void welch(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
           R* out, std::atomic<std::size_t>* done = nullptr);

}  // namespace frontend
}  // namespace vesk4

#endif
