// The periodogram core that both front ends and the short-time spectra use:
// vesk4::window_weights is the constructor's weighting, frames computed at
// once on the library's threads give the bits of frames computed one by one,
// and every refusal names its fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "frontend/periodogram/periodogram.hpp"
#include "vesk/parallel.hpp"
#include "vesk/vesk.hpp"
#include "vesk/window.hpp"

namespace {

using vesk4::frontend::periodogram_settings;

// The offset of 5 and the slope of 0.01 per sample give a detrending step something to remove.
// Only the sine depends on shift, so two blocks of equal length can still differ. 1.9 * j * j is
// evaluated in double from the left, so no int product can overflow.
std::vector<double> samples(int n, double shift)
{
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = 5.0 + 0.01 * j + std::sin(0.37 * j + shift) + 0.1 * std::cos(1.9 * j * j);
    return x;
}

// Weights the samples by hand, passes them through the unwindowed F0 mode and expects the bits of
// a construction that windows them itself. With n = 300 and p = 9 the block is padded to 512
// entries, not folded.
TEST(WindowWeights, AreTheWeightsTheConstructorApplies)
{
    const int n = 300, p = 9;
    const std::vector<double> x = samples(n, 0.0), zeros(n, 0.0);
    struct { const char* mode; double width; } modes[] = {{"F8 raw", 0}, {"F16", 0}, {"GX raw", 60.0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        std::vector<double> w(n), weighted(n);
        vesk4::window_weights(m.mode, n, m.width, w.data());
        for (int j = 0; j < n; ++j) weighted[j] = x[j] * w[j];
        const vesk4::vesk<double> windowed(x.data(), zeros.data(), n, p, m.mode, m.width, 1.0, 2.0);
        const vesk4::vesk<double> plain(weighted.data(), zeros.data(), n, p, "F0 raw", 0.0, 0.0);
        // Only re and im are compared, 8 << 9 = 4096 bytes each. The output arrays would differ,
        // because the modes and finishing parameters of the two objects do.
        EXPECT_EQ(std::memcmp(windowed.re, plain.re, sizeof(double) << p), 0);
        EXPECT_EQ(std::memcmp(windowed.im, plain.im, sizeof(double) << p), 0);
    }
    // Starts as zeros despite its name, so the check passes only if F0 really writes 1.0 into all
    // four places.
    std::vector<double> ones(4, 0.0);
    vesk4::window_weights("F0", 4, 0.0, ones.data());
    EXPECT_EQ(ones, std::vector<double>(4, 1.0));
    vesk4::window_weights("F8", 0, 0.0, nullptr);  // nothing to write
}

TEST(WindowWeights, RefusesModesWithoutAWindowAndBadArrays)
{
    double w[4];
    EXPECT_THROW(vesk4::window_weights("F8", -1, 0.0, w), std::bad_array_new_length);
    // A null array is refused only when there is something to write: the same pointer with a count
    // of 0 is accepted in the test above.
    EXPECT_THROW(vesk4::window_weights("F8", 4, 0.0, nullptr), std::invalid_argument);
    for (const char* mode : {"F1", "F4 raw", "FX", "raw", ""}) {
        try {
            vesk4::window_weights(mode, 4, 0.0, w);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << mode;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("applies no window to the block (F0, F8, F16 and GX do)"),
                      std::string::npos) << e.what();
        }
    }
}

// Frames written by tasks of vesk4::run_parallel straight into one array.
struct frames {
    // The pointers are borrowed: inputs, settings and output must outlive the run_parallel call.
    // Task k writes only out[k * bins] up to out[(k + 1) * bins - 1], so the tasks need no lock.
    const std::vector<std::vector<double>>* inputs;
    const periodogram_settings* settings;
    std::size_t bins;
    double* out;
};

TEST(Periodogram, FramesOnTheLibrarysThreadsGiveTheBitsOfSingleCalls)
{
    periodogram_settings s;
    s.mode = "F16";
    s.exponent = 8;
    s.fs = 100.0;
    s.detrend = vesk4::frontend::detrend_kind::linear;
    const std::size_t bins = vesk4::frontend::periodogram_bins(s);
    // A transform of 2^8 = 256 points has 256 / 2 + 1 = 129 one-sided bins.
    ASSERT_EQ(bins, 129u);
    std::vector<std::vector<double>> inputs;
    // Lengths run from 200 to 247, all padded to 256, and the shift changes too, so a frame stored
    // in the wrong slot shows up.
    for (int k = 0; k < 48; ++k) inputs.push_back(samples(200 + k, 0.1 * k));
    // Power is never negative, so a bin left at -1 by a skipped task cannot match the serial
    // result.
    std::vector<double> serial(inputs.size() * bins), parallel(inputs.size() * bins, -1.0);
    // The null second array marks the samples as real, which the one-sided spectrum requires.
    for (std::size_t k = 0; k < inputs.size(); ++k)
        vesk4::frontend::periodogram(inputs[k].data(), static_cast<const double*>(nullptr), inputs[k].size(), s,
                                     serial.data() + k * bins);
    frames job{&inputs, &s, bins, parallel.data()};
    vesk4::run_parallel(inputs.size(), [](void* context, std::size_t k) {
        const auto& f = *static_cast<frames*>(context);
        const auto& x = (*f.inputs)[k];
        vesk4::frontend::periodogram(x.data(), static_cast<const double*>(nullptr), x.size(), *f.settings,
                                     f.out + k * f.bins);
    }, &job);
    EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(double)), 0);
}

