// Segmented spectra fc, fx, fe, fw: against turned absolute-time spectra of the
// segments computed independently in long double, the segment layout seen
// through unit samples, phase coherence, reuse of the output arrays, the state
// left after construction, the sigma check and every refusal.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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
using ::testing::HasSubstr;

template <class T>
using analyzer = vesk4::vesk<T>;

template <class T>
std::vector<T> noise(int n, std::uint64_t seed)
{
    lcg rng(seed);
    std::vector<T> v(n);
    for (T& e : v) {
        const long double a = rng.next();
        e = make<T>(a, rng.next());
    }
    return v;
}

template <class T>
long double part(const T& x, int c)
{
    return c == 0 ? first(x) : second(x);
}

template <class T>
cld widen(const T& x)
{
    return cld(first(x), second(x));
}

// Calls the method named by a mode tag.
template <class T>
void run(analyzer<T>& v, const std::string& mode, double freq, double sigma)
{
    if (mode == "FC") v.fc(freq, sigma);
    if (mode == "FX") v.fx(freq, sigma);
    if (mode == "FE") v.fe(freq, sigma);
    if (mode == "FW") v.fw(freq, sigma);
}

// An object holding n samples in re/im with nfft = n and no output arrays, for
// direct calls: constructed without a tag on a power-of-two block.
template <class T>
struct staged {
    std::vector<T> x, y;
    analyzer<T> v;
    staged(int p, std::uint64_t seed)
        : x(noise<T>(1 << p, seed)), y(noise<T>(1 << p, seed + 1)),
          v(x.data(), y.data(), 1 << p, p, "", 0.0, 0.0)
    {
    }
};

// Segment layout of one case, worked out by hand from the quantities of the
// text: positions first, first + step, ..., last; nominal start of position p.
struct layout {
    const char* mode;
    int n;
    double sigma;
    int p;
    double freq;
    int L;
    int t;
    int M;
    int first, step, last;
    int (*start)(int);
};

const layout layouts[] = {
    // One segment, moved to begin at sample 0, nominal start -55.
    {"FC", 20, 20.0, 1, 0.05, 256, 134, 128, 9, 1, 9, [](int) { return -55; }},
    // h = 4.5: positions 4, 8, ..., 112, nominal start p - 32; the early ones
    // moved to sample 0, the late ones cut at the end of the block.
    {"FC", 120, 10.0, 1, 0.1, 128, 70, 64, 4, 4, 112, [](int p) { return p - 32; }},
    {"FX", 120, 10.0, 1, -0.1, 128, 59, 64, 4, 4, 112, [](int p) { return p - 32; }},
    // Welch: the segments moved to sample 0 take samples past M - 1 of their
    // nominal window, where the weight is negative.
    {"FW", 120, 10.0, 1, 0.3, 128, 83, 64, 4, 4, 112, [](int p) { return p - 32; }},
    // h = 1.08: positions 1 ... 37; p - 22.5 truncated toward zero.
    {"FE", 40, 9.0, 1, -0.2, 64, 27, 45, 1, 1, 37,
     [](int p) { return p <= 22 ? p - 22 : p - 23; }},
};

long double taper_weight(const std::string& mode, int j, int p, int s, int M, double sigma)
{
    const long double d = j - p;
    if (mode == "FX") return expl(-d * d / (2.0L * sigma * sigma));
    if (mode == "FE") return expl(d / sigma);
    if (mode == "FW") {
        const long double g = 1 - 2.0L * (j - s) / (M - 1);
        return 1 - g * g;
    }
    return 1;
}

