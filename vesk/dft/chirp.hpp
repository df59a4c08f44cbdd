// The chirp transform of a length with a prime factor too large for a pass:
// with w_k = exp(-i pi k^2 / n),
//   X_k = w_k * sum_j (x_j w_j) conj(w_(k-j)),
// the sum a circular convolution of length M = chirp_length(n), computed as
//   IDFT_M(DFT_M(a) * B),  a = (x_j w_j for j < n, then zeros),
// where B = DFT_M(b) / M for b_j = conj(w_j), b_(M-j) = b_j (0 <= j < n),
// zeros between, is prepared in long double.  The transforms of length M are
// the mixed-radix transform of M; the inverse one is the forward one with
// real and imaginary parts exchanged on the way in and out (exact).
#ifndef VESK4_DFT_CHIRP_HPP
#define VESK4_DFT_CHIRP_HPP

#include <cstddef>
#include <vector>

#include "vesk/dft/mixed_radix.hpp"

namespace vesk4 {
namespace detail {

template <class R>
class chirp_transform {
public:
    explicit chirp_transform(std::size_t n);

    std::size_t size() const { return n_; }
    std::size_t bytes() const;
    // Entries of working space run() needs.
    std::size_t work_size() const { return 6 * m_; }

    // The transform of x (n entries) into y; x and y distinct from work.
    void run(const R* xr, const R* xi, R* yr, R* yi, R* work) const;

private:
    std::size_t n_, m_;
    mixed_radix<R> convolution_;
    std::vector<R> wr_, wi_;  // the chirp, n entries
    std::vector<R> br_, bi_;  // B, M entries
};

extern template class chirp_transform<double>;
extern template class chirp_transform<long double>;

}  // namespace detail
}  // namespace vesk4

#endif
