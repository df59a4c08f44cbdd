// The refusals listed in the "Bad input" table of docs/resources.md: for each kind of bad
// input the exception type and its exact text, for every element type (and
// the sample file reader's null arrays); and non-finite samples, which every
// mode takes without a refusal or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/fread.hpp"
#include "duon/duon.hpp"
#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

template <class T>
using analyzer = vesk4::vesk<T>;

template <class T>
struct BadInput : ::testing::Test {};

// Registers one instance of the suite per entry in testref::element_types, so each TYPED_TEST
// below runs once for each element type. It has to stand before the tests that use it.
TYPED_TEST_SUITE(BadInput, testref::element_types);

// One entry per exception type that outcome tells apart. A new entry needs its text in name and
// its own handler in outcome, or rows that use it can't match.
enum class kind { bad_array_new_length, invalid_argument, runtime_error };

// Both outcome and the expected strings in the tests take their prefix from here, so the two sides
// agree on the spelling.
const char* name(kind k)
{
    switch (k) {
    case kind::bad_array_new_length: return "std::bad_array_new_length";
    case kind::invalid_argument: return "std::invalid_argument";
    case kind::runtime_error: return "std::runtime_error";
    }
    // Reached only for a value outside the enumerators. Without a default case a compiler can
    // still warn when an enumerator is left out of the switch.
    return "";
}

// Runs f and names the exception it threw, with its text.
std::string outcome(const std::function<void()>& f)
{
    // None of the three named types derives from another, so the order of their handlers doesn't
    // matter, but all of them must precede the catch-all.
    try {
        f();
    } catch (const std::bad_array_new_length& e) {
        return std::string(name(kind::bad_array_new_length)) + ": " + e.what();
    } catch (const std::invalid_argument& e) {
        return std::string(name(kind::invalid_argument)) + ": " + e.what();
    } catch (const std::runtime_error& e) {
        return std::string(name(kind::runtime_error)) + ": " + e.what();
    } catch (...) {
        // Has no type prefix, so it equals no expected string: an exception of the wrong type
        // shows as a mismatch instead of ending the test.
        return "another exception";
    }
    // Reached when f returns normally, so a refusal that fails to happen also shows up as a
    // mismatch.
    return "no exception";
}

template <class T>
std::vector<T> samples(int n)
{
    std::vector<T> x(static_cast<std::size_t>(n));
    // Finite values between -1 and 1 (j = 0 gives 0 and 1), so that a refusal comes from the
    // arguments and not from the data.
    for (int j = 0; j < n; ++j) x[j] = testref::make<T>(std::sin(0.3 * j), std::cos(0.7 * j));
    return x;
}

template <class T>
std::unique_ptr<analyzer<T>> make(int n, int p, const char* mode, double a, double b, double c,
                                  double d)
{
    // Both arrays end with this function while the analyzer lives on, so the rows may change and
    // call it only in ways that don't go back to x and y.
    const std::vector<T> x = samples<T>(n), y = samples<T>(n);
    return std::make_unique<analyzer<T>>(x.data(), y.data(), n, p, mode, a, b, c, d);
}

