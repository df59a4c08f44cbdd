// cooley: the radix-2 transform against a slow long double DFT, its exact
// cases (impulse, constant block, N = 2 and N = 4, the exact table entries
// N/4 and N/2) and its refusal of lengths it cannot transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;
using testref::first;
using testref::is_complex;
using testref::make;
using testref::second;

// One component of an element: 0 the real part, 1 the imaginary part.
template <class T>
long double component(const T& x, int c)
{
    return c == 0 ? first(x) : second(x);
}

// Deterministic values in [-1, 1) with a full 64-bit significand.
struct sequence {
    std::uint64_t state;
    long double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<long double>(state >> 1) / 4611686018427387904.0L - 1.0L;
    }
};

// An analyzer whose re/im hold N = 2^p entries and no transform; the tests
// write their block into re/im and call cooley() directly.
template <class T>
struct bench_object {
    std::vector<T> zeros;
    vesk4::vesk<T> v;
    explicit bench_object(int p)
        : zeros(std::size_t(1) << p), v(zeros.data(), zeros.data(), 1 << p, p, "", 0.0, 0.0)
    {
    }
};

// Direct DFT in long double, centred order, with an exact table of angles.
void slow_dft(const std::vector<long double>& xr, const std::vector<long double>& xi,
              std::vector<long double>& yr, std::vector<long double>& yi)
{
    const std::size_t n = xr.size();
    const long double two_pi = 6.283185307179586476925286766559L;
    std::vector<long double> c(n), s(n);
    for (std::size_t r = 0; r < n; ++r) {
        c[r] = cosl(two_pi * static_cast<long double>(r) / static_cast<long double>(n));
        s[r] = sinl(two_pi * static_cast<long double>(r) / static_cast<long double>(n));
    }
    yr.assign(n, 0);
    yi.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t f = (k + n - n / 2) % n;  // frequency k - N/2, modulo N
        long double sr = 0, si = 0;
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t r = (m * f) % n;
            sr += c[r] * xr[m] + s[r] * xi[m];
            si += c[r] * xi[m] - s[r] * xr[m];
        }
        yr[k] = sr;
        yi[k] = si;
    }
}

template <class T>
class Transform : public ::testing::Test {};

TYPED_TEST_SUITE(Transform, testref::element_types);

TYPED_TEST(Transform, AgreesWithSlowDftForEveryLengthUpTo1024)
{
    using T = TypeParam;
    sequence rng{12345};
    for (int p = 0; p <= 10; ++p) {
        const std::size_t n = std::size_t(1) << p;
        bench_object<T> b(p);
        std::vector<T> xr(n), xi(n);
        for (std::size_t j = 0; j < n; ++j) {
            const long double a = rng.next(), bb = rng.next(), c = rng.next(), d = rng.next();
            xr[j] = make<T>(a, bb);
            xi[j] = make<T>(c, d);
            b.v.re[j] = xr[j];
            b.v.im[j] = xi[j];
        }
        b.v.cooley();

        for (int comp = 0; comp < (is_complex<T> ? 2 : 1); ++comp) {
            std::vector<long double> ar(n), ai(n), yr, yi;
            long double power = 0;
            for (std::size_t j = 0; j < n; ++j) {
                ar[j] = component(xr[j], comp);
                ai[j] = component(xi[j], comp);
                power += ar[j] * ar[j] + ai[j] * ai[j];
            }
            slow_dft(ar, ai, yr, yi);
            // The twiddles come from a double-precision seed, so every element
            // type is accurate to about double precision, growing with N.
            const long double tol = 1e-15L * (p + 1) * sqrtl(power * n) + 1e-300L;
            long double worst = 0;
            for (std::size_t k = 0; k < n; ++k) {
                worst = std::max(worst, fabsl(component(b.v.re[k], comp) - yr[k]));
                worst = std::max(worst, fabsl(component(b.v.im[k], comp) - yi[k]));
            }
            EXPECT_LE(worst, tol) << "N = " << n << ", component " << comp;
        }
    }
}

TYPED_TEST(Transform, UnitImpulseGivesExactlyOneEverywhere)
{
    using T = TypeParam;
    for (int p = 0; p <= 10; ++p) {
        const std::size_t n = std::size_t(1) << p;
        bench_object<T> b(p);
        b.v.re[0] = make<T>(1, 1);
        b.v.cooley();
        for (std::size_t k = 0; k < n; ++k) {
            for (int comp = 0; comp < (is_complex<T> ? 2 : 1); ++comp) {
                ASSERT_EQ(component(b.v.re[k], comp), 1.0L) << "N = " << n << ", k = " << k;
                ASSERT_EQ(component(b.v.im[k], comp), 0.0L) << "N = " << n << ", k = " << k;
            }
        }
    }
}

TYPED_TEST(Transform, ConstantBlockGivesExactlyNAtZeroFrequency)
{
    using T = TypeParam;
    for (int p = 2; p <= 10; ++p) {
        const std::size_t n = std::size_t(1) << p;
        bench_object<T> b(p);
        for (std::size_t j = 0; j < n; ++j) {
            b.v.re[j] = make<T>(1, -2);
            b.v.im[j] = make<T>(3, 1);
        }
        b.v.cooley();
        const long double N = static_cast<long double>(n);
        for (std::size_t k = 0; k < n; ++k) {
            const bool centre = k == n / 2;
            ASSERT_EQ(first(b.v.re[k]), centre ? N : 0.0L) << "N = " << n << ", k = " << k;
            ASSERT_EQ(first(b.v.im[k]), centre ? 3 * N : 0.0L) << "N = " << n << ", k = " << k;
            if (is_complex<T>) {
                ASSERT_EQ(second(b.v.re[k]), centre ? -2 * N : 0.0L) << "N = " << n << ", k = " << k;
                ASSERT_EQ(second(b.v.im[k]), centre ? N : 0.0L) << "N = " << n << ", k = " << k;
            }
        }
    }
}

