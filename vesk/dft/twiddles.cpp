// Roots of unity in long double (twiddles.hpp).  The angle is folded into the
// first octant by the symmetries of cos and sin, exactly in integers, so that
// the long double functions see an argument of at most pi / 4.
#include "vesk/dft/twiddles.hpp"

#include <cmath>

namespace vesk4 {
namespace detail {

namespace {

const long double quarter_pi = 0.785398163397448309615660845819875721L;

// The angle 2 pi k / n as its octant (0..7) and the index i of the angle t =
// (pi / 4) (i / n) in [0, pi / 4] within it: odd octants count from their end.
void octant_of(std::size_t k, std::size_t n, std::size_t& octant, std::size_t& i)
{
    std::size_t rest;
    if (k < (std::size_t(1) << 60)) {  // 8k fits: the same quotient in one word
        octant = 8 * k / n;
        rest = 8 * k - octant * n;
    } else {
        const unsigned __int128 k8 = static_cast<unsigned __int128>(k) * 8;
        octant = static_cast<std::size_t>(k8 / n);
        rest = static_cast<std::size_t>(k8 - static_cast<unsigned __int128>(octant) * n);
    }
    i = octant % 2 == 1 ? n - rest : rest;
}

// cos and sin of (pi / 2) q + u for octant 2q or 2q + 1, u = t or pi / 2 - t.
void unfold(std::size_t octant, long double ct, long double st, long double& c, long double& s)
{
    const bool odd = octant % 2 == 1;
    long double cu, su;
    if (odd) {
        cu = st;
        su = ct;
    } else {
        cu = ct;
        su = st;
    }
    switch (octant / 2) {
    case 0: c = cu; s = su; break;
    case 1: c = -su; s = cu; break;
    case 2: c = -cu; s = -su; break;
    default: c = su; s = -cu; break;
    }
}

}  // namespace

void unit_root_ld(std::size_t k, std::size_t n, long double& c, long double& s)
{
    std::size_t octant, i;
    octant_of(k, n, octant, i);
    const long double t = quarter_pi * (static_cast<long double>(i) / static_cast<long double>(n));
    unfold(octant, cosl(t), sinl(t), c, s);
}

root_table::root_table(std::size_t n)
    : n_(n), step_(n % 8 == 0 ? 8 : n % 4 == 0 ? 4 : n % 2 == 0 ? 2 : 1),
      cos_(n / step_ + 1), sin_(n / step_ + 1), filled_(n / step_ + 1, false)
{
}

void root_table::get(std::size_t k, std::size_t length, long double& c, long double& s)
{
    std::size_t octant, i;
    octant_of(k * (n_ / length), n_, octant, i);
    const std::size_t at = i / step_;
    if (!filled_[at]) {
        const long double t = quarter_pi * (static_cast<long double>(i) / static_cast<long double>(n_));
        cos_[at] = cosl(t);
        sin_[at] = sinl(t);
        filled_[at] = true;
    }
    unfold(octant, cos_[at], sin_[at], c, s);
}

}  // namespace detail
}  // namespace vesk4
