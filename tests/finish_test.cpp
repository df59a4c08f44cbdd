// The finishing stage: dispatch by tag, raw scaling to the block's power, the
// acceptance test of the widths, the rational smoothing kernel, repair of empty
// bins, renormalisation over the inner bins and blanking of derivative edges.
//
// Most cases drive finish() directly: an analyzer built with an empty tag holds
// N-entry work arrays and no output; re/im, rms, raw and pad_factor are then set
// by hand and finish(a, b, "F0") copies re/im into the output and finishes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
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

template <class T>
long double norm2(const T& x)
{
    return first(x) * first(x) + second(x) * second(x);
}

// Squared magnitude of output bin i.
template <class T>
long double bin_power(const vesk4::vesk<T>& v, int i)
{
    return norm2(v.out_re[i]) + norm2(v.out_im[i]);
}

template <class T>
long double output_power(const vesk4::vesk<T>& v, int from, int to)
{
    long double sum = 0;
    for (int i = from; i < to; ++i) sum += bin_power(v, i);
    return sum;
}

// An analyzer with 2^p-entry work arrays of zeros, no output, pad_factor 1.
template <class T>
std::unique_ptr<vesk4::vesk<T>> blank(int p)
{
    const int n = p >= 1 ? 1 << p : 1;
    const std::vector<T> zeros(static_cast<std::size_t>(n), T());
    return std::unique_ptr<vesk4::vesk<T>>(
        new vesk4::vesk<T>(zeros.data(), zeros.data(), n, p, "", 0.0, 0.0));
}

// Random spectrum in re/im (both components for the complex types).
template <class T>
void fill_random(vesk4::vesk<T>& v, std::uint64_t seed)
{
    lcg g(seed);
    for (int i = 0; i < v.nfft; ++i) {
        const long double a = g.next(), b = g.next(), c = g.next(), d = g.next();
        v.re[i] = make<T>(a, b);
        v.im[i] = make<T>(c, d);
    }
}

template <class T>
bool output_is_copy(const vesk4::vesk<T>& v)
{
    for (int i = 0; i < v.nfft; ++i)
        if (!same_bits(v.out_re[i], v.re[i]) || !same_bits(v.out_im[i], v.im[i])) return false;
    return true;
}

template <class T>
bool output_is_zero(const vesk4::vesk<T>& v, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (bin_power(v, i) != 0) return false;
    return true;
}

// Output bin l is the mean of bins lo and hi (-1: a zero neighbour), every component.
template <class T>
void expect_mean(const vesk4::vesk<T>& v, int l, int lo, int hi)
{
    for (const T* out : {v.out_re, v.out_im}) {
        const T zero = T();
        const T& a = lo < 0 ? zero : out[lo];
        const T& b = hi < 0 ? zero : out[hi];
        EXPECT_NEAR(first(out[l]), (first(a) + first(b)) / 2, 1e-14) << "bin " << l;
        EXPECT_NEAR(second(out[l]), (second(a) + second(b)) / 2, 1e-14) << "bin " << l;
    }
}

// A block of n random samples and the analyzer of it in the given mode.
template <class T>
struct analysed {
    std::vector<T> x, y;
    std::unique_ptr<vesk4::vesk<T>> v;
    analysed(int n, int p, const std::string& mode, double a, double b, std::uint64_t seed = 7)
    {
        lcg g(seed);
        for (int j = 0; j < n; ++j) {
            const long double r = g.next(), s = g.next(), t = g.next(), u = g.next();
            x.push_back(make<T>(r, s));
            y.push_back(make<T>(t, u));
        }
        v.reset(new vesk4::vesk<T>(x.data(), y.data(), n, p, mode, a, b));
    }
    // The level that finish saw: sqrt(E) / n, squared; rms holds sqrt(E / n) now.
    long double seen_rms2() const
    {
        return static_cast<long double>(v->rms) * v->rms / static_cast<long double>(x.size());
    }
};

template <class T>
class Finish : public ::testing::Test {};
TYPED_TEST_SUITE(Finish, testref::element_types);

