// Windowed modes "F8", "F16" and "GX": the weights given exactly for small
// blocks, the windowed spectrum against the plain spectrum of a block weighted
// by hand, the finishing arguments of "GX", and blocks longer than the transform.
//
// The weights are observed through the analyzer: the zero-frequency bin of
// the transform of a single sample s (at any position) is exactly s, so a
// windowed construction over a unit impulse at j leaves the weight w_j there.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;
using testref::first;
using testref::make;
using testref::same_bits;
using testref::second;

const double nan = std::numeric_limits<double>::quiet_NaN();

// exp at run time, as the library calls it.
double runtime_exp(double e)
{
    volatile double v = e;
    return std::exp(v);
}

struct window {
    const char* tag;  // "F8", "F16" or "GX"
    double sigma;     // GX only
};

// One construction in the window's mode: GX takes sigma first, then the widths.
template <class T>
std::unique_ptr<vesk4::vesk<T>> analyse(const window& w, const std::string& extra, const std::vector<T>& x,
                        const std::vector<T>& y, int p, double inner, double outer)
{
    const std::string mode = std::string(w.tag) + extra;
    const int n = static_cast<int>(x.size());
    if (std::string(w.tag) == "GX")
        return std::make_unique<vesk4::vesk<T>>(x.data(), y.data(), n, p, mode, w.sigma, inner,
                                                outer);
    return std::make_unique<vesk4::vesk<T>>(x.data(), y.data(), n, p, mode, inner, outer);
}

int exponent_for(int n)
{
    int p = 0;
    while ((1 << p) < n) ++p;
    return p;
}

// The weights the analyzer applies to a block of n samples, read from the
// zero-frequency bin (re[0], natural order) of impulse constructions with n <= N.
template <class T>
std::vector<long double> observed_weights(const window& w, int n)
{
    std::vector<long double> out(n);
    for (int j = 0; j < n; ++j) {
        std::vector<T> x(n, T(0)), y(n, T(0));
        x[j] = make<T>(1, 1);
        const auto v = analyse(w, "", x, y, exponent_for(n) + 1, 0.0, 0.0);
        out[j] = first(v->re[0]);
    }
    return out;
}

template <class T>
class Windows : public ::testing::Test {};

TYPED_TEST_SUITE(Windows, testref::element_types);

// A single sample s anywhere in the block: the zero-frequency bin is exactly s.
// This is what makes the weights observable.
TYPED_TEST(Windows, ZeroFrequencyBinOfASingleSampleIsExact)
{
    using T = TypeParam;
    for (int j = 0; j < 13; ++j) {
        std::vector<T> x(13, T(0)), y(13, T(0));
        x[j] = make<T>(0.3L, -0.7L);
        vesk4::vesk<T> v(x.data(), y.data(), 13, 4, "F0", 0.0, 0.0);
        EXPECT_TRUE(same_bits(v.re[0], make<T>(0.3L, -0.7L))) << j;
        EXPECT_EQ(first(v.im[0]), 0.0L);
    }
}