// The expected sum: for every segment the long double DFT of its weighted
// samples, element m taken as sample s + m, multiplied by the inverse of its
// reference bin over that inverse's modulus.  Element arithmetic is the pair
// algebra over duon<long double>, which is the real one for real T.
template <class T>
void reference(const layout& c, const std::vector<T>& x, const std::vector<T>& y,
               std::vector<cld>& out_re, std::vector<cld>& out_im, long double& magnitude_sum)
{
    const int L = c.L;
    const long double two_pi = 6.283185307179586476925286766559L;
    std::vector<long double> cs(L), sn(L);
    for (int r = 0; r < L; ++r) {
        cs[r] = cosl(two_pi * r / L);
        sn[r] = sinl(two_pi * r / L);
    }
    out_re.assign(L, cld());
    out_im.assign(L, cld());
    magnitude_sum = 0;
    for (int p = c.first; p <= c.last; p += c.step) {
        const int s = c.start(p);
        const int j0 = s > 0 ? s : 0;
        const int j1 = j0 + c.M < c.n ? j0 + c.M : c.n;
        std::vector<cld> a(L), b(L);
        for (int comp = 0; comp < 2; ++comp) {
            for (int k = 0; k < L; ++k) {
                const long long f = k - L / 2;
                long double sr = 0, si = 0;
                for (int j = j0; j < j1; ++j) {
                    const long double w = taper_weight(c.mode, j, p, s, c.M, c.sigma);
                    const long double vr = w * part(x[j], comp), vi = w * part(y[j], comp);
                    long long r = ((static_cast<long long>(s) + (j - j0)) * f) % L;
                    if (r < 0) r += L;
                    sr += cs[r] * vr + sn[r] * vi;
                    si += cs[r] * vi - sn[r] * vr;
                }
                (comp == 0 ? a[k].re : a[k].im) = sr;
                (comp == 0 ? b[k].re : b[k].im) = si;
            }
        }
        const cld za = a[c.t], zb = b[c.t];
        const cld inv = 1.0L / (za * za + zb * zb);
        const cld w_re = za * inv, w_im = -(zb * inv);
        const long double m = sqrtl(duon4::fabs(w_re) * duon4::fabs(w_re) +
                                    duon4::fabs(w_im) * duon4::fabs(w_im));
        for (int k = 0; k < L; ++k) {
            out_re[k] += (a[k] * w_re - b[k] * w_im) / m;
            out_im[k] += (a[k] * w_im + b[k] * w_re) / m;
        }
        magnitude_sum += 1 / m;
    }
}

template <class T>
long double largest(const T* a, const T* b, int n)
{
    long double m = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            m = std::max({m, fabsl(part(a[i], c)), fabsl(part(b[i], c))});
    return m;
}

template <class T>
void expect_close(const T& got, const cld& want, long double tol, const char* what, int k)
{
    EXPECT_NEAR(first(got), want.re, tol) << what << " bin " << k;
    EXPECT_NEAR(second(got), want.im, tol) << what << " bin " << k;
}

template <class T>
class Segmented : public ::testing::Test {};

TYPED_TEST_SUITE(Segmented, testref::element_types);

TYPED_TEST(Segmented, SumOfTurnedAbsoluteTimeSegmentSpectra)
{
    using T = TypeParam;
    for (const layout& c : layouts) {
        SCOPED_TRACE(std::string(c.mode) + " n = " + std::to_string(c.n));
        const std::vector<T> x = noise<T>(c.n, 11), y = noise<T>(c.n, 12);
        // Without "raw" and with the two-value form the finishing stage keeps the sum.
        analyzer<T> v(x.data(), y.data(), c.n, c.p, c.mode, c.freq, c.sigma);
        ASSERT_EQ(v.nfft, c.L);

        std::vector<cld> want_re, want_im;
        long double magnitude_sum;
        reference(c, x, y, want_re, want_im, magnitude_sum);
        const long double tol = 1e-11L * largest(want_re.data(), want_im.data(), c.L);
        for (int k = 0; k < c.L; ++k) {
            expect_close(v.out_re[k], want_re[k], tol, "re", k);
            expect_close(v.out_im[k], want_im[k], tol, "im", k);
        }

        // Phase coherence: the reference bin of the sum is real and non-negative
        // and adds up the magnitudes of the segments' reference bins.
        EXPECT_GT(magnitude_sum, 0);
        expect_close(v.out_re[c.t], cld(magnitude_sum, 0), tol, "reference re", c.t);
        expect_close(v.out_im[c.t], cld(0, 0), tol, "reference im", c.t);
    }
}