TYPED_TEST(Finish, DispatchOnlyExactTags)
{
    using T = TypeParam;
    auto v = blank<T>(4);
    fill_random(*v, 1);
    for (const char* tag : {"F0 raw", "f0", "", " F0", "F3"}) {
        v->finish(0.0, 1.0, tag);
        EXPECT_EQ(v->out_re, nullptr) << '"' << tag << '"';
        EXPECT_EQ(v->out_im, nullptr) << '"' << tag << '"';
    }

    // "F0" creates the output as a copy (widths rejected: no smoothing).
    v->finish(0.0, 1.0, "F0");
    ASSERT_NE(v->out_re, nullptr);
    ASSERT_NE(v->out_im, nullptr);
    EXPECT_TRUE(output_is_copy(*v));

    // Unknown tags leave an existing output alone; "F0" overwrites it in place.
    T* const out_re = v->out_re;
    T* const out_im = v->out_im;
    fill_random(*v, 2);
    for (const char* tag : {"F0 raw", "f0", ""}) v->finish(0.0, 1.0, tag);
    EXPECT_FALSE(output_is_copy(*v));
    v->finish(0.0, 1.0, "F0");
    EXPECT_EQ(v->out_re, out_re);
    EXPECT_EQ(v->out_im, out_im);
    EXPECT_TRUE(output_is_copy(*v));
}

// Raw scaling brings the total power over all bins to nfft * rms^2, whatever
// the tag; derivative spectra keep their filled edges (scaled, not blanked).
TYPED_TEST(Finish, RawPowerInvariant)
{
    using T = TypeParam;
    struct mode_case {
        const char* mode;
        int edge;
    };
    for (const mode_case c : {mode_case{"F0 raw", 0}, mode_case{"raw F1", 4},
                              mode_case{"F2raw", 4}, mode_case{"F4 raw", 5}}) {
        analysed<T> a(50, 6, c.mode, 3.0, 4.0);
        const vesk4::vesk<T>& v = *a.v;
        const long double want = v.nfft * a.seen_rms2();
        EXPECT_NEAR(output_power(v, 0, v.nfft) / want, 1.0L, 1e-12) << c.mode;
        for (int k = 0; k < c.edge; ++k) {
            EXPECT_GT(bin_power(v, k), 0) << c.mode << " bin " << k;
            EXPECT_TRUE(same_bits(v.out_re[k], v.out_re[c.edge])) << c.mode << " bin " << k;
            EXPECT_TRUE(same_bits(v.out_re[v.nfft - 1 - k], v.out_re[v.nfft - 1 - c.edge]))
                << c.mode << " bin " << v.nfft - 1 - k;
        }
    }

    // The segmented tags scale an existing output in place.
    for (const char* tag : {"FC", "FX", "FE", "FW"}) {
        auto v = blank<T>(5);
        fill_random(*v, 3);
        v->finish(0.0, 1.0, "F0");
        v->raw = true;
        v->rms = 0.37;
        v->finish(1.0, 1.5, tag);
        EXPECT_NEAR(output_power(*v, 0, v->nfft) / (v->nfft * 0.37L * 0.37L), 1.0L, 1e-12) << tag;
    }
}

// Ratios of exactly 1.472 and 4.684 are accepted; just outside them the output
// is the plain, unnormalised copy.
TYPED_TEST(Finish, RatioLimits)
{
    using T = TypeParam;
    struct width_case {
        double inner, outer;
        bool smoothed;
    };
    for (const width_case c : {width_case{1.0, 1.472, true}, width_case{1.0, 4.684, true},
                               width_case{2.0, 2.944, true}, width_case{1.0, 1.4719, false},
                               width_case{1.0, 4.6841, false}, width_case{2.0, 2.9438, false}}) {
        auto v = blank<T>(6);
        fill_random(*v, 4);
        v->rms = 0.25;
        v->finish(c.inner, c.outer, "F0");
        EXPECT_EQ(!output_is_copy(*v), c.smoothed) << c.inner << " " << c.outer;
        const long double power = output_power(*v, 0, v->nfft) / (v->nfft * 0.0625L);
        if (c.smoothed)
            EXPECT_NEAR(power, 1.0L, 1e-12) << c.inner << " " << c.outer;
        else
            EXPECT_GT(std::fabs(power - 1.0L), 0.1L) << c.inner << " " << c.outer;
    }
}

