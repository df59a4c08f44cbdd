// Derivative spectra f1, f2, f4: against the transform of the time-weighted
// block, computed independently, and their edge fills, linearity, reuse of the
// output arrays and the refusal of lengths too short for a full stencil.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "support/generators.hpp"
#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;
using testref::first;
using testref::lcg;
using testref::make;
using testref::same_bits;
using testref::second;

// Weight of block position n in an S-sample block, by mode.
long double weight(const std::string& mode, long double n, long double s)
{
    if (mode == "F1") return 2 * (s - 1 - n) / (s - 1);
    if (mode == "F2") return 6 * (n + 1) * (s - 1 - n) / ((s - 1) * (s + 4));
    return 30 * (n + 1) * (n + 3) * (s - 1 - n) * (s - 3 - n) /
           ((s - 1) * (s + 1) * (s * s - 19));
}

// Forward DFT in long double of a short block zero-padded to n entries, centred
// order (position k holds frequency k - n/2), the convention of the analyzer.
void padded_dft(const std::vector<long double>& xr, const std::vector<long double>& xi, int n,
                std::vector<long double>& yr, std::vector<long double>& yi)
{
    const long double two_pi = 6.283185307179586476925286766559L;
    std::vector<long double> c(n), s(n);
    for (int r = 0; r < n; ++r) {
        c[r] = cosl(two_pi * r / n);
        s[r] = sinl(two_pi * r / n);
    }
    yr.assign(n, 0);
    yi.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        const long long f = k - n / 2;
        for (std::size_t m = 0; m < xr.size(); ++m) {
            long long r = (static_cast<long long>(m) * f) % n;
            if (r < 0) r += n;
            yr[k] += c[r] * xr[m] + s[r] * xi[m];
            yi[k] += c[r] * xi[m] - s[r] * xr[m];
        }
    }
}

template <class T>
using analyzer = vesk4::vesk<T>;

// Component c (0: first, 1: second) of an element.
template <class T>
long double part(const T& x, int c)
{
    return c == 0 ? first(x) : second(x);
}

template <class T>
int parts()
{
    return testref::is_complex<T> ? 2 : 1;
}

// An analyzer whose re/im hold a random centred spectrum of n entries (the work
// arrays hold `room` >= n entries), with the given padding factor.
template <class T>
std::unique_ptr<analyzer<T>> with_spectrum(int n, int room_p, double pad, std::uint64_t seed)
{
    const int room = 1 << room_p;
    const std::vector<T> zeros(static_cast<std::size_t>(room), T());
    std::unique_ptr<analyzer<T>> v(
        new analyzer<T>(zeros.data(), zeros.data(), room, room_p, "", 0.0, 0.0));
    v->nfft = n;
    v->pad_factor = pad;
    lcg g(seed);
    for (int i = 0; i < n; ++i) {
        const long double a = g.next(), b = g.next(), c = g.next(), d = g.next();
        v->re[i] = make<T>(a, b);
        v->im[i] = make<T>(c, d);
    }
    return v;
}

template <class T>
void call(analyzer<T>& v, const std::string& mode)
{
    if (mode == "F1") v.f1();
    if (mode == "F2") v.f2();
    if (mode == "F4") v.f4();
}

int half_width(const std::string& mode) { return mode == "F4" ? 5 : 4; }

template <class T>
class Derivative : public ::testing::Test {};
TYPED_TEST_SUITE(Derivative, testref::element_types);

