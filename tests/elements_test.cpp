// The complex element type: a complex block with zero imaginary components
// reproduces the real analysis of the same precision bit for bit; the
// arithmetic of duon4::duon<R>; the six long double constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;
using testref::same_bits;

// ---------------------------------------------------------------------------
// Complex elements with zero imaginary components against real elements.

struct construction {
    const char* mode;
    double par1, par2, par3;
    bool smoothed;
};

// Smoothed with an accepted pair, raw, and with a rejected pair (1, 1.4);
// "GX" takes sigma first.
const construction constructions[] = {
    {"", 1, 2, 0, false},       {"F0", 1, 2, 0, true},      {"F0 raw", 1, 2, 0, false},
    {"F1", 1, 2, 0, true},      {"F1 raw", 1, 2, 0, false}, {"F2", 1, 2, 0, true},
    {"F4", 1, 2, 0, true},      {"F4 raw", 1, 2, 0, false}, {"F8", 1, 2, 0, true},
    {"F8 raw", 1, 2, 0, false}, {"F16", 1.5, 4, 0, true},   {"GX", 4, 1, 2, true},
    {"GX raw", 4, 1, 2, false}, {"F0", 1, 1.4, 0, false},   {"F4", 1, 1.4, 0, false},
};

// Complex components against real values: the real components bit for bit
// (or, with scale_only, within the rounding of one scale factor) and the
// imaginary components zero.
template <class Real>
void expect_components_match(const Real* real, const duon4::duon<Real>* complex, int count,
                             const char* what, bool scale_only = false)
{
    ASSERT_TRUE((real == nullptr) == (complex == nullptr)) << what;
    if (!real) return;
    for (int k = 0; k < count; ++k) {
        if (scale_only)
            ASSERT_LE(fabsl(complex[k].re - real[k]), 4e-16L * fabsl(real[k])) << what << "[" << k << "]";
        else
            ASSERT_TRUE(same_bits(complex[k].re, real[k])) << what << "[" << k << "]";
        ASSERT_EQ(complex[k].im, 0) << what << "[" << k << "]";
    }
}

template <class Real>
class RealAgreement : public ::testing::Test {};

using Reals = ::testing::Types<double, long double>;
TYPED_TEST_SUITE(RealAgreement, Reals);

TYPED_TEST(RealAgreement, ComplexBlockWithZeroImaginaryPartsReproducesTheRealAnalysis)
{
    using R = TypeParam;
    using C = duon4::duon<R>;
    struct shape {
        int n, p;
    };
    const shape shapes[] = {{20, 5}, {32, 5}, {40, 4}, {100, 6}};
    for (const shape& s : shapes) {
        std::vector<R> x(s.n), y(s.n);
        std::vector<C> cx(s.n), cy(s.n);
        for (int j = 0; j < s.n; ++j) {
            x[j] = static_cast<R>(cosl(0.41L * j) + 0.3L / (j + 1));
            y[j] = static_cast<R>(sinl(0.77L * j) - 0.2L);
            cx[j] = C(x[j], 0);
            cy[j] = C(y[j], 0);
        }
        for (const construction& c : constructions) {
            SCOPED_TRACE(std::string("mode \"") + c.mode + "\", n = " + std::to_string(s.n) +
                         ", p = " + std::to_string(s.p));
            const vesk4::vesk<R> real(x.data(), y.data(), s.n, s.p, c.mode, c.par1, c.par2,
                                      c.par3);
            const vesk4::vesk<C> complex(cx.data(), cy.data(), s.n, s.p, c.mode, c.par1,
                                         c.par2, c.par3);
            ASSERT_EQ(real.nfft, complex.nfft);
            EXPECT_EQ(real.raw, complex.raw);
            EXPECT_TRUE(same_bits(real.pad_factor, complex.pad_factor));
            EXPECT_TRUE(same_bits(real.rms, complex.rms));
            expect_components_match(real.re, complex.re, real.nfft, "re");
            expect_components_match(real.im, complex.im, real.nfft, "im");
            // The one difference in the arithmetic: a long double element's part
            // enters the renormalisation power sum rounded to double, a complex
            // element's modulus in full.  The smoothed output of extended
            // elements may therefore differ by the rounding of the factor.
            const bool scale_only = std::is_same<R, long double>::value && c.smoothed;
            expect_components_match(real.out_re, complex.out_re, real.nfft, "out_re", scale_only);
            expect_components_match(real.out_im, complex.out_im, real.nfft, "out_im", scale_only);
        }
    }
}

