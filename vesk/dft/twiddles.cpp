// Roots of unity in long double (twiddles.hpp).  The angle is folded into the
// first octant by the symmetries of cos and sin, exactly in integers, so that
// the long double functions see an argument of at most pi / 4.
#include "vesk/dft/twiddles.hpp"

#include <cmath>

namespace vesk4 {
namespace detail {

void unit_root_ld(std::size_t k, std::size_t n, long double& c, long double& s)
{
    // Work in eighths: angle = 2 pi k / n = (pi / 4) * (8k / n).
    const unsigned __int128 k8 = static_cast<unsigned __int128>(k) * 8;
    const std::size_t octant = static_cast<std::size_t>(k8 / n);  // 0..7
    const unsigned __int128 rest = k8 - static_cast<unsigned __int128>(octant) * n;  // [0, n)
    const long double quarter_pi = 0.785398163397448309615660845819875721L;
    // Within the octant, an angle t in [0, pi/4); odd octants count from their end.
    const bool odd = octant % 2 == 1;
    const long double t = quarter_pi *
        (static_cast<long double>(odd ? static_cast<unsigned __int128>(n) - rest : rest) /
         static_cast<long double>(n));
    const long double ct = cosl(t), st = sinl(t);
    // cos/sin of (pi / 2) * q + u, with u = t or pi/2 - t.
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

}  // namespace detail
}  // namespace vesk4