TYPED_TEST(Segmented, CommonPhaseFactorLeavesTheSumUnchanged)
{
    using T = TypeParam;
    for (const layout& c : layouts) {
        SCOPED_TRACE(c.mode);
        const std::vector<T> x = noise<T>(c.n, 21), y = noise<T>(c.n, 22);
        std::vector<T> xt(c.n), yt(c.n);
        const double cs = std::cos(2.3), sn = std::sin(2.3);
        for (int j = 0; j < c.n; ++j) {
            xt[j] = x[j] * cs - y[j] * sn;
            yt[j] = x[j] * sn + y[j] * cs;
        }
        analyzer<T> a(x.data(), y.data(), c.n, c.p, c.mode, c.freq, c.sigma);
        analyzer<T> b(xt.data(), yt.data(), c.n, c.p, c.mode, c.freq, c.sigma);
        const long double tol = 1e-11L * largest(a.out_re, a.out_im, c.L);
        for (int k = 0; k < c.L; ++k) {
            expect_close(b.out_re[k], widen(a.out_re[k]), tol, "re", k);
            expect_close(b.out_im[k], widen(a.out_im[k]), tol, "im", k);
        }
    }
}

// A unit sample at j contributes one to the real reference bin for every
// segment that holds it, so the reference bin counts the segments over j.
TEST(SegmentedLayout, SegmentsHoldingOneSample)
{
    struct probe {
        int j;
        int segments;
    };
    struct layout_case {
        int n;
        double sigma;
        int L;
        int t;
        std::vector<probe> probes;
    } cases[] = {
        // sigma 100: M = 640, h = 45; positions 45 ... 2430 (54 segments); the
        // first seven start at -275 ... -5 and all take samples 0 ... 639; the
        // last starts at 2110 and takes samples 2110 ... 2499.
        {2500, 100.0, 1024, 514,
         {{0, 7}, {639, 21}, {640, 14}, {1250, 14}, {2109, 14}, {2110, 15}, {2499, 6}}},
        // sigma 6: h = 2.7, positions 2, 4, 6, ...; starts at or before 0 up to
        // position 20, then 2, 4, 6, ...
        {200, 6.0, 64, 32, {{0, 10}, {1, 10}, {2, 11}, {3, 11}, {4, 12}, {5, 12}}},
    };
    for (const layout_case& c : cases) {
        for (const probe& pr : c.probes) {
            SCOPED_TRACE("n = " + std::to_string(c.n) + ", sample " + std::to_string(pr.j));
            std::vector<double> x(c.n, 0.0), y(c.n, 0.0);
            x[pr.j] = 1.0;
            analyzer<double> v(x.data(), y.data(), c.n, 1, "FC", 0.004, c.sigma);
            ASSERT_EQ(v.nfft, c.L);
            EXPECT_NEAR(v.out_re[c.t], pr.segments, 1e-9);
            EXPECT_NEAR(v.out_im[c.t], 0.0, 1e-9);
            for (int k = 0; k < v.nfft; ++k)
                ASSERT_TRUE(std::isfinite(v.out_re[k]) && std::isfinite(v.out_im[k]));
        }
    }
}

// The only bin whose value is real is the reference bin t = L/2 + trunc(freq L/2 + 0.5).
TEST(SegmentedLayout, ReferenceBin)
{
    const std::vector<double> x = noise<double>(120, 31), y = noise<double>(120, 32);
    const struct {
        double freq;
        int t;
    } cases[] = {{0.1, 70}, {-0.1, 59}, {0.0, 64}, {-1.0, 1}, {0.99, 127}, {-1.0078125, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freq);
        analyzer<double> v(x.data(), y.data(), 120, 1, "FC", c.freq, 10.0);
        ASSERT_EQ(v.nfft, 128);
        std::vector<int> real_bins;
        for (int k = 0; k < v.nfft; ++k)
            if (std::fabs(v.out_im[k]) <= 1e-12 * std::fabs(v.out_re[k])) real_bins.push_back(k);
        EXPECT_EQ(real_bins, std::vector<int>{c.t});
        EXPECT_GT(v.out_re[c.t], 0.0);
    }
}

// t s far beyond the 32-bit range: a unit sample at j in the single segment
// (nominal start s = -49500) gives exp(-2 pi i (k - t)(s + j) / L) in bin k.
TEST(SegmentedLayout, AbsoluteTimeBeyondThe32BitRange)
{
    staged<double> st(14, 41);
    analyzer<double>& v = st.v;
    const int n = 1 << 14, j = 1234;
    for (int i = 0; i < n; ++i) v.re[i] = v.im[i] = 0.0;
    v.re[j] = 1.0;
    v.fc(0.25, 18000.0);  // M = 115200, L = 131072, h = 8100: one position
    const int L = 131072, t = L / 2 + L / 8, s = -49500;
    ASSERT_EQ(v.nfft, L);
    const long double two_pi = 6.283185307179586476925286766559L;
    for (int k = 0; k < L; ++k) {
        long long r = (static_cast<long long>(k - t) * (s + j)) % L;
        if (r < 0) r += L;
        const long double angle = two_pi * r / L;
        ASSERT_NEAR(v.out_re[k], cosl(angle), 1e-9) << k;
        ASSERT_NEAR(v.out_im[k], -sinl(angle), 1e-9) << k;
    }
}

