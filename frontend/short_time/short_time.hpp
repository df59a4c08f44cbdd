// Short-time analysis: a signal cut into overlapping frames as scipy.signal
// cuts them (nperseg samples, a step of nperseg - noverlap, full frames only,
// each time at the frame's centre), and the loop that runs the frames on the
// library's threads in fixed blocks, so that no result depends on the
// thread count.
#ifndef VESK4_FRONTEND_SHORT_TIME_HPP
#define VESK4_FRONTEND_SHORT_TIME_HPP

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <vector>

#include "frontend/threads/parallel_for.hpp"

namespace vesk4 {
namespace frontend {

/// How n samples fall into frames: frame i holds samples
/// [i * step, i * step + length); the samples after the last full frame are
/// left out, as scipy.signal.spectrogram and welch leave them.
struct frame_cut {
    std::size_t samples = 0;  ///< n
    std::size_t length = 0;   ///< nperseg
    std::size_t overlap = 0;  ///< noverlap
    std::size_t step = 0;     ///< nperseg - noverlap
    std::size_t frames = 0;   ///< (n - noverlap) / step

    /// First sample of a frame.
    std::size_t start(std::size_t frame) const { return frame * step; }
    /// Time of a frame's centre in units of 1 / fs: (nperseg / 2 + frame * step) / fs,
    /// formed as scipy forms it; `first` samples later for a block that starts there.
    double centre(std::size_t frame, double fs, long long first = 0) const;
};

/// The two short-time analyses: every frame's periodogram, or their mean.
enum class short_time_kind { spectrogram, average };

/// scipy.signal's default overlap: nperseg / 8 for a spectrogram (less
/// overlap, frames more nearly independent), nperseg / 2 for an average.
long long default_overlap(short_time_kind kind, long long nperseg);

/// The frames of n samples; noverlap defaults to default_overlap(kind, nperseg).
/// Throws std::invalid_argument naming the limit for nperseg < 1, nperseg > n,
/// noverlap < 0 and noverlap >= nperseg.
frame_cut cut_frames(long long samples, long long nperseg, std::optional<long long> noverlap,
                     short_time_kind kind);

/// The frames' centre times, in seconds for a rate fs in Hz, counted from
/// `first` samples before the signal (the start of the file it was read from).
std::vector<double> frame_times(const frame_cut& cut, double fs, long long first = 0);

/// Frames per block of the frame loop: a block is one task on the threads,
/// and the unit of the ordered sums of an average.
constexpr std::size_t frames_per_block = 32;

/// Blocks of a frame loop over `frames` frames.
inline std::size_t frame_blocks(std::size_t frames)
{
    return (frames + frames_per_block - 1) / frames_per_block;
}

/// Runs body(block, first_frame, end_frame) once for every block of
/// frames_per_block frames (the last may be shorter), on the calling thread
/// and the library's workers.  Once a block has thrown (a cancellation, a
/// fault) the blocks not yet started are skipped; the first exception by
/// block is rethrown when the running ones have finished.
template <class Body>
void for_each_frame_block(std::size_t frames, Body body)
{
    parallel_for(frame_blocks(frames), [&](std::size_t block) {
        const std::size_t first = block * frames_per_block;
        const std::size_t end = first + frames_per_block < frames ? first + frames_per_block : frames;
        body(block, first, end);
    });
}

}  // namespace frontend
}  // namespace vesk4

#endif
