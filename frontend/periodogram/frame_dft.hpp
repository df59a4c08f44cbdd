// The forward DFT of one frame of any length, as the short-time engine uses
// it: a plan made once for the length and shared by every thread, its
// transform unscaled and in natural order: the library's transform of any
// length (vesk4::dft_plan, whose bits for 2^p are those of a "F0 raw"
// construction), behind an interface that keeps its header out of the callers'.
#ifndef VESK4_FRONTEND_FRAME_DFT_HPP
#define VESK4_FRONTEND_FRAME_DFT_HPP

#include <cstddef>
#include <memory>

namespace vesk4 {
namespace frontend {

/// The forward DFT X_k = sum_j (re_j + i im_j) e^(-2 pi i j k / n) of n
/// entries; R is double or long double.  Throws std::invalid_argument for
/// n = 0 or a length beyond the transform's limit.  const members may run on
/// many threads at once.
template <class R>
class frame_dft {
public:
    explicit frame_dft(std::size_t n);
    ~frame_dft();
    frame_dft(frame_dft&&) noexcept;
    frame_dft& operator=(frame_dft&&) noexcept;

    std::size_t size() const { return n_; }
    /// X of re + i im (im null: real entries) into out_re, out_im (n entries
    /// each; they may not alias the input).
    void forward(const R* re, const R* im, R* out_re, R* out_im) const;

private:
    struct impl;
    std::size_t n_ = 0;
    std::unique_ptr<impl> impl_;
};

}  // namespace frontend
}  // namespace vesk4

#endif