TYPED_TEST(BadInput, RefusalsCarryTheDocumentedText)
{
    using T = TypeParam;
    // 64 is the largest n that the rows pass together with these arrays; a row with a larger n
    // needs longer ones.
    const std::vector<T> x = samples<T>(64), y = samples<T>(64);
    const T* const xs = x.data();
    const T* const ys = y.data();
    // Each call sits just past one limit where it can: sigma 30.5 against n = 30, or sigma 2.0,
    // whose hop 2.0 * 0.45 = 0.9 falls below 1. The NaN row matters because h < 1 is false for
    // NaN, so a check written that way would let it through. The lambdas hold references to the
    // locals above and run only in the loop below.
    const struct {
        const char* row;
        std::function<void()> call;
        kind type;
        const char* text;
    } rows[] = {
        {"n < 0", [&] { analyzer<T>(xs, ys, -1, 4, "F0", 1.0, 1.5); },
         kind::bad_array_new_length, "std::bad_array_new_length"},
        {"x null", [&] { analyzer<T>(nullptr, ys, 16, 4, "F0 raw", 1.0, 1.5); },
         kind::invalid_argument, "vesk: x is null with n = 16 samples"},
        {"y null, segmented", [&] { analyzer<T>(xs, nullptr, 30, 3, "FC", 0.0, 40.0); },
         kind::invalid_argument, "vesk: y is null with n = 30 samples"},
        {"x and y null", [&] { analyzer<T>(nullptr, nullptr, 1, 0, "", 1.0, 1.5); },
         kind::invalid_argument, "vesk: x is null with n = 1 samples"},
        {"p > 30", [&] { analyzer<T>(xs, ys, 16, 31, "F0", 1.0, 1.5); }, kind::invalid_argument,
         "vesk: transform exponent p = 31 exceeds the limit 30"},
        {"F1 with N < 9", [&] { analyzer<T>(xs, ys, 8, 3, "F1", 1.0, 1.5); },
         kind::invalid_argument, "f1 (mode \"F1\") needs nfft of at least 9, got 8"},
        {"F4 with N < 11", [&] { analyzer<T>(xs, ys, 8, 3, "F4 raw", 1.0, 1.5); },
         kind::invalid_argument, "f4 (mode \"F4\") needs nfft of at least 11, got 8"},
        {"sigma > n", [&] { analyzer<T>(xs, ys, 30, 3, "FC", 0.0, 30.5); }, kind::runtime_error,
         "VESK4: sigma too large"},
        {"hop below one sample", [&] { analyzer<T>(xs, ys, 30, 3, "FX", 0.0, 2.0); },
         kind::runtime_error, "fx: hop h = sigma * 0.45 = 0.9 must be at least 1 sample"},
        {"sigma NaN", [&] { analyzer<T>(xs, ys, 30, 3, "FE", 0.0, std::nan("")); },
         kind::runtime_error, "fe: hop h = sigma * 0.12 = nan must be at least 1 sample"},
        {"segment exponent above 30", [&] { analyzer<T>(xs, ys, 64, 30, "FC", 0.0, 40.0); },
         kind::runtime_error, "fc: segment length exponent f = 38 exceeds the limit 30"},
        {"segment longer than its transform",
         [&] { analyzer<T>(xs, ys, 64, 0, "FW", 0.0, 50.0); }, kind::runtime_error,
         "fw: segment of M = 320 samples exceeds its transform length L = 256"},
        {"reference bin outside the transform",
         [&] { analyzer<T>(xs, ys, 64, 3, "FC", 1.0, 10.0); }, kind::runtime_error,
         "fc: reference bin t = 512 lies outside 0 ... 511 (freq = 1)"},
        {"cooley: nfft not a power of two",
         [&] {
             auto v = make<T>(16, 4, "F0", 1.0, 1.5, 0, 0);
             // 12 is below the 16 entries held, so only the power of two rule can refuse it.
             v->nfft = 12;
             v->cooley();
         },
         kind::invalid_argument, "cooley: nfft = 12 is not a power of two of at least 1"},
        {"cooley: arrays shorter than nfft",
         [&] {
             auto v = make<T>(16, 4, "F0", 1.0, 1.5, 0, 0);
             // 32 is a power of two, so the call gets past that rule and fails on the array
             // length.
             v->nfft = 32;
             v->cooley();
         },
         kind::invalid_argument, "cooley: re and im hold 16 entries, fewer than nfft = 32"},
        {"finish F0: arrays shorter than nfft",
         [&] {
             auto v = make<T>(16, 4, "F0", 1.0, 1.5, 0, 0);
             // One more than the 16 entries held, the smallest length that must be refused.
             v->nfft = 17;
             v->finish(1.0, 1.5, "F0");
         },
         kind::invalid_argument, "finish: re and im hold 16 entries, fewer than nfft = 17"},
        {"one output array only",
         [&] {
             auto v = make<T>(16, 4, "F0", 1.0, 1.5, 0, 0);
             // Freed before it is set to null: the null alone would leak the array, and the delete
             // alone would leave finish a dangling pointer.
             delete[] v->out_im;
             v->out_im = nullptr;
             v->finish(1.0, 1.5, "F0");
         },
         kind::invalid_argument, "only one of out_re and out_im exists; both or neither"},
        {"output arrays shorter than the result",
         [&] {
             // 200 samples kept, segment outputs of L = 64 entries
             auto v = make<T>(200, 1, "FC", 0.0, 4.5, 0, 0);
             // Equal to the number of samples kept, so re and im suffice and the 64 output entries
             // are what falls short.
             v->nfft = 200;
             v->f2();
         },
         kind::invalid_argument, "out_re and out_im hold 64 entries, fewer than the 200 required"},
        {"finish FC without segment output",
         [&] {
             auto v = make<T>(16, 4, "", 1.0, 1.5, 0, 0);
             // The tag is an argument of finish and may differ from the mode used at construction,
             // so finish has to check the output arrays itself.
             v->finish(1.0, 1.5, "FC");
         },
         kind::invalid_argument, "finish: tag FC needs out_re and out_im of nfft = 16 entries"},
        {"segmented call with fewer samples than nfft",
         [&] {
             auto v = make<T>(16, 4, "", 1.0, 1.5, 0, 0);
             v->nfft = 17;
             v->fc(0.0, 4.5);
         },
         kind::invalid_argument, "fc: re and im hold 16 entries, fewer than nfft = 17"},
        {"derivative call with fewer samples than nfft",
         [&] {
             auto v = make<T>(16, 4, "", 1.0, 1.5, 0, 0);
             // 20 satisfies the minimum of 11 that f4 demands, which leaves the array length as
             // the reason.
             v->nfft = 20;
             v->f4();
         },
         kind::invalid_argument, "f4: re and im hold 16 entries, fewer than nfft = 20"},
    };
    for (const auto& r : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(r.call), std::string(name(r.type)) + ": " + r.text) << r.row;
        const std::string out = testing::internal::GetCapturedStdout();
        // The std::string makes this a comparison of text, not of pointers. Only the sigma refusal
        // also prints a notice; every other row must leave stdout empty.
        EXPECT_EQ(out, r.text == std::string("VESK4: sigma too large") ? "VESK4: reduce sigma !"
                                                                        : "")
            << r.row;
    }
}