// One strong bin over a faint floor (above the 1e-20 cut): the smoothing spreads
// it with the kernel's weights, 1/1.41 at offset alpha and 1/10 at beta.
TYPED_TEST(Finish, KernelWeightsAtAlphaAndBeta)
{
    using T = TypeParam;
    struct kernel_case {
        double pad, inner, outer;
        int alpha, beta;
    };
    for (const kernel_case c :
         {kernel_case{1.0, 2.0, 6.0, 2, 6}, kernel_case{2.0, 1.5, 3.5, 3, 7},
          kernel_case{1.0, 10.0, 15.0, 10, 15}, kernel_case{1.0, 5.0, 23.0, 5, 23},
          kernel_case{0.5, 8.0, 36.0, 4, 18}}) {
        auto v = blank<T>(7);
        const int j0 = 64;
        for (int i = 0; i < v->nfft; ++i) {
            v->re[i] = make<T>(1e-18L);
            v->im[i] = T();
        }
        v->re[j0] = make<T>(1.0L);
        v->pad_factor = c.pad;
        v->rms = 1.0;
        v->finish(c.inner, c.outer, "F0");
        const long double centre = first(v->out_re[j0]);
        ASSERT_GT(centre, 0) << c.inner << " " << c.outer;
        for (int sign : {-1, 1}) {
            EXPECT_NEAR(first(v->out_re[j0 + sign * c.alpha]) / centre, 1 / 1.41L, 1e-12)
                << c.inner << " " << c.outer;
            EXPECT_NEAR(first(v->out_re[j0 + sign * c.beta]) / centre, 0.1L, 1e-12)
                << c.inner << " " << c.outer;
        }
    }
}

// inner 1, outer 1.5, pad 1: K = 1 and the smoothed magnitude of an interior bin
// is m[j] + (m[j-1] + m[j+1]) / 1.41; each bin keeps its phase; the two end bins
// are margins and come out zero.
TYPED_TEST(Finish, ThreeTapKernel)
{
    using T = TypeParam;
    auto v = blank<T>(5);
    fill_random(*v, 5);
    v->rms = 0.8;
    std::vector<T> in_re(v->re, v->re + v->nfft), in_im(v->im, v->im + v->nfft);
    v->finish(1.0, 1.5, "F0");
    const int n = v->nfft;
    std::vector<long double> m(n);
    for (int i = 0; i < n; ++i) m[i] = std::sqrt(norm2(in_re[i]) + norm2(in_im[i]));

    const long double factor = std::sqrt(bin_power(*v, 1)) / (m[1] + (m[0] + m[2]) / 1.41L);
    for (int j = 1; j < n - 1; ++j) {
        const long double s = m[j] + (m[j - 1] + m[j + 1]) / 1.41L;
        EXPECT_NEAR(std::sqrt(bin_power(*v, j)) / s / factor, 1.0L, 1e-13) << "bin " << j;
        // Same phase: the output is the input scaled by one positive number.
        const long double scale = factor * s / m[j];
        EXPECT_NEAR(first(v->out_re[j]), scale * first(in_re[j]), 1e-13) << "bin " << j;
        EXPECT_NEAR(second(v->out_re[j]), scale * second(in_re[j]), 1e-13) << "bin " << j;
        EXPECT_NEAR(first(v->out_im[j]), scale * first(in_im[j]), 1e-13) << "bin " << j;
        EXPECT_NEAR(second(v->out_im[j]), scale * second(in_im[j]), 1e-13) << "bin " << j;
    }
    EXPECT_EQ(bin_power(*v, 0), 0);
    EXPECT_EQ(bin_power(*v, n - 1), 0);
    EXPECT_NEAR(output_power(*v, 0, n) / (n * 0.64L), 1.0L, 1e-12);
}

