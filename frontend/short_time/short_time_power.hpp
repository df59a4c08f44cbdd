// The values of every frame of a short-time analysis, and their averages:
// each frame's periodogram, cross spectrum with a second signal, or scaled
// transform, by one periodogram_plan shared by the threads (each block of
// frames with its own buffers), written straight into the caller's output.
// The mean adds the frames in frontend::frame_mean's order and the median
// takes each bin's middle value, so no result depends on the thread count.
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

/// What a frame gives: its periodogram (bins values), its cross spectrum
/// conj(X) Y with a second signal, or its transform X sqrt(scale) (both
/// 2 bins values: interleaved real and imaginary parts), or for a coherence
/// the cross spectrum and then both signals' periodograms (4 bins values,
/// periodogram_plan::joint).
enum class frame_value { power, cross, spectrum, joint };

/// How frames are averaged: the mean (frame_mean's order) or the median of
/// each bin (of the real and imaginary parts apart) divided by
/// median_bias(frames), as scipy.signal.welch(average='median').
enum class frame_average { mean, median };

/// "mean" or "median"; throws std::invalid_argument naming both otherwise.
frame_average average_from_name(const std::string& name);

/// The median's bias for m frames: 1 + sum over i = 1 .. (m - 1) / 2 of
/// 1 / (2i + 1) - 1 / (2i), the ratio of the median to the mean of m
/// chi-squared values of two degrees of freedom.
double median_bias(std::size_t frames);

/// Values per frame: periodogram_bins(s), twice that for complex values, four
/// times for joint ones.
std::size_t frame_width(frame_value v, const periodogram_settings& s);

/// Throws std::invalid_argument unless the settings make a periodogram
/// (check_periodogram) whose transform holds a whole frame: nfft >= nperseg,
/// as scipy requires.
void check_short_time(const frame_cut& cut, const periodogram_settings& s);

/// Bytes a short-time analysis holds beyond its input and output: for each
/// thread at work a frame's buffers and the transform's, the block sums of a
/// mean, every frame for a median.
double short_time_work_bytes(element type, const frame_cut& cut, const periodogram_settings& s,
                             bool average);

/// Seconds the frames take on the library's threads: each the time of its
/// transform's estimate and as long again for detrending, weighting and scaling.
double short_time_seconds(element type, const frame_cut& cut, const periodogram_settings& s);

/// Every frame's value v of the signal a (and b, the second signal of a
/// cross spectrum; null otherwise): out[frame * width + k] for
/// width = frame_width(v, s).  `done`, when given, counts the frames finished
/// (for progress); `stop`, when given and raised, ends the work at the next
/// frame with vesk4::cancelled.  Throws what check_short_time() and the plan
/// throw (the first by frame).
template <class R>
void short_time_frames(const sample_view<R>& a, const sample_view<R>* b, const frame_cut& cut,
                       const periodogram_settings& s, frame_value v, R* out,
                       std::atomic<std::size_t>* done = nullptr, const std::atomic<bool>* stop = nullptr);

/// The average of the frames' values v (power, cross or joint) into
/// out[0 .. width - 1].
template <class R>
void short_time_average(const sample_view<R>& a, const sample_view<R>* b, const frame_cut& cut,
                        const periodogram_settings& s, frame_value v, frame_average how, R* out,
                        std::atomic<std::size_t>* done = nullptr, const std::atomic<bool>* stop = nullptr);

/// The periodogram of every frame: short_time_frames(power).
template <class R>
void spectrogram(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
                 R* out, std::atomic<std::size_t>* done = nullptr);

/// The mean of the frames' periodograms: short_time_average(power, mean).
template <class R>
void welch(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
           R* out, std::atomic<std::size_t>* done = nullptr);

}  // namespace frontend
}  // namespace vesk4

#endif