// S samples zero-padded to 16 S (pad factor 16): every computed position agrees
// with the transform of the weighted block to 1e-4 of the largest input
// magnitude.  The short block gives the 1/S terms of the factors weight.
TYPED_TEST(Derivative, MatchesWeightedBlockSpectrum)
{
    using T = TypeParam;
    for (const int p : {10, 7}) {
        const int N = 1 << p, S = N / 16;
        lcg g(21);
        std::vector<T> x, y;
        for (int j = 0; j < S; ++j) {
            const long double a = g.next(), b = g.next(), c = g.next(), d = g.next();
            x.push_back(make<T>(a, b));
            y.push_back(make<T>(c, d));
        }
        for (const std::string mode : {"F1", "F2", "F4"}) {
            analyzer<T> v(x.data(), y.data(), S, p, mode, 0.0, 1.0);  // widths rejected
            ASSERT_EQ(v.pad_factor, 16.0);
            const int h = half_width(mode);
            for (int c = 0; c < parts<T>(); ++c) {
                std::vector<long double> xr(S), xi(S), wr(S), wi(S), yr, yi, zr, zi;
                for (int j = 0; j < S; ++j) {
                    xr[j] = part(x[j], c);
                    xi[j] = part(y[j], c);
                    wr[j] = weight(mode, j, S) * xr[j];
                    wi[j] = weight(mode, j, S) * xi[j];
                }
                padded_dft(xr, xi, N, yr, yi);
                padded_dft(wr, wi, N, zr, zi);
                long double largest = 0;
                for (int k = 0; k < N; ++k) largest = std::max(largest, std::hypot(yr[k], yi[k]));
                long double worst = 0;
                for (int k = h; k < N - h; ++k) {
                    worst = std::max(worst, std::fabs(part(v.out_re[k], c) - zr[k]));
                    worst = std::max(worst, std::fabs(part(v.out_im[k], c) - zi[k]));
                }
                EXPECT_LT(worst, 1e-4L * largest) << mode << " S " << S << " part " << c;
                EXPECT_GT(largest, 1.0L);
            }
        }
    }
}

// A unit sample at n = 0 has the spectrum 1 everywhere: "F1" gives 2 in every
// real output position and exactly 0 in every imaginary one.  At n = S - 1 the
// weight vanishes.
TYPED_TEST(Derivative, UnitSampleF1)
{
    using T = TypeParam;
    const int S = 64, p = 10, N = 1 << p;
    std::vector<T> x(S, T()), y(S, T());
    x[0] = make<T>(1.0L);
    {
        analyzer<T> v(x.data(), y.data(), S, p, "F1", 0.0, 1.0);
        for (int k = 0; k < N; ++k) {
            ASSERT_NEAR(first(v.out_re[k]), 2.0L, 4 * DBL_EPSILON) << k;
            ASSERT_EQ(second(v.out_re[k]), 0) << k;
            ASSERT_EQ(first(v.out_im[k]), 0) << k;
            ASSERT_EQ(second(v.out_im[k]), 0) << k;
        }
    }
    x[0] = T();
    x[S - 1] = make<T>(1.0L);
    analyzer<T> v(x.data(), y.data(), S, p, "F1", 0.0, 1.0);
    for (int k = 4; k < N - 4; ++k) {
        ASSERT_LT(std::fabs(first(v.out_re[k])), 1e-4L) << k;
        ASSERT_LT(std::fabs(first(v.out_im[k])), 1e-4L) << k;
    }
}

// N = 9 (f1, f2) and N = 11 (f4): one computed position, copied everywhere.
TYPED_TEST(Derivative, ShortestLengthsFillFromOnePosition)
{
    using T = TypeParam;
    for (const std::string mode : {"F1", "F2", "F4"}) {
        const int n = mode == "F4" ? 11 : 9;
        auto v = with_spectrum<T>(n, 4, 3.0, 31);
        call(*v, mode);
        const int centre = half_width(mode);
        ASSERT_EQ(centre, n / 2);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(same_bits(v->out_re[i], v->out_re[centre])) << mode << " " << i;
            EXPECT_TRUE(same_bits(v->out_im[i], v->out_im[centre])) << mode << " " << i;
        }
        EXPECT_TRUE(std::isfinite(static_cast<double>(first(v->out_re[centre]))));
        EXPECT_NE(first(v->out_re[centre]), 0);
        EXPECT_NE(first(v->out_im[centre]), 0);
    }
}

