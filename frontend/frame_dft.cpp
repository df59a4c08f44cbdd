// frame_dft (frame_dft.hpp) on the library's transform of any length, or,
// without one, on its power-of-two construction and a direct sum.
#include "frontend/frame_dft.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#if __has_include("vesk/dft.hpp")
#include "vesk/dft.hpp"
#define VESK4_FRAME_DFT_PLAN 1
#else
#include "vesk/vesk.hpp"
#define VESK4_FRAME_DFT_PLAN 0
#endif

namespace vesk4 {
namespace frontend {

#if VESK4_FRAME_DFT_PLAN

template <class R>
struct frame_dft<R>::impl {
    explicit impl(std::size_t n) : plan(n) {}
    vesk4::dft_plan<R> plan;
};

template <class R>
frame_dft<R>::frame_dft(std::size_t n) : n_(n), impl_(new impl(n))
{
}

template <class R>
void frame_dft<R>::forward(const R* re, const R* im, R* out_re, R* out_im) const
{
    impl_->plan.forward(re, im, out_re, out_im);
}

#else

template <class R>
struct frame_dft<R>::impl {
    int exponent = -1;  // n = 2^exponent, else -1
};

template <class R>
frame_dft<R>::frame_dft(std::size_t n) : n_(n), impl_(new impl)
{
    if (n == 0) throw std::invalid_argument("transform length 0: a frame needs at least one entry");
    // The limit also keeps forward's arithmetic in range: n fits the int that the construction
    // takes, and the product j * k of the direct sum stays below 2^60.
    if (n > (std::size_t(1) << 30))
        throw std::invalid_argument("transform length " + std::to_string(n) + " exceeds the limit 2^30");
    // A power of two has a single bit set, so n & (n - 1) is 0: 8 & 7 gives 0 and the loop ends at
    // exponent 3, while 12 & 11 gives 8 and the exponent stays -1, which sends forward to the
    // direct sum. For n = 1 the exponent is 0.
    if ((n & (n - 1)) == 0) {
        impl_->exponent = 0;
        while ((std::size_t(1) << impl_->exponent) < n) ++impl_->exponent;
    }
}

// A null im means real samples. The direct sum writes an output entry while later ones still need
// the whole input, so on that path the outputs must not overlap re or im.
template <class R>
void frame_dft<R>::forward(const R* re, const R* im, R* out_re, R* out_im) const
{
    const std::size_t n = n_;
    if (impl_->exponent >= 0) {
        std::vector<R> zeros;
        if (!im) zeros.assign(n, R(0)), im = zeros.data();
        const vesk<R> a(re, im, static_cast<int>(n), impl_->exponent, "F0 raw", 0.0, 0.0);
        std::copy(a.re, a.re + n, out_re);
        std::copy(a.im, a.im + n, out_im);
        return;
    }
    // Direct sum; the angle's index j k reduced modulo n keeps it exact.
    const long double step = 2 * 3.141592653589793238462643383279502884L / static_cast<long double>(n);
    for (std::size_t k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const long double a = step * static_cast<long double>((j * k) % n);
            const long double c = std::cos(a), s = std::sin(a);
            const long double xr = re[j], xi = im ? static_cast<long double>(im[j]) : 0.0L;
            // Adds x_j times e^(-i a), the forward sign: (xr + i xi)(c - i s), split into its real
            // and imaginary parts.
            sr += xr * c + xi * s;
            si += xi * c - xr * s;
        }
        out_re[k] = static_cast<R>(sr);
        out_im[k] = static_cast<R>(si);
    }
}

#endif

// impl is defined in this file, so the members that destroy or move its holder are defaulted here,
// where the type is complete.
template <class R>
frame_dft<R>::~frame_dft() = default;
template <class R>
frame_dft<R>::frame_dft(frame_dft&&) noexcept = default;
template <class R>
frame_dft<R>& frame_dft<R>::operator=(frame_dft&&) noexcept = default;

template class frame_dft<double>;
template class frame_dft<long double>;

}  // namespace frontend
}  // namespace vesk4
