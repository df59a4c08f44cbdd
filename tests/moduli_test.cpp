// The moduli of complex elements in lanes (vesk/support/moduli.hpp) against
// the element type's own modulus (duon4::fabs, std::hypot), bit for bit:
// random parts of every size, parts equal or nearly so, ratios next to 2
// (the correction's two branches) and next to 2^-54 (where the sum is the
// larger part alone), the edges 2^511 and 2^-511 of the main range, zeros of
// both signs, subnormals, huge values, infinities and NaNs; with the fast
// forms on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "duon/duon.hpp"
#include "support/generators.hpp"
#include "vesk/support/fast_forms.hpp"
#include "vesk/support/moduli.hpp"

namespace {

using cd = duon4::duon<double>;
using testref::splitmix;

double unit(splitmix& g) { return static_cast<double>(g.next() >> 11) * 0x1p-53; }

// A part next to the interesting places of the main range.
double part(splitmix& g, double other)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double sign = g.next() & 1 ? -1.0 : 1.0;
    switch (g.next() % 16) {
    case 0: return sign * other;                                  // equal
    case 1: return sign * other * (1 + 0x1p-40 * unit(g));       // nearly equal
    case 2: return sign * other * (0.5 + 0x1p-30 * (unit(g) - 0.5));  // ratio next to 2
    case 3: return sign * other * 0x1p-54 * (1 + 0x1p-20 * (unit(g) - 0.5));  // next to 2^-54
    case 4: return sign * 0x1p511 * (1 + 0x1p-30 * (unit(g) - 0.5));
    case 5: return sign * 0x1p-511 * (1 + 0x1p-30 * (unit(g) - 0.5));
    case 6: return g.next() & 1 ? 0.0 : -0.0;
    case 7: return sign * std::numeric_limits<double>::denorm_min() * static_cast<double>(g.next() % 4096);
    case 8: return sign * std::ldexp(1 + unit(g), 600 + static_cast<int>(g.next() % 400));
    case 9: return g.next() % 4 == 0 ? std::numeric_limits<double>::quiet_NaN() : sign * inf;
    default: return sign * std::ldexp(1 + unit(g), static_cast<int>(g.next() % 120) - 60);
    }
}

TEST(Moduli, LanesGiveTheModulusBitForBit)
{
    splitmix g{2718};
    const std::size_t count = 1 << 20;
    std::vector<cd> z(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double a = std::ldexp(1 + unit(g), static_cast<int>(g.next() % 80) - 40);
        z[i] = g.next() & 1 ? cd(a, part(g, a)) : cd(part(g, a), a);
    }
    std::size_t mismatches = 0;
    for (const bool fast : {true, false}) {
        vesk4::detail::set_fast_forms(fast);
        // counts that end in every position of a group of lanes
        for (const std::size_t n : {count, count - 1, std::size_t(3), std::size_t(6)}) {
            std::vector<double> got(n);
            vesk4::detail::moduli(z.data(), n, got.data());
            for (std::size_t i = 0; i < n; ++i) {
                const double want = duon4::fabs(z[i]);
                if (std::memcmp(&want, &got[i], sizeof want) != 0 && ++mismatches <= 10)
                    ADD_FAILURE() << "|(" << z[i].re << ", " << z[i].im << ")| = " << got[i]
                                  << " instead of " << want;
            }
        }
    }
    vesk4::detail::set_fast_forms(true);
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