TEST(Periodogram, LongDoubleFramesAgreeAndTheFrequencyAxisIsNumpys)
{
    periodogram_settings s;
    s.mode = "GX raw";
    s.values = {50.0};
    s.exponent = 9;
    s.fs = 3.0;
    s.onesided = false;
    const std::vector<double> x = samples(300, 0.0), y = samples(300, 1.0);
    // Widening double to long double is exact, so both calls see equal samples and differ only in
    // their arithmetic.
    const std::vector<long double> xl(x.begin(), x.end()), yl(y.begin(), y.end());
    std::vector<double> p(512);
    std::vector<long double> pl(512);
    vesk4::frontend::periodogram(x.data(), y.data(), x.size(), s, p.data());
    vesk4::frontend::periodogram(xl.data(), yl.data(), xl.size(), s, pl.data());
    double largest = 0;
    for (double v : p) largest = std::max(largest, v);
    // The tolerance scales with the largest bin, since rounding errors in a transform follow the
    // overall size and would swamp a relative test on near-empty bins.
    for (std::size_t k = 0; k < p.size(); ++k) EXPECT_NEAR(static_cast<double>(pl[k]), p[k], 1e-12 * largest);
    // fftfreq(512, 1 / 3): k / (512 / 3) up to 255, then from -256.
    std::vector<double> f(512);
    vesk4::frontend::periodogram_frequencies(s, f.data());
    const double step = 1.0 / (512 * (1.0 / 3.0));
    EXPECT_EQ(f[255], 255 * step);
    EXPECT_EQ(f[256], -256 * step);
    s.onesided = true;
    f.assign(257, 0.0);
    vesk4::frontend::periodogram_frequencies(s, f.data());
    // Index 256 is the half-rate bin: 256 * 3 / 512 = 1.5, positive on the one-sided axis but -1.5
    // on the two-sided one above.
    EXPECT_EQ(f[256], 256 * step);
}

TEST(Periodogram, RefusalsNameTheFault)
{
    const std::vector<double> x = samples(16, 0.0);
    // Exponent 4 gives 16 / 2 + 1 = 9 one-sided bins. The row with exponent 31 must therefore be
    // refused before any output is written.
    double out[9];
    struct { const char* name; std::function<void(periodogram_settings&)> change; const double* y;
             std::size_t n; const char* text; } cases[] = {
        {"derivative tag", [](periodogram_settings& s) { s.mode = "F1"; }, nullptr, 16, "is not one of F0, F8, F16, GX"},
        {"segmented tag", [](periodogram_settings& s) { s.mode = "FC raw"; }, nullptr, 16, "makes no periodogram"},
        {"no tag", [](periodogram_settings& s) { s.mode = "raw"; }, nullptr, 16, "no tag"},
        {"Gaussian without width", [](periodogram_settings& s) { s.mode = "GX"; }, nullptr, 16, "Gaussian width"},
        {"exponent above 30", [](periodogram_settings& s) { s.exponent = 31; }, nullptr, 16, "exceeds the limit 30"},
        {"rate of zero", [](periodogram_settings& s) { s.fs = 0.0; }, nullptr, 16, "fs"},
        {"infinite rate", [](periodogram_settings& s) { s.fs = INFINITY; }, nullptr, 16, "fs"},
        {"no samples", [](periodogram_settings&) {}, nullptr, 0, "no samples"},
        {"one side of complex samples", [](periodogram_settings&) {}, x.data(), 16, "needs real samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        periodogram_settings s;
        // Set before the row's change, so that the row testing the exponent can overwrite it.
        s.exponent = 4;
        c.change(s);
        try {
            vesk4::frontend::periodogram(x.data(), c.y, c.n, s, out);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    // Unknown names throw instead of falling back to a default.
    EXPECT_THROW(vesk4::frontend::detrend_from_name("mean"), std::invalid_argument);
    EXPECT_THROW(vesk4::frontend::scaling_from_name("psd"), std::invalid_argument);
}

}  // namespace