TYPED_TEST(Transform, LengthOneLeavesTheElementUnchanged)
{
    using T = TypeParam;
    bench_object<T> b(0);
    const T x = make<T>(0.1L, -0.7L), y = make<T>(-3.25L, 1e-30L);
    b.v.re[0] = x;
    b.v.im[0] = y;
    b.v.cooley();
    EXPECT_TRUE(testref::same_bits(b.v.re[0], x));
    EXPECT_TRUE(testref::same_bits(b.v.im[0], y));
}

// N = 2: position 0 holds x0 - x1, position 1 holds x0 + x1.  The sine of the
// table entry for pi is about 1.2e-16, so only a real block is transformed
// exactly in its real parts; the imaginary parts pick up that sine.
TYPED_TEST(Transform, LengthTwoGivesDifferenceAndSum)
{
    using T = TypeParam;
    bench_object<T> b(1);
    b.v.re[0] = make<T>(5, -3);
    b.v.re[1] = make<T>(-2, 7);
    b.v.cooley();
    for (int comp = 0; comp < (is_complex<T> ? 2 : 1); ++comp) {
        const long double x0 = comp == 0 ? 5 : -3, x1 = comp == 0 ? -2 : 7;
        EXPECT_EQ(component(b.v.re[0], comp), x0 - x1);
        EXPECT_EQ(component(b.v.re[1], comp), x0 + x1);
        EXPECT_LE(fabsl(component(b.v.im[0], comp)), 2e-16L * fabsl(x1));
        EXPECT_LE(fabsl(component(b.v.im[1], comp)), 2e-16L * fabsl(x1));
    }
}

// Exact DFT of small integers placed at n = m * stride (m = 0..3): the only
// twiddles are powers of -i.  Result in centred order, per component.
struct gaussian_integer {
    long long re, im;
};

std::vector<gaussian_integer> exact_four_point(const gaussian_integer (&x)[4], std::size_t n)
{
    std::vector<gaussian_integer> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        const long long f = static_cast<long long>(k) - static_cast<long long>(n / 2);
        long long sr = 0, si = 0;
        for (long long m = 0; m < 4; ++m) {
            // x * (-i)^(m f)
            const long long e = ((m * f) % 4 + 4) % 4;
            const long long a = x[m].re, b = x[m].im;
            const long long rr[4] = {a, b, -a, -b};
            const long long ii[4] = {b, -a, -b, a};
            sr += rr[e];
            si += ii[e];
        }
        out[k] = {sr, si};
    }
    return out;
}

// Four non-zero samples at 0, N/4, N/2, 3N/4 only meet the table entries N/4
// and N/2 (and zeros); both entries are exact, so the result is exact.  For
// N = 4 this is the block of four small integers.
TYPED_TEST(Transform, FourPointBlocksAreExactThroughTableEntriesQuarterAndHalf)
{
    using T = TypeParam;
    const gaussian_integer first_parts[4] = {{1, 2}, {-3, 0}, {4, -1}, {2, 5}};
    const gaussian_integer second_parts[4] = {{-7, 3}, {6, -2}, {0, 9}, {-1, -4}};
    for (int p = 2; p <= 10; ++p) {
        const std::size_t n = std::size_t(1) << p, stride = n / 4;
        bench_object<T> b(p);
        for (int m = 0; m < 4; ++m) {
            b.v.re[m * stride] = make<T>(first_parts[m].re, second_parts[m].re);
            b.v.im[m * stride] = make<T>(first_parts[m].im, second_parts[m].im);
        }
        b.v.cooley();
        const auto want_first = exact_four_point(first_parts, n);
        const auto want_second = exact_four_point(second_parts, n);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(first(b.v.re[k]), want_first[k].re) << "N = " << n << ", k = " << k;
            ASSERT_EQ(first(b.v.im[k]), want_first[k].im) << "N = " << n << ", k = " << k;
            if (is_complex<T>) {
                ASSERT_EQ(second(b.v.re[k]), want_second[k].re) << "N = " << n << ", k = " << k;
                ASSERT_EQ(second(b.v.im[k]), want_second[k].im) << "N = " << n << ", k = " << k;
            }
        }
    }
}

// Lengths that are not a power of two of at least 1, and lengths beyond the
// object's arrays, are refused before anything is touched.
TYPED_TEST(Transform, RefusesLengthsItCannotTransform)
{
    using T = TypeParam;
    bench_object<T> b(3);
    for (int j = 0; j < 8; ++j) {
        b.v.re[j] = make<T>(j, -j);
        b.v.im[j] = make<T>(1 - j, 2 * j);
    }
    const std::vector<T> before_re(b.v.re, b.v.re + 8), before_im(b.v.im, b.v.im + 8);
    for (int bad : {0, -1, -8, 3, 6, 7, 12, 16, 1 << 30, -2147483647 - 1}) {
        b.v.nfft = bad;
        EXPECT_THROW(b.v.cooley(), std::invalid_argument) << "nfft = " << bad;
    }
    for (int j = 0; j < 8; ++j) {
        EXPECT_TRUE(testref::same_bits(b.v.re[j], before_re[j]));
        EXPECT_TRUE(testref::same_bits(b.v.im[j], before_im[j]));
    }
    // A shorter power of two within the arrays is a valid call.
    b.v.nfft = 4;
    EXPECT_NO_THROW(b.v.cooley());
    b.v.nfft = 8;
    EXPECT_NO_THROW(b.v.cooley());
}

}  // namespace
