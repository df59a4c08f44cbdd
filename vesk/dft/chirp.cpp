// The chirp transform's tables and its run (chirp.hpp).
#include "vesk/dft/chirp.hpp"

#include <algorithm>

#include "vesk/dft/factors.hpp"
#include "vesk/dft/twiddles.hpp"
#include "vesk/support/stop_point.hpp"

namespace vesk4 {
namespace detail {

// Makes the tables that run() reads. The length m_ must be set before convolution_, br_ and bi_
// take it, which the member order ensures.
template <class R>
chirp_transform<R>::chirp_transform(std::size_t n)
    : n_(n), m_(chirp_length(n)), convolution_(m_), wr_(n), wi_(n), br_(m_), bi_(m_)
{
    // The chirp in long double: exp(-2 pi i (k^2 mod 2n) / 2n).
    std::vector<long double> cr(n), ci(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (k % (std::size_t(1) << 16) == 0) stop_point();  // a long chirp's making can be stopped
        long double c, s;
        // Reducing k^2 modulo 2n first leaves the angle unchanged and keeps it small: for n = 67
        // and k = 12, 144 becomes 10.
        unit_root_ld(product_mod(k, k, 2 * n), 2 * n, c, s);
        cr[k] = c;
        ci[k] = -s;
        wr_[k] = static_cast<R>(c);
        wi_[k] = static_cast<R>(-s);
    }
    // b = conj(w) placed circularly, and its transform over M.
    std::vector<long double> b_r(m_, 0.0L), b_i(m_, 0.0L);
    for (std::size_t j = 0; j < n; ++j) {
        b_r[j] = cr[j];
        b_i[j] = -ci[j];
        // Entry 0 has no mirror, since m_ - 0 would lie past the end. As M >= 2n - 1, the mirrored
        // entries start at n or later and never meet the first n: for n = 67, M = 256 and they
        // fill 190 to 255.
        if (j > 0) {
            b_r[m_ - j] = cr[j];
            b_i[m_ - j] = -ci[j];
        }
    }
    std::vector<long double> t_r(m_), t_i(m_), u_r(m_), u_i(m_);
    mixed_radix<long double>(m_).run(b_r.data(), b_i.data(), t_r.data(), t_i.data(), u_r.data(),
                                     u_i.data());
    // Dividing by M here lets run() use an unscaled inverse, and rounding to R comes only after
    // the scaling.
    const long double scale = 1.0L / static_cast<long double>(m_);
    for (std::size_t k = 0; k < m_; ++k) {
        br_[k] = static_cast<R>(t_r[k] * scale);
        bi_[k] = static_cast<R>(t_i[k] * scale);
    }
}

template <class R>
std::size_t chirp_transform<R>::bytes() const
{
    return convolution_.bytes() + (2 * n_ + 2 * m_) * sizeof(R);
}

template <class R>
void chirp_transform<R>::run(const R* xr, const R* xi, R* yr, R* yi, R* work) const
{
    const std::size_t m = m_, n = n_;
    R* ar = work;
    R* ai = work + m;
    R* fr = work + 2 * m;
    R* fi = work + 3 * m;
    R* sr = work + 4 * m;
    R* si = work + 5 * m;
    for (std::size_t j = 0; j < n; ++j) {
        R zr = xr[j], zi = xi[j];
        turn(zr, zi, wr_[j], wi_[j]);
        ar[j] = zr;
        ai[j] = zi;
    }
    // The working space may hold values from an earlier run, so the tail has to be cleared each
    // time.
    std::fill(ar + n, ar + m, R(0));
    std::fill(ai + n, ai + m, R(0));
    convolution_.run(ar, ai, fr, fi, sr, si);
    for (std::size_t k = 0; k < m; ++k) turn(fr[k], fi[k], br_[k], bi_[k]);
    // The inverse transform: parts exchanged in and out.
    convolution_.run(fi, fr, ai, ar, sr, si);
    // The exchanged call left real parts in ar and imaginary parts in ai. Only the first n of the
    // M sums belong to the result.
    for (std::size_t k = 0; k < n; ++k) {
        R zr = ar[k], zi = ai[k];
        turn(zr, zi, wr_[k], wi_[k]);
        yr[k] = zr;
        yi[k] = zi;
    }
}

template class chirp_transform<double>;
template class chirp_transform<long double>;

}  // namespace detail
}  // namespace vesk4