// A faint bin (below 1e-20) is cut to zero; an exactly empty bin takes the mean
// of its smoothed neighbours, a run of them is filled ascending in place.
TYPED_TEST(Finish, FaintBinCutAndEmptyBinRepair)
{
    using T = TypeParam;
    auto v = blank<T>(6);
    fill_random(*v, 6);
    v->re[20] = make<T>(6e-22L, 0);
    v->im[20] = make<T>(0, 8e-22L);  // magnitude 1e-21, not zero
    for (int i : {30, 40, 41}) v->re[i] = v->im[i] = T();
    v->rms = 0.5;
    v->finish(1.0, 2.0, "F0");

    EXPECT_EQ(bin_power(*v, 20), 0);
    EXPECT_GT(bin_power(*v, 19), 0);
    EXPECT_GT(bin_power(*v, 21), 0);
    // Bin 40 sees its upper neighbour still empty, bin 41 the repaired bin 40.
    expect_mean(*v, 30, 29, 31);
    expect_mean(*v, 40, 39, -1);
    expect_mean(*v, 41, 40, 42);
    EXPECT_GT(bin_power(*v, 40), 0);
    EXPECT_NEAR(output_power(*v, 0, v->nfft) / (v->nfft * 0.25L), 1.0L, 1e-12);
}

// With edge 0 an empty end bin copies its one neighbour inside the array; a
// non-empty end bin is a margin bin and stays zero; one bin repairs nothing.
TYPED_TEST(Finish, EndBinRepairWithoutEdge)
{
    using T = TypeParam;
    {
        auto v = blank<T>(2);  // K = 1: bins 1 and 2 smoothed
        fill_random(*v, 7);
        v->re[0] = v->im[0] = v->re[3] = v->im[3] = T();
        v->rms = 1.0;
        v->finish(1.0, 1.5, "F0");
        EXPECT_GT(bin_power(*v, 1), 0);
        EXPECT_TRUE(same_bits(v->out_re[0], v->out_re[1]) && same_bits(v->out_im[0], v->out_im[1]));
        EXPECT_TRUE(same_bits(v->out_re[3], v->out_re[2]) && same_bits(v->out_im[3], v->out_im[2]));
        EXPECT_NEAR(output_power(*v, 0, 4) / 4, 1.0L, 1e-12);
    }
    {
        auto v = blank<T>(1);  // K = 0: both bins smoothed, bin 0 empty
        v->re[1] = make<T>(0.3L, -0.2L);
        v->im[1] = make<T>(-0.4L, 0.1L);
        v->rms = 1.0;
        v->finish(0.5, 0.75, "F0");
        EXPECT_TRUE(same_bits(v->out_re[0], v->out_re[1]) && same_bits(v->out_im[0], v->out_im[1]));
        EXPECT_NEAR(output_power(*v, 0, 2) / 2, 1.0L, 1e-12);
    }
    {
        auto v = blank<T>(3);  // non-empty end bins are margins: zero
        fill_random(*v, 8);
        v->rms = 1.0;
        v->finish(1.0, 1.5, "F0");
        EXPECT_EQ(bin_power(*v, 0), 0);
        EXPECT_EQ(bin_power(*v, 7), 0);
    }
    for (int k = 0; k <= 1; ++k) {  // nfft 1, with K = 0 and K = 1
        auto v = blank<T>(0);
        ASSERT_EQ(v->nfft, 1);
        v->rms = 1.0;
        v->finish(k == 0 ? 0.5 : 1.0, k == 0 ? 0.75 : 1.5, "F0");
        EXPECT_EQ(bin_power(*v, 0), 0);
    }
}

// Smoothed derivative spectra: edge bins blanked, the bins between them carry
// (nfft - 2 edge) * rms^2.
TYPED_TEST(Finish, RenormalisedPowerAndBlanking)
{
    using T = TypeParam;
    struct mode_case {
        const char* mode;
        int edge;
    };
    for (const mode_case c : {mode_case{"F0", 0}, mode_case{"F1", 4}, mode_case{"F2", 4},
                              mode_case{"F4", 5}}) {
        analysed<T> a(50, 6, c.mode, 1.0, 2.0);
        const vesk4::vesk<T>& v = *a.v;
        const int n = v.nfft;
        EXPECT_TRUE(output_is_zero(v, 0, c.edge)) << c.mode;
        EXPECT_TRUE(output_is_zero(v, n - c.edge, n)) << c.mode;
        if (c.edge > 0) {  // past the kernel margins (K = 3 here): not blanked
            EXPECT_GT(bin_power(v, c.edge), 0) << c.mode;
            EXPECT_GT(bin_power(v, n - 1 - c.edge), 0) << c.mode;
        }
        const long double want = (n - 2 * c.edge) * a.seen_rms2();
        EXPECT_NEAR(output_power(v, c.edge, n - c.edge) / want, 1.0L, 1e-12) << c.mode;
    }
}