// ---------------------------------------------------------------------------
// Arithmetic of duon4::duon<R>.

template <class R>
class Arithmetic : public ::testing::Test {};
TYPED_TEST_SUITE(Arithmetic, Reals);

TYPED_TEST(Arithmetic, StorageZeroAndConversions)
{
    using R = TypeParam;
    using C = duon4::duon<R>;
    static_assert(sizeof(C) == 2 * sizeof(R), "two parts and nothing else");
    const C z(static_cast<R>(0.1L), static_cast<R>(-2.5L));
    R parts[2];
    std::memcpy(parts, &z, sizeof parts);
    EXPECT_TRUE(same_bits(parts[0], z.re));  // real part first
    EXPECT_TRUE(same_bits(parts[1], z.im));

    const C zero;
    EXPECT_EQ(zero.re, 0);
    EXPECT_EQ(zero.im, 0);
    C assigned = z;
    assigned = 0;
    EXPECT_EQ(assigned.re, 0);
    EXPECT_EQ(assigned.im, 0);
    std::unique_ptr<C[]> array(new C[3]());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(array[i].re == 0 && array[i].im == 0);

    const C from_real = static_cast<R>(0.7L);
    EXPECT_TRUE(same_bits(from_real.re, static_cast<R>(0.7L)));
    EXPECT_EQ(from_real.im, 0);
    const C from_double = 0.7;  // a double becomes (value, 0) in R
    EXPECT_TRUE(same_bits(from_double.re, static_cast<R>(0.7)));
    EXPECT_EQ(from_double.im, 0);
}

TEST(Arithmetic, ExtendedConvertsToDoublePartByPart)
{
    const cld w(1.0L / 3, -0.1L);
    const cd z = static_cast<cd>(w);
    EXPECT_TRUE(same_bits(z.re, static_cast<double>(1.0L / 3)));
    EXPECT_TRUE(same_bits(z.im, static_cast<double>(-0.1L)));
}

// Values whose results depend on the order and rounding of each operation.
TYPED_TEST(Arithmetic, OperatorsFollowTheChosenFormulas)
{
    using R = TypeParam;
    using C = duon4::duon<R>;
    volatile R va = static_cast<R>(0.1L), vb = static_cast<R>(-1.0L / 3), vc = static_cast<R>(2.0L / 7),
               vd = static_cast<R>(1e-3L);
    const R a = va, b = vb, c = vc, d = vd;
    const C z(a, b), w(c, d);

    const C prod = z * w;  // (ac - bd, ad + bc)
    const R pr = a * c - b * d, pi = a * d + b * c;
    EXPECT_TRUE(same_bits(prod.re, pr));
    EXPECT_TRUE(same_bits(prod.im, pi));
    const C exact = C(1.5, -2) * C(0.25, 3);
    EXPECT_EQ(exact.re, 6.375);
    EXPECT_EQ(exact.im, 4.0);

    const double s = 0.3;
    const C quot = s / z;  // ((s a) / d, -(s b) / d), d = a a + b b
    const R den = a * a + b * b;
    EXPECT_TRUE(same_bits(quot.re, (static_cast<R>(s) * a) / den));
    EXPECT_TRUE(same_bits(quot.im, -(static_cast<R>(s) * b) / den));
    const C q2 = 2.0 / C(3, 4);
    EXPECT_TRUE(same_bits(q2.re, static_cast<R>(6.0) / 25));
    EXPECT_TRUE(same_bits(q2.im, static_cast<R>(-8.0) / 25));

    const C sum = z + w, diff = z - w, neg = -z;
    EXPECT_TRUE(same_bits(sum.re, a + c) && same_bits(sum.im, b + d));
    EXPECT_TRUE(same_bits(diff.re, a - c) && same_bits(diff.im, b - d));
    EXPECT_TRUE(same_bits(neg.re, -a) && same_bits(neg.im, -b));

    const C zs = z * s, sz = s * z, zd = z / s;
    EXPECT_TRUE(same_bits(zs.re, a * static_cast<R>(s)) && same_bits(zs.im, b * static_cast<R>(s)));
    EXPECT_TRUE(same_bits(sz.re, static_cast<R>(s) * a) && same_bits(sz.im, static_cast<R>(s) * b));
    EXPECT_TRUE(same_bits(zd.re, a / static_cast<R>(s)) && same_bits(zd.im, b / static_cast<R>(s)));

    const C three = 3 * z, third = z / 3;  // int scalars become R first
    EXPECT_TRUE(same_bits(three.re, R(3) * a) && same_bits(three.im, R(3) * b));
    EXPECT_TRUE(same_bits(third.re, a / R(3)) && same_bits(third.im, b / R(3)));

    C acc = z;
    acc += w;
    EXPECT_TRUE(same_bits(acc.re, a + c) && same_bits(acc.im, b + d));
    acc = z;
    acc *= s;
    EXPECT_TRUE(same_bits(acc.re, a * static_cast<R>(s)) && same_bits(acc.im, b * static_cast<R>(s)));

    // The modulus is hypot in R: no overflow or underflow of the squares.
    EXPECT_TRUE(same_bits(duon4::fabs(z), std::hypot(a, b)));
    EXPECT_EQ(duon4::fabs(C(3, -4)), 5);
    EXPECT_EQ(duon4::fabs(C(3e300, 4e300)), static_cast<R>(std::hypot(R(3e300), R(4e300))));
    EXPECT_TRUE(std::isfinite(duon4::fabs(C(3e300, 4e300))));
    EXPECT_GT(duon4::fabs(C(3e-300, 4e-300)), 0);
    static_assert(std::is_same<decltype(duon4::fabs(z)), R>::value, "modulus in R");
}