TYPED_TEST(Segmented, NoAdmissiblePositionLeavesZeroArraysOfLengthL)
{
    using T = TypeParam;
    // Direct calls: sigma 100 gives h = 45; 45 >= n = 32, or 45 > p_last = 4 for n = 50.
    for (int n : {32, 50}) {
        staged<T> st(6, 51);
        analyzer<T>& v = st.v;
        v.nfft = n;
        v.pad_factor = 4.0;  // D = 640 -> L = 2048
        v.fc(0.004, 100.0);
        EXPECT_EQ(v.nfft, 2048);
        EXPECT_EQ(v.pad_factor, 4.0);
        for (int k = 0; k < v.nfft; ++k) {
            ASSERT_TRUE(same_bits(v.out_re[k], T()));
            ASSERT_TRUE(same_bits(v.out_im[k], T()));
        }
    }
    // Through the constructor: n = sigma = 5, h = 2.25 > p_last = 1.75.
    const std::vector<T> x = noise<T>(5, 52), y = noise<T>(5, 53);
    analyzer<T> v(x.data(), y.data(), 5, 2, "FW raw", 0.0, 5.0);
    EXPECT_EQ(v.nfft, 128);
    for (int k = 0; k < v.nfft; ++k) {
        ASSERT_TRUE(same_bits(v.out_re[k], T()));
        ASSERT_TRUE(same_bits(v.out_im[k], T()));
    }
}

// Pad factor 4096, as for exponent 12: D = 640, f = 21, L = 2097152.
TEST(SegmentedLayout, LengthAtPadFactor4096)
{
    staged<double> st(5, 54);
    st.v.pad_factor = 4096.0;
    st.v.fc(0.004, 100.0);  // h = 45 >= n = 32: no segment
    EXPECT_EQ(st.v.nfft, 2097152);
    EXPECT_EQ(st.v.out_re[2097151], 0.0);
}

TYPED_TEST(Segmented, ExistingOutputIsAddedTo)
{
    using T = TypeParam;
    const int n = 40;
    const std::vector<T> x = noise<T>(n, 61), y = noise<T>(n, 62);
    for (const char* mode : {"FC", "FX", "FE", "FW"}) {
        SCOPED_TRACE(mode);
        // L = 128 > n, so re/im keep the staged samples and a second call sees them again.
        analyzer<T> v(x.data(), y.data(), n, 1, mode, 0.1, 10.0);
        ASSERT_EQ(v.nfft, 128);
        const std::vector<T> once_re(v.out_re, v.out_re + 128), once_im(v.out_im, v.out_im + 128);
        T* const sample_re = v.re;
        T* const output_re = v.out_re;
        v.nfft = n;
        v.pad_factor = 2.0;
        run(v, mode, 0.1, 10.0);
        EXPECT_EQ(v.nfft, 128);
        EXPECT_EQ(v.re, sample_re);
        EXPECT_EQ(v.out_re, output_re);
        for (int j = 0; j < n; ++j) ASSERT_TRUE(same_bits(v.re[j], x[j]) && same_bits(v.im[j], y[j]));
        const long double tol = 1e-12L * largest(once_re.data(), once_im.data(), 128);
        for (int k = 0; k < 128; ++k) {
            expect_close(v.out_re[k], widen(once_re[k]) * 2.0L, tol, "re", k);
            expect_close(v.out_im[k], widen(once_im[k]) * 2.0L, tol, "im", k);
        }
    }
}