// Rejected widths, and widths that define no kernel, leave exactly what the
// derivative method wrote, edge positions included.
TYPED_TEST(Finish, RejectedWidthsKeepDerivativeOutput)
{
    using T = TypeParam;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* mode : {"F1", "F2", "F4"}) {
        // The block transformed by hand, then the method called directly.
        analysed<T> d(40, 6, "", 0.0, 0.0);
        d.v->pad_factor = 64.0 / 40.0;
        // The empty tag leaves the staged block rotated; undo that before the transform.
        std::vector<T> r(d.v->re, d.v->re + 64), q(d.v->im, d.v->im + 64);
        for (int i = 0; i < 64; ++i) {
            d.v->re[(i + 32) % 64] = r[i];
            d.v->im[(i + 32) % 64] = q[i];
        }
        d.v->cooley();
        if (std::string(mode) == "F1") d.v->f1();
        if (std::string(mode) == "F2") d.v->f2();
        if (std::string(mode) == "F4") d.v->f4();

        struct width_case {
            double inner, outer;
        };
        for (const width_case w : {width_case{1.0, 1.4719}, width_case{1.0, 4.6841},
                                   width_case{0.0, 0.0}, width_case{nan, nan},
                                   width_case{inf, inf}}) {
            analysed<T> a(40, 6, mode, w.inner, w.outer);
            for (int i = 0; i < 64; ++i) {
                ASSERT_TRUE(same_bits(a.v->out_re[i], d.v->out_re[i]))
                    << mode << " " << w.inner << " " << w.outer << " bin " << i;
                ASSERT_TRUE(same_bits(a.v->out_im[i], d.v->out_im[i]))
                    << mode << " " << w.inner << " " << w.outer << " bin " << i;
            }
        }
    }
}

// Widths that define no kernel leave the output as the first stage left it.
TYPED_TEST(Finish, WidthsWithoutKernelLeaveOutput)
{
    using T = TypeParam;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct width_case {
        double pad, inner, outer;
    };
    for (const width_case c :
         {width_case{1.0, 0.0, 0.0}, width_case{1.0, nan, nan}, width_case{1.0, nan, 2.0},
          width_case{1.0, 1.0, nan}, width_case{1.0, inf, inf}, width_case{inf, 1.0, 2.0},
          width_case{nan, 1.0, 2.0}, width_case{1e10, 1e300, 2e300}, width_case{0.0, 1.0, 2.0}}) {
        auto v = blank<T>(5);
        fill_random(*v, 9);
        v->rms = 0.5;
        v->pad_factor = c.pad;
        v->finish(c.inner, c.outer, "F0");
        EXPECT_TRUE(output_is_copy(*v)) << c.pad << " " << c.inner << " " << c.outer;
    }

    // The segmented tags finish with 0 and 0 without "raw": left as written.
    {
        auto v = blank<T>(5);
        fill_random(*v, 10);
        v->finish(0.0, 1.0, "F0");
        v->finish(0.0, 0.0, "FC");
        EXPECT_TRUE(output_is_copy(*v));
    }

    // No samples: pad_factor is infinite, the output is the zero transform.
    const T none[1] = {T()};
    for (const char* mode : {"F0", "F0 raw"}) {
        vesk4::vesk<T> v(none, none, 0, 4, mode, 1.0, 2.0);
        ASSERT_NE(v.out_re, nullptr);
        EXPECT_TRUE(output_is_zero(v, 0, v.nfft)) << mode;
    }
}

