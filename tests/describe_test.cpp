// The description of a construction against the construction itself: every
// row of the table is described and then constructed, for each element type,
// and what the object holds (lengths, padding factor, output arrays), what it
// did (smoothed, scaled, left the output as computed, blanked every bin,
// refused with which exception) and the memory it held at its peak (counted
// by this executable's operator new) must be what the description said.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/constructions.hpp"
#include "support/element_types.hpp"
#include "support/generators.hpp"
#include "support/reference.hpp"
#include "support/replaced_new.hpp"
#include "vesk/describe.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/vesk.hpp"

namespace {

// While tracking: the bytes live, their peak, and the sizes of the first
// allocations, in order.
std::atomic<bool> tracking{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};
std::atomic<int> logged{0};
std::size_t first_sizes[4];

bool made(std::size_t size)
{
    if (!tracking.load()) return false;
    const long long now =
        live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    const int k = logged.fetch_add(1);
    if (k < 4) first_sizes[k] = size;
    return true;
}

void released(std::size_t size) { live.fetch_sub(static_cast<long long>(size)); }

const bool hooked = [] {
    testref::hooks() = {nullptr, made, released};
    return true;
}();

using vesk4::finishing;
using vesk4::refusal;

// Allocations the description leaves out: per-thread bookkeeping and the
// tiles of the in-place permutation.
constexpr long long uncounted_bytes = 64 * 1024 + 4096;

struct row {
    int n, p;
    const char* mode;
    std::vector<double> values;
    finishing finish;       // expected (refused rows: none)
    refusal refused;        // expected
    int nfft;               // expected after construction (0: not checked)
    long long segments;     // expected segment count (-1: not checked)
};

const row rows[] = {
    // Plain: smoothed, the widths of a few 1e-39 bins still a kernel, far
    // narrower ones none, a ratio outside the test, raw.
    {64, 6, "F0", {1, 1.5}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "F0", {4e-39, 8e-39}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "F0", {1e-35, 2e-35}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "F0", {1e-300, 2e-300}, finishing::no_kernel, refusal::none, 64, -1},
    {64, 6, "F0", {1, 1.4}, finishing::ratio_refused, refusal::none, 64, -1},
    {64, 6, "F0 raw", {0, 0}, finishing::raw, refusal::none, 64, -1},
    // A kernel wider than the spectrum: every bin blanked.
    {40, 6, "F0", {100, 200}, finishing::smoothed, refusal::none, 64, -1},
    // Folded and padded blocks, the shortest transforms, no samples.
    {100, 4, "F0", {1, 2}, finishing::smoothed, refusal::none, 16, -1},
    {5, 0, "F0 raw", {0, 0}, finishing::raw, refusal::none, 1, -1},
    {0, 4, "F0 raw", {0, 0}, finishing::raw, refusal::none, 16, -1},
    {70000, 16, "F0 raw", {0, 0}, finishing::raw, refusal::none, 65536, -1},
    {65000, 16, "F0", {1, 3}, finishing::smoothed, refusal::none, 65536, -1},
    // Derivative spectra, and transforms too short for their stencils.
    {10, 6, "F1", {1, 3}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "F2 raw", {0, 0}, finishing::raw, refusal::none, 64, -1},
    {64, 4, "F4", {1, 3}, finishing::smoothed, refusal::none, 16, -1},
    {64, 3, "F1", {1, 3}, finishing::none, refusal::derivative_length, 0, -1},
    {64, 3, "F4 raw", {0, 0}, finishing::none, refusal::derivative_length, 0, -1},
    // Windows; "GX" with two values finishes with (par2, 0).
    {50, 6, "F8", {1, 3}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "F16 raw", {0, 0}, finishing::raw, refusal::none, 64, -1},
    {64, 6, "GX", {10, 1, 3}, finishing::smoothed, refusal::none, 64, -1},
    {64, 6, "GX", {10, 1}, finishing::ratio_refused, refusal::none, 64, -1},
    {300, 6, "F0 GX", {20, 1, 3}, finishing::smoothed, refusal::none, 64, -1},
    // Segmented: every tag; 54 segments of 640 samples over 2500; sigma at
    // its limit n and past it; an exponent above 30; a hop below one
    // sample; the two-value form, whose widths (0, 0) define no kernel.
    {2500, 1, "FC raw", {0.1, 100}, finishing::raw, refusal::none, 1024, 54},
    {300, 4, "FX", {0.1, 10, 1, 3}, finishing::smoothed, refusal::none, 1024, -1},
    {300, 4, "FE raw", {0.1, 20}, finishing::raw, refusal::none, 2048, -1},
    {300, 4, "FW", {-0.2, 10}, finishing::no_kernel, refusal::none, 1024, -1},
    {80, 2, "FC raw", {0.2, 80}, finishing::raw, refusal::none, 2048, 1},
    {80, 2, "FC raw", {0.2, 80.5}, finishing::none, refusal::sigma_too_large, 0, -1},
    {1000, 30, "FX raw", {0.1, 1000}, finishing::none, refusal::segments, 0, -1},
    {80, 2, "FE", {0.1, 5}, finishing::none, refusal::segments, 0, -1},
    {40, 12, "FX raw", {0.1, 10}, finishing::raw, refusal::none, 262144, 8},
    // No tag; the count and the exponent refused.
    {64, 6, "", {0, 0}, finishing::none, refusal::none, 64, -1},
    {64, 6, "raw", {0, 0}, finishing::none, refusal::none, 64, -1},
    {-1, 6, "F0", {1, 2}, finishing::none, refusal::negative_count, 0, -1},
    {64, 31, "F0", {1, 2}, finishing::none, refusal::exponent_too_large, 0, -1},
};

std::string row_name(const row& r)
{
    std::string text = "\"" + std::string(r.mode) + "\" n=" + std::to_string(r.n) +
                       " p=" + std::to_string(r.p);
    for (double v : r.values) text += " " + std::to_string(v);
    return text;
}

template <class T>
std::vector<T> samples(int n, std::uint64_t seed)
{
    testref::splitmix gen{seed};
    std::vector<T> v(static_cast<std::size_t>(n > 0 ? n : 0));
    for (T& e : v) {
        const long double a = gen.value(testref::is_extended<T>);
        e = testref::make<T>(a, gen.value(testref::is_extended<T>));
    }
    return v;
}

template <class T>
long double power(const T* re, const T* im, long long from, long long to)
{
    long double sum = 0;
    for (long long i = from; i < to; ++i) {
        const long double a = testref::first(re[i]), b = testref::second(re[i]);
        const long double c = testref::first(im[i]), d = testref::second(im[i]);
        sum += a * a + b * b + c * c + d * d;
    }
    return sum;
}

template <class T>
bool same_bits(const T& a, const T& b)
{
    return testref::first(a) == testref::first(b) && testref::second(a) == testref::second(b);
}

// The construction refused as described: the same exception, the same text.
template <class T>
void expect_refusal(const row& r, const vesk4::description& d, const std::vector<T>& x)
{
    const std::string what = row_name(r);
    try {
        testref::construct(x, x, r.n, r.p, r.mode, r.values);
        ADD_FAILURE() << what << ": constructed, described as refused";
    } catch (const std::bad_array_new_length& e) {
        EXPECT_EQ(d.refused, refusal::negative_count) << what;
        EXPECT_EQ(d.refusal_text, e.what()) << what;
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(d.refused == refusal::exponent_too_large ||
                    d.refused == refusal::derivative_length)
            << what;
        EXPECT_EQ(d.refusal_text, e.what()) << what;
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(d.refused == refusal::sigma_too_large || d.refused == refusal::segments)
            << what;
        EXPECT_EQ(d.refusal_text, e.what()) << what;
    }
    EXPECT_EQ(d.peak_bytes, 0u) << what;
}

template <class T>
struct Describe : ::testing::Test {};

TYPED_TEST_SUITE(Describe, testref::element_types);

TYPED_TEST(Describe, EveryRowIsConstructedAsDescribed)
{
    using T = TypeParam;
    for (const row& r : rows) {
        const std::string what = row_name(r);
        double q[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < r.values.size(); ++i) q[i] = r.values[i];
        const vesk4::description d = vesk4::describe<T>(r.n, r.p, r.mode, q[0], q[1], q[2], q[3]);
        EXPECT_EQ(d.refused, r.refused) << what << ": " << d.refusal_text;
        EXPECT_EQ(d.finish, r.finish) << what;
        if (r.nfft) {
            EXPECT_EQ(d.nfft, r.nfft) << what;
        }
        if (r.segments >= 0) {
            EXPECT_EQ(d.segment_count, r.segments) << what;
        }
        EXPECT_EQ(d.smooths, d.finish == finishing::smoothed) << what;
        const std::vector<T> x = samples<T>(r.n, 1), y = samples<T>(r.n, 2);
        if (d.refused != refusal::none) {
            expect_refusal(r, d, x);
            continue;
        }

        // No plan kept: the construction makes its own, as the description counts.
        vesk4::detail::clear_plan_cache();
        live = 0;
        peak = 0;
        logged = 0;
        tracking = true;
        const auto a = testref::construct(x, y, r.n, r.p, r.mode, r.values);
        tracking = false;
        EXPECT_EQ(a->nfft, d.nfft) << what;
        EXPECT_EQ(a->pad_factor, d.pad_factor) << what;
        EXPECT_EQ(a->raw, d.mode.raw) << what;
        // The helper makes the object first, then the object re and im.
        EXPECT_EQ(first_sizes[0], sizeof(vesk4::vesk<T>)) << what;
        EXPECT_EQ(first_sizes[1], d.work_length * sizeof(T)) << what << ": re";
        EXPECT_EQ(first_sizes[2], d.work_length * sizeof(T)) << what << ": im";
        EXPECT_EQ(testref::work_length(r.n, r.p, r.mode), d.work_length) << what;
        EXPECT_EQ(a->out_re != nullptr, d.out_length > 0) << what;
        if (d.out_length > 0) {
            EXPECT_EQ(d.out_length, static_cast<std::size_t>(a->nfft)) << what;
        }
        EXPECT_GE(peak.load(), static_cast<long long>(d.peak_bytes)) << what;
        EXPECT_LE(peak.load(), static_cast<long long>(d.peak_bytes) + uncounted_bytes) << what;
        if (!a->out_re || r.n == 0) continue;

        // What the finishing did, against the same construction with widths
        // that the ratio test refuses (the output as its first stage left it).
        const long long bins = a->nfft, edge = d.edge;
        // The finishing stage scales to its level sqrt(E) / n, the object's
        // rms divided by sqrt(n).
        const long double rms2 = static_cast<long double>(a->rms) * a->rms / r.n;
        const double tolerance = testref::is_extended<T> ? 1e-12 : 1e-9;
        if (d.finish == finishing::raw) {
            EXPECT_NEAR(static_cast<double>(power(a->out_re, a->out_im, 0, bins) / (bins * rms2)),
                        1.0, tolerance)
                << what;
            continue;
        }
        std::vector<double> unsmoothed = r.values;
        unsmoothed.resize(4, 0.0);
        int inner = 0;
        while (d.mode.roles[inner] != vesk4::value_role::inner_width) ++inner;
        unsmoothed[inner] = 1.0, unsmoothed[inner + 1] = 1000.0;
        unsmoothed.resize(static_cast<std::size_t>(inner + 2) > r.values.size()
                              ? static_cast<std::size_t>(inner + 2)
                              : r.values.size());
        const auto plain = testref::construct(x, y, r.n, r.p, r.mode, unsmoothed);
        bool unchanged = true, zero = true;
        for (long long i = 0; i < bins; ++i) {
            unchanged = unchanged && same_bits(a->out_re[i], plain->out_re[i]) &&
                        same_bits(a->out_im[i], plain->out_im[i]);
            zero = zero && testref::first(a->out_re[i]) == 0 && testref::second(a->out_re[i]) == 0 &&
                   testref::first(a->out_im[i]) == 0 && testref::second(a->out_im[i]) == 0;
        }
        if (!d.smooths) {
            EXPECT_TRUE(unchanged) << what << ": the output was finished";
        } else if (d.blanks_every_bin) {
            EXPECT_TRUE(zero) << what << ": a bin survived a kernel wider than the spectrum";
        } else {
            EXPECT_FALSE(unchanged) << what << ": not smoothed";
            EXPECT_NEAR(static_cast<double>(power(a->out_re, a->out_im, edge, bins - edge) /
                                            ((bins - 2 * edge) * rms2)),
                        1.0, tolerance)
                << what;
        }
    }
}

// The values by their meaning, for every family.
TEST(DescribeMode, RolesAndTagsFollowTheLibrarysReading)
{
    using vesk4::value_role;
    const struct {
        const char* mode;
        const char* tag;
        vesk4::mode_family family;
        bool raw;
        value_role roles[4];
    } cases[] = {
        {"F0", "F0", vesk4::mode_family::plain, false,
         {value_role::inner_width, value_role::outer_width, value_role::unused, value_role::unused}},
        {"F16 raw", "F16", vesk4::mode_family::windowed, true,
         {value_role::inner_width, value_role::outer_width, value_role::unused, value_role::unused}},
        {"F2F4", "F4", vesk4::mode_family::derivative, false,
         {value_role::inner_width, value_role::outer_width, value_role::unused, value_role::unused}},
        {"F8 GX", "GX", vesk4::mode_family::gaussian, false,
         {value_role::gauss_width, value_role::inner_width, value_role::outer_width,
          value_role::unused}},
        {"F0 FC", "FC", vesk4::mode_family::segmented, false,
         {value_role::freq, value_role::sigma, value_role::inner_width, value_role::outer_width}},
        {"f0 raw", "", vesk4::mode_family::none, true,
         {value_role::unused, value_role::unused, value_role::unused, value_role::unused}},
        // A tag inside a longer one, cut by a blank, or cut by the text's end.
        {"F1 6 G", "F1", vesk4::mode_family::derivative, false,
         {value_role::inner_width, value_role::outer_width, value_role::unused, value_role::unused}},
        {"F16F1", "F16", vesk4::mode_family::windowed, false,
         {value_role::inner_width, value_role::outer_width, value_role::unused, value_role::unused}},
        {"rawF", "", vesk4::mode_family::none, true,
         {value_role::unused, value_role::unused, value_role::unused, value_role::unused}},
    };
    for (const auto& c : cases) {
        const vesk4::mode_reading m = vesk4::describe_mode(c.mode);
        EXPECT_EQ(m.tag, c.tag) << c.mode;
        EXPECT_EQ(m.family, c.family) << c.mode;
        EXPECT_EQ(m.raw, c.raw) << c.mode;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m.roles[i], c.roles[i]) << c.mode << " value " << i;
    }
    const std::vector<std::string> expected = {"F0", "F1", "F2", "F4", "F8", "F16",
                                               "GX", "FC", "FX", "FE", "FW"};
    EXPECT_EQ(vesk4::mode_tags(), expected);
}