TYPED_TEST(Segmented, VanishingReferenceBinContributesNothing)
{
    using T = TypeParam;
    const int n = 120;
    std::vector<T> x(n), y(n);
    // All zero: every segment is skipped.
    analyzer<T> zero(x.data(), y.data(), n, 1, "FX", 0.1, 10.0);
    for (int k = 0; k < zero.nfft; ++k)
        ASSERT_TRUE(same_bits(zero.out_re[k], T()) && same_bits(zero.out_im[k], T()));

    // One sample of 5e-16 gives reference bins below 1e-15; one of 1e-14 does not.
    x[50] = make<T>(5e-16L);
    analyzer<T> tiny(x.data(), y.data(), n, 1, "FC", 0.1, 10.0);
    for (int k = 0; k < tiny.nfft; ++k)
        ASSERT_TRUE(same_bits(tiny.out_re[k], T()) && same_bits(tiny.out_im[k], T()));
    x[50] = make<T>(1e-14L);
    analyzer<T> small(x.data(), y.data(), n, 1, "FC", 0.1, 10.0);
    // Sample 50 lies in the 20 segments with nominal starts -28, -24, ..., 48.
    EXPECT_NEAR(static_cast<double>(first(small.out_re[70])), 20e-14, 1e-24);
}

TYPED_TEST(Segmented, StateAfterConstruction)
{
    using T = TypeParam;
    {
        // L = 64 <= n = 200: the first 64 samples rotated by 32, the rest in place.
        const int n = 200;
        const std::vector<T> x = noise<T>(n, 71), y = noise<T>(n, 72);
        analyzer<T> v(x.data(), y.data(), n, 1, "FC raw", 0.1, 6.0);
        EXPECT_EQ(v.nfft, 64);
        EXPECT_EQ(v.pad_factor, 1.0);
        EXPECT_TRUE(v.raw);
        for (int i = 0; i < n; ++i) {
            const int from = i < 64 ? (i + 32) % 64 : i;
            ASSERT_TRUE(same_bits(v.re[i], x[from]) && same_bits(v.im[i], y[from])) << i;
        }
        // "raw": output power L times the squared level that the finishing stage sees.
        long double power = 0;
        for (int k = 0; k < v.nfft; ++k)
            for (int c = 0; c < 2; ++c)
                power += part(v.out_re[k], c) * part(v.out_re[k], c) +
                         part(v.out_im[k], c) * part(v.out_im[k], c);
        const double level = v.rms / std::sqrt(static_cast<double>(n));
        EXPECT_NEAR(static_cast<double>(power), 64 * level * level, 1e-12 * power);
    }
    {
        // L = 128 > n = 40: the staged samples in order.
        const int n = 40;
        const std::vector<T> x = noise<T>(n, 73), y = noise<T>(n, 74);
        analyzer<T> v(x.data(), y.data(), n, 1, "FE", 0.1, 9.0, 0.0, 0.0);
        EXPECT_EQ(v.nfft, 64);
        analyzer<T> w(x.data(), y.data(), n, 1, "FW", 0.1, 10.0);
        EXPECT_EQ(w.nfft, 128);
        EXPECT_EQ(w.pad_factor, 1.0);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(same_bits(w.re[i], x[i]) && same_bits(w.im[i], y[i])) << i;
    }
}