// Half-widths with 2K >= nfft make every bin a margin bin: nothing is smoothed,
// the output is zero and nothing outside the arrays is touched.
TYPED_TEST(Finish, HalfWidthCoveringTheArray)
{
    using T = TypeParam;
    struct width_case {
        double inner, outer;
    };
    // The last two: beta * 1.2 near the largest double, and beyond it.
    for (const width_case c : {width_case{20.0, 30.0}, width_case{10.0, 27.0},
                               width_case{1e300, 2e300}, width_case{3e307, 1.4e308},
                               width_case{4e307, 1.6e308}}) {
        auto v = blank<T>(6);
        fill_random(*v, 11);
        v->rms = 1.0;
        v->finish(c.inner, c.outer, "F0");
        EXPECT_TRUE(output_is_zero(*v, 0, v->nfft)) << c.inner << " " << c.outer;
    }
    // K = 31 (outer 26): only bins 31 and 32 lie inside both margins.
    auto v = blank<T>(6);
    fill_random(*v, 11);
    v->rms = 1.0;
    v->finish(10.0, 26.0, "F0");
    for (int i = 0; i < v->nfft; ++i)
        EXPECT_EQ(bin_power(*v, i) > 0, i == 31 || i == 32) << "bin " << i;
    EXPECT_NEAR(output_power(*v, 0, 64) / 64, 1.0L, 1e-12);
}

// A zero power sum scales by 1: the values stay as they are, never NaN.
TYPED_TEST(Finish, ZeroPowerKeepsValues)
{
    using T = TypeParam;
    for (bool raw : {true, false}) {
        auto v = blank<T>(4);  // all-zero spectrum
        v->raw = raw;
        v->rms = 1.0;
        v->finish(1.0, 2.0, "F0");
        EXPECT_TRUE(output_is_zero(*v, 0, v->nfft)) << "raw " << raw;
    }
    // Every bin faint: the smoothing cuts them all, nothing is left to scale.
    auto v = blank<T>(4);
    for (int i = 0; i < v->nfft; ++i) v->re[i] = make<T>(1e-21L, 0);
    v->rms = 1.0;
    v->finish(1.0, 2.0, "F0");
    EXPECT_TRUE(output_is_zero(*v, 0, v->nfft));
}

// Arrays too short for nfft, or a single output array, are refused.
TYPED_TEST(Finish, RefusesShortOrUnpairedArrays)
{
    using T = TypeParam;
    {
        auto v = blank<T>(4);  // work arrays of 16
        v->nfft = 32;
        EXPECT_THROW(v->finish(0.0, 1.0, "F0"), std::invalid_argument);
        EXPECT_THROW(v->finish(0.0, 1.0, "F1"), std::invalid_argument);
        EXPECT_THROW(v->finish(0.0, 1.0, "F4"), std::invalid_argument);
        EXPECT_THROW(v->f1(), std::invalid_argument);
        EXPECT_THROW(v->f2(), std::invalid_argument);
        EXPECT_THROW(v->f4(), std::invalid_argument);
        EXPECT_EQ(v->out_re, nullptr);
    }
    {
        auto v = blank<T>(5);  // work arrays of 32, output of 16
        v->nfft = 16;
        v->finish(0.0, 1.0, "F0");
        v->nfft = 32;
        EXPECT_THROW(v->finish(0.0, 1.0, "F0"), std::invalid_argument);
        EXPECT_THROW(v->finish(0.0, 1.0, "FC"), std::invalid_argument);
        EXPECT_THROW(v->f1(), std::invalid_argument);
        EXPECT_THROW(v->f4(), std::invalid_argument);
    }
    {
        auto v = blank<T>(4);  // no output at all for a segmented tag
        EXPECT_THROW(v->finish(0.0, 1.0, "FX"), std::invalid_argument);
    }
    {
        auto v = blank<T>(4);
        v->finish(0.0, 1.0, "F0");
        delete[] v->out_im;
        v->out_im = nullptr;
        EXPECT_THROW(v->finish(0.0, 1.0, "F0"), std::invalid_argument);
        EXPECT_THROW(v->finish(0.0, 1.0, "FW"), std::invalid_argument);
        EXPECT_THROW(v->f1(), std::invalid_argument);
        EXPECT_THROW(v->f2(), std::invalid_argument);
        EXPECT_THROW(v->f4(), std::invalid_argument);
        EXPECT_NE(v->out_re, nullptr);
    }
}

}  // namespace