TYPED_TEST(Windows, WeightsOfSmallBlocks)
{
    using T = TypeParam;
    const double a = 0.624295076969974, b = 0.6242950769699742;  // n = 4, W8: not symmetric
    ASSERT_NE(a, b);
    const double g1 = runtime_exp(-0.125), g2 = runtime_exp(-0.5), g3 = runtime_exp(-1.125);
    struct row {
        window w;
        std::vector<std::vector<double>> weights;  // for n = 1 ... 5
    };
    const row rows[] = {
        {{"F8", 0},
         {{nan}, {0, 0}, {0, 1, 0}, {0, a, b, 0}, {0, 0.31640625, 1, 0.31640625, 0}}},
        {{"F16", 0},
         {{nan},
          {0, 0},
          {0, 1, 0},
          {0, a * a, b * b, 0},
          {0, 0.1001129150390625, 1, 0.1001129150390625, 0}}},
        {{"GX", 1},
         {{1},
          {g1, g1},
          {g2, 1, g2},
          {g3, g1, g1, g3},
          {0.1353352832366127, 0.6065306597126334, 1, 0.6065306597126334, 0.1353352832366127}}},
        // sigma enters only squared
        {{"GX", -1},
         {{1},
          {g1, g1},
          {g2, 1, g2},
          {g3, g1, g1, g3},
          {0.1353352832366127, 0.6065306597126334, 1, 0.6065306597126334, 0.1353352832366127}}},
        // sigma = 0: exp(-inf) = 0 off the centre, 0/0 at the exact centre of an
        // odd block; that NaN weight makes the centre sample NaN whatever its
        // value, so every observation of an odd block is NaN.
        {{"GX", 0}, {{nan}, {0, 0}, {nan, nan, nan}, {0, 0, 0, 0}, {nan, nan, nan, nan, nan}}},
        // sigma = 2, n = 5: exp(-1/2), exp(-1/8) and 1
        {{"GX", 2}, {{1}, {runtime_exp(-0.03125), runtime_exp(-0.03125)},
                     {g1, 1, g1}, {runtime_exp(-0.28125), runtime_exp(-0.03125),
                                   runtime_exp(-0.03125), runtime_exp(-0.28125)},
                     {g2, g1, 1, g1, g2}}},
    };
    for (const row& r : rows) {
        for (int n = 1; n <= 5; ++n) {
            const auto got = observed_weights<T>(r.w, n);
            for (int j = 0; j < n; ++j) {
                const double want = r.weights[n - 1][j];
                SCOPED_TRACE(std::string(r.w.tag) + " sigma " + std::to_string(r.w.sigma) +
                             ", n = " + std::to_string(n) + ", j = " + std::to_string(j));
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got[j])) << got[j];
                else
                    EXPECT_TRUE(same_bits(got[j], static_cast<long double>(want)))
                        << static_cast<double>(got[j]) << " vs " << want;
            }
        }
    }
}

// Larger blocks: the weights follow their formulas over the n samples,
// centred on the block (not on the padded transform).
TYPED_TEST(Windows, WeightsOfALongerBlockFollowTheFormulas)
{
    using T = TypeParam;
    const int n = 12;
    for (const window w : {window{"F8", 0}, window{"F16", 0}, window{"GX", 2.5}}) {
        const auto got = observed_weights<T>(w, n);
        for (int j = 0; j < n; ++j) {
            const long double u = 1 - 2.0L * j / (n - 1), v = 1 - u * u;
            const long double d = (j - (n - 1) / 2.0L) / w.sigma;
            const long double want = std::string(w.tag) == "F8"    ? powl(v, 4)
                                     : std::string(w.tag) == "F16" ? powl(v, 8)
                                                                   : expl(-0.5L * d * d);
            EXPECT_NEAR(static_cast<double>(got[j]), static_cast<double>(want), 1e-15)
                << w.tag << " j = " << j;
        }
    }
}

// Weighted samples in the element type, as a caller would weight them by hand.
template <class T>
std::vector<T> weighted(const std::vector<T>& x, const std::vector<long double>& w)
{
    std::vector<T> out(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) out[j] = x[j] * static_cast<double>(w[j]);
    return out;
}

template <class T>
void fill_block(std::vector<T>& x, std::vector<T>& y, int n)
{
    x.resize(n);
    y.resize(n);
    for (int j = 0; j < n; ++j) {
        x[j] = make<T>(cosl(0.9L * j) + 0.25L, 0.1L * j - 0.4L);
        y[j] = make<T>(sinl(1.3L * j), 1 / (j + 3.0L));
    }
}

// The level the finishing stage sees: sqrt(E) / n of the caller's samples,
// each part's modulus taken as a double.
double part_modulus(double x) { return std::fabs(x); }
double part_modulus(long double x) { return std::fabs(static_cast<double>(x)); }
double part_modulus(const cd& z) { return std::hypot(z.re, z.im); }
double part_modulus(const cld& z) { return static_cast<double>(std::hypot(z.re, z.im)); }

template <class T>
double finishing_level(const std::vector<T>& x, const std::vector<T>& y)
{
    double e = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double a = part_modulus(x[j]), b = part_modulus(y[j]);
        e = (e + a * a) + b * b;
    }
    const double n = static_cast<double>(x.size());
    return std::sqrt((e / n) / n);
}