// With no samples there is nothing to read: null arrays are taken.
TYPED_TEST(BadInput, NullArraysWithoutSamplesAreTaken)
{
    using T = TypeParam;
    for (const char* mode : {"F0 raw", "F8", ""}) {
        analyzer<T> v(nullptr, nullptr, 0, 3, mode, 1.0, 1.5);
        // 8 = 2^3 follows from p = 3, even with no samples.
        EXPECT_EQ(v.nfft, 8) << mode;
    }
}

// The sample file reader refuses null output arrays before it allocates or
// opens anything; with a count of 0 it touches neither array.
TEST(BadInputReader, NullArraysAreRefusedWhenThereAreSamples)
{
    double re[4] = {1, 2, 3, 4}, im[4] = {5, 6, 7, 8};
    // A path that can't be opened, so an attempt to open it before the null check would leave a
    // trace on stderr.
    const char* missing = "/nonexistent/vesk4-no-such-file";
    const struct {
        const char* row;
        std::function<void()> call;
        const char* text;
    } rows[] = {
        {"real_parts null", [&] { fread(nullptr, im, missing, 4); },
         "fread: real_parts is null with sample_count = 4"},
        {"imag_parts null", [&] { fread(re, nullptr, missing, 4); },
         "fread: imag_parts is null with sample_count = 4"},
        {"both null", [&] { fread(nullptr, nullptr, missing, 1); },
         "fread: real_parts is null with sample_count = 1"},
    };
    for (const auto& r : rows) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(outcome(r.call), std::string(name(kind::invalid_argument)) + ": " + r.text)
            << r.row;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << r.row;
    }
    // With a negative count and null arrays together, the count is refused first.
    EXPECT_EQ(outcome([&] { fread(nullptr, nullptr, missing, -1); }),
              std::string(name(kind::bad_array_new_length)) + ": std::bad_array_new_length");
    testing::internal::CaptureStderr();
    // A count of 0 passes the null check and gets as far as the missing file, which is reported on
    // stderr and not by an exception.
    fread(nullptr, nullptr, missing, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // The refused calls above were handed im in the first row and re in the second; the values
    // show that these entries weren't overwritten.
    EXPECT_EQ(re[0], 1.0);
    EXPECT_EQ(im[3], 8.0);
}

// NaN, infinite, subnormal and huge samples in every mode: the analysis ends,
// with output arrays of nfft entries (their values need not be finite).
TYPED_TEST(BadInput, NonFiniteSamplesInEveryMode)
{
    using T = TypeParam;
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::nan(""), inf, -inf, 4.9e-324, 1e308, -0.0, 1.0, 2.0};
    std::vector<T> x(40), y(40);
    for (int j = 0; j < 40; ++j) {
        // The offsets give the four parts different values at the same j: at j = 0 x gets NaN and
        // 4.9e-324, y gets -0.0 and infinity.
        x[j] = testref::make<T>(values[j % 8], values[(j + 3) % 8]);
        y[j] = testref::make<T>(values[(j + 5) % 8], values[(j + 1) % 8]);
    }
    for (const char* mode : {"F0", "F1", "F2", "F4", "F8", "F16", "GX", "FC", "FX", "FE", "FW",
                             "F0 raw", "F4 raw", "FW raw"}) {
        // The arguments must pass every refusal, since a throw fails the test: sigma 9.0 is below
        // n = 40, and its FE hop is 9 * 0.12 = 1.08, just above one sample. The first 2^5 = 32
        // samples still hold each of the eight values four times.
        analyzer<T> v(x.data(), y.data(), 40, 5, mode, 0.25, 9.0, 1.0, 1.5);
        ASSERT_NE(v.out_re, nullptr) << mode;
        ASSERT_NE(v.out_im, nullptr) << mode;
        // A lower bound, because segmented modes set nfft to their segment transform length, which
        // can exceed 2^5.
        EXPECT_GE(v.nfft, 32) << mode;
        EXPECT_TRUE(std::isnan(v.rms) || std::isinf(v.rms)) << mode;
    }
}

}  // namespace
