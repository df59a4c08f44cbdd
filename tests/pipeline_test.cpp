// The construction pipeline: staging (copy, zero padding, folding), the
// transform length and padding factor, the level, tag precedence and "raw",
// the single complex exponential, and the policies for bad arguments.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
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
using testref::same_bits;
using testref::second;

// Samples that are not exactly representable, so that folding order shows.
template <class T>
void fill_samples(std::vector<T>& x, std::vector<T>& y, int n)
{
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const long double a = 0.1L * (j + 1), b = -0.3L * j + 0.7L;
        x[j] = make<T>(a, 1 / (a + 2));
        y[j] = make<T>(b, sinl(j));
    }
}

// Block energy from the components, in long double.
template <class T>
long double energy(const std::vector<T>& x, const std::vector<T>& y)
{
    long double e = 0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        e += first(x[j]) * first(x[j]) + second(x[j]) * second(x[j]);
        e += first(y[j]) * first(y[j]) + second(y[j]) * second(y[j]);
    }
    return e;
}

template <class T>
class Pipeline : public ::testing::Test {};

TYPED_TEST_SUITE(Pipeline, testref::element_types);

// With an empty tag nothing is transformed: re/im hold the staged block,
// rotated by N/2 (new re[i] = staged[(i + N/2) mod N]).
TYPED_TEST(Pipeline, StagesCopiesPadsAndFolds)
{
    using T = TypeParam;
    struct row {
        int n, p;
    };
    const row rows[] = {
        {8, 3},     // copy
        {5, 3},     // zero padding
        {10, 2},    // folding: x0+x4+x8, x1+x5+x9, x2+x6, x3+x7
        {3, 1},     // folding onto two entries
        {7, 0},     // one entry: the sum of all samples
        {7, -3},    // p < 0 behaves as p = 0
        {1, 0},     // one sample, one entry
        {0, 2},     // no samples: zeros, rms NaN, padding factor +inf
        {0, 0},
        {2500, 12}, // padding factor 4096 / 2500
    };
    for (const row& r : rows) {
        SCOPED_TRACE("n = " + std::to_string(r.n) + ", p = " + std::to_string(r.p));
        std::vector<T> x, y;
        fill_samples(x, y, r.n);
        const int N = r.p >= 1 ? 1 << r.p : 1;

        std::vector<T> sr(N, T(0)), si(N, T(0));
        for (int j = 0; j < r.n; ++j) {
            sr[j % N] += x[j];
            si[j % N] += y[j];
        }

        vesk4::vesk<T> v(x.data(), y.data(), r.n, r.p, "", 0.0, 0.0);
        ASSERT_EQ(v.nfft, N);
        EXPECT_EQ(v.out_re, nullptr);
        EXPECT_EQ(v.out_im, nullptr);
        EXPECT_FALSE(v.raw);
        const double pad = N > r.n ? static_cast<double>(N) / r.n : 1.0;
        EXPECT_TRUE(same_bits(v.pad_factor, pad)) << v.pad_factor;
        for (int i = 0; i < N; ++i) {
            const int k = (i + N / 2) % N;
            ASSERT_TRUE(same_bits(v.re[i], sr[k])) << "i = " << i;
            ASSERT_TRUE(same_bits(v.im[i], si[k])) << "i = " << i;
        }
        if (N == 1 && r.n > 0) {
            // A transform of length one is the identity: the sum of all samples.
            vesk4::vesk<T> f(x.data(), y.data(), r.n, r.p, "F0", 0.0, 0.0);
            ASSERT_EQ(f.nfft, 1);
            EXPECT_TRUE(same_bits(f.re[0], sr[0]) && same_bits(f.im[0], si[0]));
            EXPECT_TRUE(same_bits(f.out_re[0], sr[0]) && same_bits(f.out_im[0], si[0]));
        }
        if (r.n == 0) {
            EXPECT_TRUE(std::isnan(v.rms));
            EXPECT_EQ(v.pad_factor, std::numeric_limits<double>::infinity());
        } else {
            const long double want = sqrtl(energy(x, y) / r.n);
            EXPECT_NEAR(v.rms, static_cast<double>(want), 1e-14 * static_cast<double>(want));
        }
    }
}