// The largest sigma that fits is accepted and the next double is not; the
// smallest sigma whose hop reaches a sample likewise.
TEST(DescribeSigma, LimitsAreTheLastValuesAccepted)
{
    const struct {
        int n, p;
        const char* mode;
    } cases[] = {{1000, 4, "FC raw"}, {1000, 30, "FX raw"}, {5000, 28, "FE raw"},
                 {100000, 20, "FW raw"}, {3, 6, "FC raw"}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.mode) + " n=" + std::to_string(c.n) +
                                 " p=" + std::to_string(c.p);
        const vesk4::description d = vesk4::describe<double>(c.n, c.p, c.mode, 0.0, 10.0);
        ASSERT_GT(d.largest_sigma, 0.0) << what;
        EXPECT_LE(d.largest_sigma, d.sigma_limit) << what;
        EXPECT_EQ(d.sigma_limit, c.n) << what;
        const vesk4::description at = vesk4::describe<double>(c.n, c.p, c.mode, 0.0, d.largest_sigma);
        EXPECT_FALSE(at.sigma_too_large || at.segment_exponent_too_large) << what;
        const double next = std::nextafter(d.largest_sigma, HUGE_VAL);
        const vesk4::description past = vesk4::describe<double>(c.n, c.p, c.mode, 0.0, next);
        EXPECT_TRUE(past.sigma_too_large || past.segment_exponent_too_large) << what;
        EXPECT_NE(past.refused, refusal::none) << what;

        const vesk4::description low =
            vesk4::describe<double>(c.n, c.p, c.mode, 0.0, d.smallest_sigma);
        if (low.refused == refusal::none) {
            EXPECT_GE(low.hop, 1.0) << what;
        }
        const double below = std::nextafter(d.smallest_sigma, 0.0);
        const vesk4::description short_hop = vesk4::describe<double>(c.n, c.p, c.mode, 0.0, below);
        EXPECT_EQ(short_hop.refused, refusal::segments) << what;
        EXPECT_NE(short_hop.refusal_text.find("hop"), std::string::npos) << what;
    }
}

// Arguments the constructor cannot take are described, never thrown.
TEST(DescribeSigma, NeverThrowsForAnyArguments)
{
    const double odd[] = {0.0, -1.0, 1e308, -1e308, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), 4e-39, 1e-320};
    for (const std::string& tag : vesk4::mode_tags())
        for (int p : {-5, 0, 1, 12, 30, 31, 1000})
            for (int n : {-3, 0, 1, 17})
                for (double a : odd)
                    for (double b : odd) {
                        const vesk4::description d =
                            vesk4::describe(vesk4::element_type::complex, n, p, tag, a, b, a, b);
                        EXPECT_EQ(d.refused == refusal::none, d.refusal_text.empty()) << tag;
                    }
}

}  // namespace