TEST(SegmentedConstruction, SigmaCheckBoundary)
{
    const int n = 40;
    const std::vector<double> x = noise<double>(n, 81), y = noise<double>(n, 82);
    for (const char* mode : {"FC", "FX", "FW"}) {
        ::testing::internal::CaptureStdout();
        analyzer<double> v(x.data(), y.data(), n, 1, mode, 0.0, 40.0);  // sigma = n passes
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(v.nfft, 512);
    }
    for (double sigma : {40.5, std::numeric_limits<double>::infinity()}) {
        ::testing::internal::CaptureStdout();
        try {
            analyzer<double> v(x.data(), y.data(), n, 1, "FE raw", 0.0, sigma);
            ADD_FAILURE() << "sigma " << sigma << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "VESK4: sigma too large");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "VESK4: reduce sigma !");
    }
    // NaN passes the check and is refused as a hop that is not a number.
    ::testing::internal::CaptureStdout();
    try {
        analyzer<double> v(x.data(), y.data(), n, 1, "FC", 0.0, std::nan(""));
        ADD_FAILURE() << "sigma NaN was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("hop"));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

struct refusal {
    const char* mode;
    double pad_factor;
    double freq;
    double sigma;
    std::vector<const char*> words;  // what the message must name
};

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

const refusal refusals[] = {
    {"FC", 1e10, 0.0, 10.0, {"exponent f = 39", "30"}},
    {"FW", 1.0, 0.0, 100.0, {"M = 640", "L = 512"}},
    {"FC", 2.0, 0.9921875, 10.0, {"t = 128", "0 ... 127"}},
    {"FX", 2.0, -1.03, 10.0, {"t = -1", "0 ... 127"}},
    {"FC", 2.0, nan_value, 10.0, {"t = nan", "0 ... 127"}},
    {"FC", 2.0, 0.0, 2.0, {"hop h", "0.9", "at least 1"}},
    {"FE", 2.0, 0.0, 8.0, {"hop h", "0.96", "at least 1"}},
    {"FW", 2.0, 0.0, 0.0, {"hop h", "at least 1"}},
    {"FX", 2.0, 0.0, -5.0, {"hop h", "at least 1"}},
    {"FE", 2.0, 0.0, nan_value, {"hop h = sigma * 0.12 = nan", "at least 1"}},
    {"FC", inf, 0.0, 10.0, {"D * pad_factor = inf", "finite"}},
    {"FC", 1e307, 0.0, 10.0, {"D * pad_factor = inf", "finite"}},
    {"FE", nan_value, 0.0, 10.0, {"D * pad_factor = nan", "finite"}},
    // A pad factor of zero or below leaves L = 1, shorter than any segment.
    {"FC", 0.0, 0.0, 10.0, {"M = 64", "L = 1"}},
    {"FC", -4.0, 0.0, 10.0, {"M = 64", "L = 1"}},
};

// The refusals on a direct call change nothing in the object.
TYPED_TEST(Segmented, RefusalsLeaveTheObjectUnchanged)
{
    using T = TypeParam;
    for (const refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.mode) + " pad " + std::to_string(r.pad_factor) + " freq " +
                     std::to_string(r.freq) + " sigma " + std::to_string(r.sigma));
        staged<T> st(6, 91);
        analyzer<T>& v = st.v;
        v.pad_factor = r.pad_factor;
        T* const re = v.re;
        const std::vector<T> before(v.re, v.re + 64);
        try {
            run(v, r.mode, r.freq, r.sigma);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            for (const char* word : r.words) EXPECT_THAT(e.what(), HasSubstr(word));
        }
        EXPECT_EQ(v.re, re);
        EXPECT_EQ(v.nfft, 64);
        EXPECT_TRUE(same_bits(v.pad_factor, r.pad_factor));
        EXPECT_EQ(v.out_re, nullptr);
        EXPECT_EQ(v.out_im, nullptr);
        for (int i = 0; i < 64; ++i) ASSERT_TRUE(same_bits(v.re[i], before[i]));
    }

    // Output arrays shorter than L, or only one of them, or too few samples.
    {
        const std::vector<T> x = noise<T>(64, 92), y = noise<T>(64, 93);
        analyzer<T> v(x.data(), y.data(), 64, 6, "F0", 0.0, 0.0);  // outputs of 64 entries
        T* const out = v.out_re;
        v.pad_factor = 4.0;  // L = 128
        EXPECT_THROW(v.fx(0.0, 5.0), std::invalid_argument);
        EXPECT_EQ(v.nfft, 64);
        EXPECT_EQ(v.out_re, out);
    }
    {
        staged<T> st(6, 94);
        st.v.out_re = new T[4096]();  // released by the object
        EXPECT_THROW(st.v.fw(0.0, 10.0), std::invalid_argument);
        EXPECT_EQ(st.v.out_im, nullptr);
    }
    {
        staged<T> st(6, 95);
        st.v.nfft = 65;
        EXPECT_THROW(st.v.fc(0.0, 10.0), std::invalid_argument);
        EXPECT_EQ(st.v.nfft, 65);
    }
}

TEST(SegmentedConstruction, Refusals)
{
    const struct {
        int n;
        int p;
        double freq;
        double sigma;
        const char* word;
    } cases[] = {
        {200, 0, 0.0, 100.0, "M = 640"},  // exponent 0: L = 512 < M
        {200, -3, 0.0, 100.0, "M = 640"},
        {100, 30, 0.0, 100.0, "f = 39"},
        {100, 1, 1.0, 10.0, "t = 128"},
        {100, 1, 0.0, 1.0, "hop h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::vector<cld> x = noise<cld>(c.n, 96), y = noise<cld>(c.n, 97);
        ::testing::internal::CaptureStdout();
        try {
            analyzer<cld> v(x.data(), y.data(), c.n, c.p, "FC", c.freq, c.sigma, 1.0, 2.0);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.word));
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

}  // namespace