TEST(Arithmetic, MixedWidthsPromoteToTheWiderPart)
{
    const cd z(0.1, -0.7);
    const cld w(1.0L / 3, 0.2L);
    const long double s = 1.0L / 7;

    static_assert(std::is_same<decltype(z + w), cld>::value, "");
    static_assert(std::is_same<decltype(w + z), cld>::value, "");
    static_assert(std::is_same<decltype(z * s), cld>::value, "");
    static_assert(std::is_same<decltype(s * z), cld>::value, "");
    static_assert(std::is_same<decltype(z * 0.5), cd>::value, "");
    static_assert(std::is_same<decltype(w * 0.5), cld>::value, "");
    static_assert(std::is_same<decltype(2 * z), cd>::value, "");
    static_assert(std::is_same<decltype(z / 2), cd>::value, "");
    static_assert(std::is_same<decltype(0.5 / w), cld>::value, "");

    const cld sum = z + w;
    EXPECT_TRUE(same_bits(sum.re, static_cast<long double>(0.1) + 1.0L / 3));
    EXPECT_TRUE(same_bits(sum.im, static_cast<long double>(-0.7) + 0.2L));
    const cld scaled = s * z;  // the twiddle product of the transform: no rounding to double
    EXPECT_TRUE(same_bits(scaled.re, s * static_cast<long double>(0.1)));
    EXPECT_TRUE(same_bits(scaled.im, s * static_cast<long double>(-0.7)));
    EXPECT_FALSE(same_bits(scaled.re, static_cast<long double>(static_cast<double>(s * 0.1L))));
    const cld half = w * 0.1;  // a double scalar becomes long double
    EXPECT_TRUE(same_bits(half.re, w.re * static_cast<long double>(0.1)));
}

// ---------------------------------------------------------------------------
// The constants: PI and lim are doubles widened; the other four are computed
// from lim in long double.

long double at_run_time(long double v)
{
    volatile long double x = v;
    return x;
}

TEST(Constants, PiAndLimAreWidenedDoublesAndTheRestFollowFromLim)
{
    EXPECT_TRUE(same_bits(duon4::PI, static_cast<long double>(3.14159265359)));
    EXPECT_FALSE(same_bits(duon4::PI, 3.14159265359L));
    EXPECT_FALSE(same_bits(duon4::PI, 3.14159265358979323846264338327950288L));
    EXPECT_TRUE(same_bits(duon4::lim, static_cast<long double>(1e-160)));
    EXPECT_FALSE(same_bits(duon4::lim, 1e-160L));

    const long double lim = at_run_time(duon4::lim);
    EXPECT_TRUE(same_bits(duon4::lm2, sqrtl(lim)));
    EXPECT_TRUE(same_bits(duon4::LIM, 1 / lim));
    EXPECT_TRUE(same_bits(duon4::LD2, sqrtl(at_run_time(duon4::LIM))));
    EXPECT_TRUE(same_bits(duon4::AD2, logl(at_run_time(duon4::LD2))));
    // about 1e-80, 1e160, 1e80 and 184.2
    EXPECT_NEAR(static_cast<double>(duon4::AD2), 80 * std::log(10.0), 1e-9);
}

}  // namespace
