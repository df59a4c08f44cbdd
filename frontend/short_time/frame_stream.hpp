// The frames of a signal that arrives in pieces: the samples of the frame
// not yet complete are held, and each piece's completed frames are analysed
// by frontend::spectrogram() on the held samples, a batch at a time.  Frame
// i starts at sample i * step of the whole stream whatever the pieces were,
// so the frames are the bits of the spectrogram of the whole signal.
#ifndef VESK4_FRONTEND_FRAME_STREAM_HPP
#define VESK4_FRONTEND_FRAME_STREAM_HPP

#include <algorithm>
#include <cstddef>
#include <vector>

#include "frontend/short_time/short_time.hpp"
#include "frontend/short_time/short_time_power.hpp"

namespace vesk4 {
namespace frontend {

template <class R>
class frame_stream {
public:
    /// Frames of nperseg samples sharing noverlap (0 <= noverlap < nperseg),
    /// analysed as `s` says; at most `batch` frames are analysed at once (the
    /// samples held: nperseg + (batch - 1) * step at most).  Throws what
    /// check_short_time() throws.
    frame_stream(std::size_t nperseg, std::size_t noverlap, const periodogram_settings& s,
                 std::size_t batch = 16 * frames_per_block)
        : settings_(s), bins_(periodogram_bins(s))
    {
        shape_ = cut_frames(static_cast<long long>(nperseg), static_cast<long long>(nperseg),
                            static_cast<long long>(noverlap), short_time_kind::spectrogram);
        check_short_time(shape_, s);
        capacity_ = shape_.length + (std::max<std::size_t>(batch, 1) - 1) * shape_.step;
        held_.reserve(capacity_);
    }

    /// nperseg, noverlap and step (its samples and frames counts are those of one frame).
    const frame_cut& shape() const { return shape_; }
    std::size_t bins() const { return bins_; }
    /// Frames analysed so far.
    std::size_t frames() const { return frames_; }
    /// Samples taken so far.
    unsigned long long samples() const { return samples_; }
    /// Samples still to come before the next frame is complete.
    std::size_t needed() const { return shape_.length - std::min(held_.size(), shape_.length); }
    /// The frames of `samples` samples (0 when they fill none), as the whole
    /// signal is cut.
    static std::size_t frames_of(unsigned long long samples, const frame_cut& shape)
    {
        return samples < shape.length ? 0 : static_cast<std::size_t>((samples - shape.overlap) / shape.step);
    }

    /// Takes n more samples; for every batch of frames they complete calls
    /// emit(first_frame, count, values), values[i * bins() + k] the
    /// periodogram of frame first_frame + i, valid during the call.
    template <class Emit>
    void push(const R* x, std::size_t n, Emit&& emit)
    {
        while (n > 0) {
            const std::size_t take = std::min(n, capacity_ - held_.size());
            held_.insert(held_.end(), x, x + take);
            x += take, n -= take;
            samples_ += take;
            if (held_.size() < shape_.length) continue;
            frame_cut cut = shape_;
            cut.samples = held_.size();
            cut.frames = (cut.samples - cut.overlap) / cut.step;
            values_.resize(cut.frames * bins_);
            sample_view<R> view;
            view.x = held_.data();
            spectrogram(view, cut, settings_, values_.data());
            const std::size_t first = frames_;
            frames_ += cut.frames;
            held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(cut.frames * cut.step));
            emit(first, cut.frames, static_cast<const R*>(values_.data()));
        }
    }

private:
    periodogram_settings settings_;
    frame_cut shape_;
    std::size_t bins_ = 0, capacity_ = 0, frames_ = 0;
    unsigned long long samples_ = 0;
    std::vector<R> held_, values_;
};

}  // namespace frontend
}  // namespace vesk4

#endif