TYPED_TEST(Pipeline, PaddingFactorOfTheSampleFile)
{
    using T = TypeParam;
    std::vector<T> x, y;
    fill_samples(x, y, 2500);
    vesk4::vesk<T> v(x.data(), y.data(), 2500, 12, "F0 raw", 0.0, 0.0);
    EXPECT_EQ(v.nfft, 4096);
    EXPECT_EQ(v.pad_factor, 1.6384);
}

// Every sample of modulus one: rms is 1 for every n, padded or folded.
TYPED_TEST(Pipeline, UnitModulusBlockHasUnitLevel)
{
    using T = TypeParam;
    for (int n : {1, 2, 3, 7, 8, 100, 1000}) {
        std::vector<T> x(n), y(n);
        for (int j = 0; j < n; ++j) {
            const long double t = 0.37L * j + 0.1L, c = cosl(t), s = sinl(t);
            // complex elements: |x|^2 + |y|^2 = (0.36 + 0.64) (c^2 + s^2)
            x[j] = is_complex<T> ? make<T>(0.6L * c, 0.8L * c) : make<T>(c);
            y[j] = is_complex<T> ? make<T>(0.8L * s, -0.6L * s) : make<T>(s);
        }
        for (const char* mode : {"", "F0", "F0 raw"}) {
            vesk4::vesk<T> v(x.data(), y.data(), n, 3, mode, 1.0, 2.0);
            EXPECT_NEAR(v.rms, 1.0, 1e-14) << "n = " << n << ", mode " << mode;
        }
    }
}

// exp(2 pi i m j / N) with n = N, "F0 raw": re[m] is N (natural order), all
// else near zero; the output, in centred order, peaks at m + N/2.  The raw
// scaling saw the level sqrt(E) / n, so the output's power is nfft rms^2 / n.
TYPED_TEST(Pipeline, SingleComplexExponential)
{
    using T = TypeParam;
    const int p = 6, N = 1 << p;
    for (int m : {0, 1, 5, N / 2 - 1}) {
        SCOPED_TRACE("m = " + std::to_string(m));
        std::vector<T> x(N), y(N);
        const long double two_pi = 6.283185307179586476925286766559L;
        for (int j = 0; j < N; ++j) {
            const long double t = two_pi * ((static_cast<long long>(m) * j) % N) / N;
            x[j] = make<T>(cosl(t));
            y[j] = make<T>(sinl(t));
        }
        vesk4::vesk<T> v(x.data(), y.data(), N, p, "F0 raw", 0.0, 0.0);
        ASSERT_TRUE(v.raw);
        for (int k = 0; k < N; ++k) {
            const long double want = k == m ? N : 0;
            EXPECT_NEAR(static_cast<double>(first(v.re[k])), static_cast<double>(want), 1e-11);
            EXPECT_NEAR(static_cast<double>(first(v.im[k])), 0.0, 1e-11);
        }
        int peak = 0;
        long double best = -1, power = 0;
        for (int k = 0; k < N; ++k) {
            const long double a = first(v.out_re[k]), b = first(v.out_im[k]);
            const long double mag = a * a + b * b;
            power += mag;
            if (mag > best) {
                best = mag;
                peak = k;
            }
        }
        EXPECT_EQ(peak, m + N / 2);
        EXPECT_NEAR(static_cast<double>(power), N * v.rms * v.rms / N, 1e-13);  // n = N
    }
}