// A windowed construction is the plain spectrum of the block weighted by hand,
// bit for bit: the transform in re/im, and the output finished with (par1,
// par2) for "F8" and "F16", (par2, par3) for "GX", or scaled raw, at the level
// of the unweighted samples.  The reference is an "F0" construction of the
// weighted block whose finishing is run again through the public methods with
// that level.  Blocks longer than the transform are weighted over all n
// samples and then folded as the plain staging folds.
TYPED_TEST(Windows, WindowedModeIsThePlainSpectrumOfTheWeightedBlock)
{
    using T = TypeParam;
    const window windows[] = {{"F8", 0}, {"F16", 0}, {"GX", 1}, {"GX", 3.5}};
    struct shape {
        int n, p;
    };
    // padded, exact length, folded (20 onto 8, 5 onto 2, 13 onto 4)
    const shape shapes[] = {{5, 3}, {12, 4}, {4, 2}, {16, 4}, {20, 3}, {5, 1}, {13, 2}};
    for (const window& w : windows) {
        for (const shape& s : shapes) {
            std::vector<T> x, y;
            fill_block(x, y, s.n);
            const auto weights = observed_weights<T>(w, s.n);
            const std::vector<T> wx = weighted(x, weights), wy = weighted(y, weights);
            for (const bool raw : {false, true}) {
                const std::string extra = raw ? " raw" : "";
                SCOPED_TRACE(std::string(w.tag) + extra + " sigma " + std::to_string(w.sigma) +
                             ", n = " + std::to_string(s.n) + ", p = " + std::to_string(s.p));
                // (1, 2) is an accepted pair; widths taken from the wrong place
                // would be rejected or different.
                const auto got = analyse(w, extra, x, y, s.p, 1.0, 2.0);
                vesk4::vesk<T> want(wx.data(), wy.data(), s.n, s.p, "F0", 0.0, 0.0);
                const int N = want.nfft;
                ASSERT_EQ(got->nfft, N);
                EXPECT_EQ(got->raw, raw);
                ASSERT_TRUE(got->out_re != nullptr && got->out_im != nullptr);
                EXPECT_TRUE(same_bits(got->pad_factor, want.pad_factor));
                for (int k = 0; k < N; ++k) {
                    ASSERT_TRUE(same_bits(got->re[k], want.re[k])) << "re, k = " << k;
                    ASSERT_TRUE(same_bits(got->im[k], want.im[k])) << "im, k = " << k;
                }
                // Finish the reference again: transform back in centred order,
                // the samples' level, the same flag and widths.
                std::vector<T> cr(N), ci(N);
                for (int k = 0; k < N; ++k) {
                    cr[k] = want.re[(k + N / 2) % N];
                    ci[k] = want.im[(k + N / 2) % N];
                }
                std::copy(cr.begin(), cr.end(), want.re);
                std::copy(ci.begin(), ci.end(), want.im);
                want.rms = finishing_level(x, y);
                want.raw = raw;
                want.finish(1.0, raw ? 1.5 : 2.0, "F0");
                for (int k = 0; k < N; ++k) {
                    ASSERT_TRUE(same_bits(got->out_re[k], want.out_re[k])) << "out_re, k = " << k;
                    ASSERT_TRUE(same_bits(got->out_im[k], want.out_im[k])) << "out_im, k = " << k;
                }
            }
        }
    }
}

// The two-value form of "GX" finishes with (par2, 0): a rejected pair, so the
// output is the unsmoothed transform of the weighted block.
TYPED_TEST(Windows, GaussianTwoValueFormFinishesWithARejectedPair)
{
    using T = TypeParam;
    std::vector<T> x, y;
    fill_block(x, y, 9);
    const auto weights = observed_weights<T>(window{"GX", 2}, 9);
    const std::vector<T> wx = weighted(x, weights), wy = weighted(y, weights);
    const vesk4::vesk<T> got(x.data(), y.data(), 9, 4, "GX", 2.0, 1.0);
    const vesk4::vesk<T> want(wx.data(), wy.data(), 9, 4, "F0", 0.0, 0.0);
    for (int k = 0; k < 16; ++k) {
        ASSERT_TRUE(same_bits(got.re[k], want.re[k])) << k;
        ASSERT_TRUE(same_bits(got.out_re[k], want.out_re[k])) << k;
        ASSERT_TRUE(same_bits(got.out_im[k], want.out_im[k])) << k;
    }
}

}  // namespace