// The output is linear in the spectrum; zero gives exactly zero.
TYPED_TEST(Derivative, LinearAndZero)
{
    using T = TypeParam;
    const int n = 64;
    for (const std::string mode : {"F1", "F2", "F4"}) {
        auto a = with_spectrum<T>(n, 6, 4.0, 41);
        auto b = with_spectrum<T>(n, 6, 4.0, 42);
        auto m = with_spectrum<T>(n, 6, 4.0, 0);
        auto z = with_spectrum<T>(n, 6, 4.0, 0);
        for (int i = 0; i < n; ++i) {
            m->re[i] = 2.0 * a->re[i] - b->re[i] * 0.5;
            m->im[i] = 2.0 * a->im[i] - b->im[i] * 0.5;
            z->re[i] = z->im[i] = T();
        }
        for (auto* v : {a.get(), b.get(), m.get(), z.get()}) call(*v, mode);
        long double scale = 0, worst = 0;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < parts<T>(); ++c) {
                for (int im = 0; im < 2; ++im) {
                    const T* oa = im ? a->out_im : a->out_re;
                    const T* ob = im ? b->out_im : b->out_re;
                    const T* om = im ? m->out_im : m->out_re;
                    const T* oz = im ? z->out_im : z->out_re;
                    const long double want = 2 * part(oa[i], c) - part(ob[i], c) / 2;
                    scale = std::max(scale, std::fabs(part(oa[i], c)));
                    worst = std::max(worst, std::fabs(part(om[i], c) - want));
                    EXPECT_EQ(part(oz[i], c), 0) << mode << " " << i;
                }
            }
        EXPECT_LT(worst, 1e-12L * scale) << mode;
    }
}

// Existing output arrays are reused and fully overwritten.
TYPED_TEST(Derivative, OverwritesExistingOutput)
{
    using T = TypeParam;
    const int n = 32;
    for (const std::string mode : {"F1", "F2", "F4"}) {
        auto fresh = with_spectrum<T>(n, 5, 2.0, 51);
        call(*fresh, mode);
        auto v = with_spectrum<T>(n, 5, 2.0, 51);
        v->finish(0.0, 1.0, "F0");  // output arrays now hold a copy of the spectrum
        T* const out_re = v->out_re;
        T* const out_im = v->out_im;
        call(*v, mode);
        call(*v, mode);
        EXPECT_EQ(v->out_re, out_re);
        EXPECT_EQ(v->out_im, out_im);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(same_bits(v->out_re[i], fresh->out_re[i])) << mode << " " << i;
            EXPECT_TRUE(same_bits(v->out_im[i], fresh->out_im[i])) << mode << " " << i;
        }
    }
}

// Lengths without a full stencil are refused, naming the mode and its length;
// the constructor then refuses the mode (nothing leaks: see the sanitizer run).
TYPED_TEST(Derivative, RefusesShortLengths)
{
    using T = TypeParam;
    struct short_case {
        const char* mode;
        int n;
        const char* need;
    };
    for (const short_case c : {short_case{"F1", 8, "9"}, short_case{"F2", 8, "9"},
                               short_case{"F4", 10, "11"}, short_case{"F1", 1, "9"},
                               short_case{"F4", 0, "11"}}) {
        auto v = with_spectrum<T>(c.n, 4, 1.0, 61);
        try {
            call(*v, c.mode);
            ADD_FAILURE() << c.mode << " accepted nfft " << c.n;
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mode), std::string::npos) << what;
            EXPECT_NE(what.find(c.need), std::string::npos) << what;
        }
        EXPECT_EQ(v->out_re, nullptr);
        EXPECT_EQ(v->out_im, nullptr);
    }

    const std::vector<T> x(16, make<T>(0.5L)), y(16, T());
    for (const char* mode : {"F4", "F4 raw"})
        for (int p : {3, 2, 1, 0, -2})
            EXPECT_THROW(analyzer<T>(x.data(), y.data(), 16, p, mode, 1.0, 2.0),
                         std::invalid_argument)
                << mode << " p " << p;
    for (const char* mode : {"F1", "F2 raw"})
        EXPECT_THROW(analyzer<T>(x.data(), y.data(), 16, 3, mode, 1.0, 2.0),
                     std::invalid_argument)
            << mode;
    for (const char* mode : {"F1", "F2", "F4"}) {
        analyzer<T> v(x.data(), y.data(), 16, 4, mode, 1.0, 2.0);
        EXPECT_EQ(v.nfft, 16);
    }
}

}  // namespace