// No samples in a transformed mode: the transform of zeros, rms NaN, padding
// factor +inf; neither the raw scaling nor the smoothing produces a NaN.
TYPED_TEST(Pipeline, EmptyBlockInTransformedModes)
{
    using T = TypeParam;
    const T none[1] = {T(0)};
    for (const char* mode : {"F0", "F0 raw"}) {
        for (double inner : {0.0, 1.0}) {
            vesk4::vesk<T> v(none, none, 0, 3, mode, inner, 2.0 * inner);
            EXPECT_TRUE(std::isnan(v.rms));
            EXPECT_EQ(v.pad_factor, std::numeric_limits<double>::infinity());
            ASSERT_NE(v.out_re, nullptr);
            for (int k = 0; k < v.nfft; ++k) {
                EXPECT_EQ(first(v.re[k]), 0.0L);
                EXPECT_EQ(first(v.im[k]), 0.0L);
                EXPECT_EQ(first(v.out_re[k]), 0.0L) << mode << " k = " << k;
                EXPECT_EQ(first(v.out_im[k]), 0.0L) << mode << " k = " << k;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Tag precedence and "raw".  Every construction uses n = 16, p = 4 and the
// parameters (2, 17, 0): the finishing widths of every non-segmented mode are
// rejected, so each output is its first stage unsmoothed, and a segmented tag
// shows itself by its sigma check (17 > 16).

const int tag_n = 16, tag_p = 4;

struct observed {
    bool threw_sigma = false;
    std::string printed;
    bool has_output = false;
    bool raw = false;
    int nfft = 0;
    std::uint64_t hash = 0;
};

observed construct(const std::string& mode)
{
    std::vector<double> x, y;
    fill_samples(x, y, tag_n);
    observed o;
    testing::internal::CaptureStdout();
    try {
        vesk4::vesk<double> v(x.data(), y.data(), tag_n, tag_p, mode, 2.0, 17.0, 0.0);
        o.raw = v.raw;
        o.nfft = v.nfft;
        o.has_output = v.out_re != nullptr;
        EXPECT_EQ(v.out_re == nullptr, v.out_im == nullptr);
        testref::bit_hash h;
        h.add(v.raw ? 1.0 : 0.0);
        h.add(o.has_output ? 1.0 : 0.0);
        h.add(v.pad_factor);
        h.add(v.rms);
        for (int k = 0; k < v.nfft; ++k) {
            h.add(v.re[k]);
            h.add(v.im[k]);
            if (o.has_output) {
                h.add(v.out_re[k]);
                h.add(v.out_im[k]);
            }
        }
        o.hash = h.h;
    } catch (const std::runtime_error& e) {
        o.threw_sigma = std::string(e.what()) == "VESK4: sigma too large";
    }
    o.printed = testing::internal::GetCapturedStdout();
    return o;
}

// The plain tag texts select themselves, and each gives a different result.
TEST(Tags, EachPlainTagHasItsOwnResult)
{
    const char* plain[] = {"", "F0", "F1", "F2", "F4", "F8", "F16", "GX"};
    std::vector<observed> seen;
    for (const char* tag : plain) {
        for (const char* suffix : {"", " raw"}) {
            const observed o = construct(std::string(tag) + suffix);
            EXPECT_FALSE(o.threw_sigma) << tag << suffix;
            EXPECT_EQ(o.printed, "");
            EXPECT_EQ(o.has_output, *tag != '\0') << tag << suffix;
            EXPECT_EQ(o.raw, *suffix != '\0');
            EXPECT_EQ(o.nfft, 1 << tag_p);
            for (const observed& earlier : seen) EXPECT_NE(o.hash, earlier.hash) << tag << suffix;
            seen.push_back(o);
        }
    }
}

// "F0" leaves the transform in natural order in re/im and its centred copy in
// the output; compared with cooley called on the staged block directly.
TEST(Tags, PlainSpectrumIsTheTransformInNaturalOrder)
{
    std::vector<double> x, y;
    fill_samples(x, y, 11);
    const int p = 4, N = 1 << p;
    std::vector<double> zeros(N);
    vesk4::vesk<double> direct(zeros.data(), zeros.data(), N, p, "", 0.0, 0.0);
    for (int j = 0; j < 11; ++j) {
        direct.re[j] = x[j];
        direct.im[j] = y[j];
    }
    direct.cooley();  // centred order

    vesk4::vesk<double> v(x.data(), y.data(), 11, p, "F0", 0.0, 0.0);
    for (int k = 0; k < N; ++k) {
        EXPECT_TRUE(same_bits(v.out_re[k], direct.re[k])) << k;
        EXPECT_TRUE(same_bits(v.out_im[k], direct.im[k])) << k;
        EXPECT_TRUE(same_bits(v.re[k], direct.re[(k + N / 2) % N])) << k;
        EXPECT_TRUE(same_bits(v.im[k], direct.im[(k + N / 2) % N])) << k;
    }
}

TEST(Tags, LastTagOfTheFixedOrderWinsAndRawIsASubstring)
{
    struct row {
        const char* mode;
        const char* tag;  // "seg" for a segmented tag
        bool raw;
    };
    const row rows[] = {
        {"", "", false},
        {"raw", "", true},
        {"Raw F0", "F0", false},
        {"f0 f16 gx fc raw", "", true},
        {"F F3 F5 F6 F9 G X", "", false},
        {"F0", "F0", false},
        {"F0 raw", "F0", true},
        {"xxrawF0yy", "F0", true},
        {"F0F1", "F1", false},
        {"F16", "F16", false},
        {"F1 F16", "F16", false},
        {"F16 F8", "F16", false},
        {"F8 F16", "F16", false},
        {"F2 F4", "F4", false},
        {"F4 F2", "F4", false},
        {"F2F1raw", "F2", true},
        {"F8 GX", "GX", false},
        {"GX F8", "GX", false},
        {"GX F16 raw", "GX", true},
        {"F0 FC", "seg", false},
        {"FC F0", "seg", false},
        {"GX FC", "seg", false},
        {"FX", "seg", false},
        {"raw FE F4", "seg", true},
        {"FW F16", "seg", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("mode \"") + r.mode + "\"");
        const observed o = construct(r.mode);
        if (std::string(r.tag) == "seg") {
            EXPECT_TRUE(o.threw_sigma);
            EXPECT_EQ(o.printed, "VESK4: reduce sigma !");
            continue;
        }
        const observed want = construct(std::string(r.tag) + (r.raw ? " raw" : ""));
        EXPECT_FALSE(o.threw_sigma);
        EXPECT_EQ(o.printed, "");
        EXPECT_EQ(o.raw, r.raw);
        EXPECT_EQ(o.has_output, want.has_output);
        EXPECT_EQ(o.hash, want.hash);
    }
}

// ---------------------------------------------------------------------------
// Policies.  Each construction that throws runs inside EXPECT_THROW; under the
// sanitizer build LeakSanitizer reports anything it left behind.

TYPED_TEST(Pipeline, NegativeCountIsRefusedBeforeAnythingIsPrinted)
{
    using T = TypeParam;
    std::vector<T> x, y;
    fill_samples(x, y, 4);
    for (int n : {-1, -16, INT_MIN}) {
        for (const char* mode : {"", "F0", "F8 raw", "GX", "F4", "FC", "FW raw"}) {
            testing::internal::CaptureStdout();
            EXPECT_THROW(vesk4::vesk<T>(x.data(), y.data(), n, 3, mode, 0.0, 5.0, 1.0, 2.0),
                         std::bad_array_new_length)
                << "n = " << n << ", mode " << mode;
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << mode;
        }
    }
}

TYPED_TEST(Pipeline, ExponentAboveThirtyIsRefusedNamingTheLimit)
{
    using T = TypeParam;
    std::vector<T> x, y;
    fill_samples(x, y, 4);
    for (int p : {31, 32, 63, 1000, INT_MAX}) {
        for (const char* mode : {"", "F0 raw", "FC"}) {
            testing::internal::CaptureStdout();
            try {
                vesk4::vesk<T> v(x.data(), y.data(), 4, p, mode, 0.0, 5.0);
                ADD_FAILURE() << "p = " << p << " accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("30"), std::string::npos) << e.what();
            }
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        }
    }
}

// Errors raised after the arrays exist: the sigma check of a segmented tag
// and the length check of the derivative spectra.  Nothing may leak.
TYPED_TEST(Pipeline, LaterErrorsReleaseTheArrays)
{
    using T = TypeParam;
    std::vector<T> x, y;
    fill_samples(x, y, 8);
    for (const char* mode : {"FC", "FX raw", "FE", "FW"}) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(vesk4::vesk<T>(x.data(), y.data(), 8, 3, mode, 0.0, 8.5), std::runtime_error)
            << mode;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "VESK4: reduce sigma !") << mode;
    }
    for (const char* mode : {"F1", "F2 raw", "F4"})
        EXPECT_THROW(vesk4::vesk<T>(x.data(), y.data(), 8, 3, mode, 1.0, 2.0),
                     std::invalid_argument)
            << mode;
    EXPECT_THROW(vesk4::vesk<T>(x.data(), y.data(), 8, 3, "F4 raw", 1.0, 2.0),
                 std::invalid_argument);
}

}  // namespace
