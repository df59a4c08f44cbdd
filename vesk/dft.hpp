/// \file
/// vesk4::dft_plan and vesk4::dft: the forward discrete Fourier transform of
/// any length n >= 1, in natural order, with arithmetic defined once.
///
/// The arithmetic, by length (docs/dft.md tells it in full):
///  - n = 2^p: the library's own transform, exactly the real and imaginary
///    parts a "F0 raw" construction of those n samples leaves in re/im.
///  - n whose prime factors are all at most 61 (and not a power of two): a
///    mixed-radix transform (decimation in frequency, self-sorting), one pass
///    per factor, radix-4 passes first, then one radix-2 pass, then the odd
///    primes in increasing order; twiddles exp(-2 pi i p k / L) and the odd
///    butterflies' constants are rounded from long double cosines and sines
///    of exactly reduced angles.
///  - any other n: the chirp transform, a circular convolution of length
///    M = 2^ceil(log2(2n - 1)) computed by the mixed-radix transform of M
///    (radix-4 and radix-2 passes), with the chirp exp(-i pi k^2 / n) and the
///    transform of its conjugate (divided by M) prepared in long double.
/// Every product and sum is a plain operation of the element type in a fixed
/// order (the build contracts no multiply-adds), so the result does not depend
/// on the processor's vector forms or on the thread count.
#ifndef VESK4_DFT_HPP
#define VESK4_DFT_HPP

#include <cstddef>
#include <memory>

#include "vesk/export.hpp"

namespace vesk4 {

namespace detail {
template <class R>
struct dft_core;
}

/// The largest length dft_plan accepts: 2^30.
constexpr std::size_t dft_max_length = std::size_t(1) << 30;

/// The forward transform of one length, reusable and shareable: a const plan
/// may run on many threads at once.  R is double or long double.  A long
/// transform (2^15 entries or more, not a power of two) cuts its passes among
/// the library's threads (vesk4::thread_count()); no bit depends on how.
///
/// The tables of a length are made once per process and kept (for lengths
/// met again, making a plan costs a look-up); plans of one length share them.
template <class R>
class VESK4_EXPORT dft_plan {
public:
    /// The plan of length n.  Throws std::invalid_argument for n = 0 or
    /// n > dft_max_length, std::bad_alloc when its tables cannot be made, and
    /// vesk4::cancelled when the flag its thread watches is raised while
    /// long tables are made (vesk/cancel.hpp).
    explicit dft_plan(std::size_t n);

    /// The transform length n.
    std::size_t size() const { return n_; }

    /// X_k = sum_j (re_j + i im_j) exp(-2 pi i j k / n) for k < n, unscaled,
    /// into out_re/out_im (n entries each).  im may be null: real input,
    /// exactly as if it held n zeros (+0).  The outputs may be the inputs
    /// (in place); other overlaps are not allowed.  Throws std::bad_alloc
    /// when working space cannot be had, and vesk4::cancelled when a long
    /// transform sees the flag its thread watches raised (vesk/cancel.hpp).
    void forward(const R* re, const R* im, R* out_re, R* out_im) const;

private:
    std::size_t n_;
    std::shared_ptr<const detail::dft_core<R>> core_;
};

/// dft_plan<R>(n).forward(re, im, out_re, out_im): one transform, with the
/// length's kept tables.
template <class R>
VESK4_EXPORT void dft(std::size_t n, const R* re, const R* im, R* out_re, R* out_im);

}  // namespace vesk4

#endif
