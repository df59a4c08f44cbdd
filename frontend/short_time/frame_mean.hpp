// The mean of a sequence of frames (periodograms or cross spectra, one
// vector of `bins` values each) in the one order every short-time average
// uses: frames counted from the signal's first frame fall into blocks of
// frames_per_block; a block's frames are added in order (the first frame as
// the start), the block sums are added in order (the first block's sum as
// the start), and the total is divided by the frame count.  Feeding the
// frames one at a time, in any cuts, gives the bits of the whole, which
// makes a stream's, a chunked array's and an in-memory average equal.
#ifndef VESK4_FRONTEND_FRAME_MEAN_HPP
#define VESK4_FRONTEND_FRAME_MEAN_HPP

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

#include "frontend/short_time/short_time.hpp"

namespace vesk4 {
namespace frontend {

/// The real type a frame value is divided by: T itself, or a complex type's part.
template <class T> struct frame_scalar { using type = T; };
template <class R> struct frame_scalar<std::complex<R>> { using type = R; };

/// Running ordered sum of frames; T is the value type (double, long double,
/// or std::complex of them for cross spectra, whose parts are divided by the
/// real frame count).
template <class T>
class frame_mean {
public:
    explicit frame_mean(std::size_t bins) : total_(bins), block_(bins) {}

    /// Resumes after `blocks` whole blocks whose ordered sum is `total` (as
    /// block_total() gave it), so one average can pass from task to task.
    frame_mean(std::vector<T> total, std::size_t blocks)
        : total_(std::move(total)), block_(total_.size()), frames_(blocks * frames_per_block),
          blocks_(blocks)
    {
    }

    std::size_t bins() const { return total_.size(); }
    /// Frames added so far.
    std::size_t frames() const { return frames_; }
    /// Whole blocks closed so far.
    std::size_t blocks() const { return blocks_; }
    /// The ordered sum of the blocks closed so far (unspecified before the first).
    const std::vector<T>& block_total() const { return total_; }

    /// Adds the next frame (bins() values).
    void add(const T* frame)
    {
        const std::size_t n = block_.size();
        if (frames_ % frames_per_block == 0)
            for (std::size_t k = 0; k < n; ++k) block_[k] = frame[k];
        else
            for (std::size_t k = 0; k < n; ++k) block_[k] = block_[k] + frame[k];
        ++frames_;
        if (frames_ % frames_per_block == 0) close_block();
    }

    /// Adds the sum of one whole block of frames_per_block frames, formed as
    /// add() forms it (the parallel loop's unit); only at a block's start.
    void add_block(const T* block_sum, std::size_t frames_in_block)
    {
        const std::size_t n = block_.size();
        for (std::size_t k = 0; k < n; ++k) block_[k] = block_sum[k];
        frames_ += frames_in_block;
        close_block();
    }

    /// The mean of the frames so far into out[0 .. bins() - 1]; the state is
    /// kept, so more frames may follow.  No frames: nothing is written.
    void mean(T* out) const
    {
        if (frames_ == 0) return;
        const std::size_t n = total_.size();
        const bool open = frames_ % frames_per_block != 0;
        for (std::size_t k = 0; k < n; ++k) {
            T sum = blocks_ == 0 ? block_[k] : (open ? total_[k] + block_[k] : total_[k]);
            out[k] = sum / static_cast<typename frame_scalar<T>::type>(frames_);
        }
    }

private:
    void close_block()
    {
        const std::size_t n = total_.size();
        if (blocks_ == 0)
            for (std::size_t k = 0; k < n; ++k) total_[k] = block_[k];
        else
            for (std::size_t k = 0; k < n; ++k) total_[k] = total_[k] + block_[k];
        ++blocks_;
    }

    std::vector<T> total_;
    std::vector<T> block_;
    std::size_t frames_ = 0;
    std::size_t blocks_ = 0;
};

}  // namespace frontend
}  // namespace vesk4

#endif
