// The frames of a short-time analysis and their times.
#include "frontend/short_time/short_time.hpp"

#include <stdexcept>
#include <string>

namespace vesk4 {
namespace frontend {

// Turns a sample count and segment settings into a frame layout, then into times. cut_frames
// checks the numbers and fills a frame_cut, and frame_times asks that layout for one centre per
// frame. Each centre is computed from its frame index, not by adding steps to the previous one, so
// rounding does not build up along a long signal.
double frame_cut::centre(std::size_t frame, double fs, long long first) const
{
    // numpy.arange(nperseg / 2, ..., step) / fs: each term exact below 2^53.
    const double half = static_cast<double>(first) + static_cast<double>(length) / 2.0;
    return (half + static_cast<double>(frame) * static_cast<double>(step)) / fs;
}

long long default_overlap(short_time_kind kind, long long nperseg)
{
    // Integer division rounds down, so nperseg = 1 gives an overlap of 0 and a default stays below
    // nperseg.
    return kind == short_time_kind::spectrogram ? nperseg / 8 : nperseg / 2;
}

frame_cut cut_frames(long long samples, long long nperseg, std::optional<long long> given,
                     short_time_kind kind)
{
    const std::string segment = "nperseg = " + std::to_string(nperseg);
    if (nperseg < 1) throw std::invalid_argument(segment + " must be at least 1");
    if (nperseg > samples)
        throw std::invalid_argument(segment + " exceeds the signal's " + std::to_string(samples) +
                                    (samples == 1 ? " sample" : " samples"));
    const long long noverlap = given ? *given : default_overlap(kind, nperseg);
    const std::string overlap = "noverlap = " + std::to_string(noverlap);
    if (noverlap < 0) throw std::invalid_argument(overlap + " must be at least 0");
    if (noverlap >= nperseg)
        throw std::invalid_argument(overlap + " must be less than " + segment);
    frame_cut cut;
    cut.samples = static_cast<std::size_t>(samples);
    cut.length = static_cast<std::size_t>(nperseg);
    cut.overlap = static_cast<std::size_t>(noverlap);
    cut.step = cut.length - cut.overlap;
    // The checks leave 0 <= overlap < length <= samples, so neither unsigned subtraction wraps,
    // step is at least 1 and there is at least one frame. For 1000 samples, nperseg 256 and
    // noverlap 32: 968 / 224 = 4 frames, ending at sample 928.
    cut.frames = (cut.samples - cut.overlap) / cut.step;
    return cut;
}

std::vector<double> frame_times(const frame_cut& cut, double fs, long long first)
{
    std::vector<double> t(cut.frames);
    for (std::size_t i = 0; i < cut.frames; ++i) t[i] = cut.centre(i, fs, first);
    return t;
}

}  // namespace frontend
}  // namespace vesk4
