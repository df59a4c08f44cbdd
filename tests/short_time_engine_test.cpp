// The short-time engine's fast paths and averages against their definitions:
// the constant detrend's loop is the line's formula with a zero slope (the
// sign of a zero mean included), a signal's cross spectrum with itself is
// its periodogram, the parallel mean is frame_mean fed frame by frame, and
// the median is the sorted middle divided by its bias.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "frontend/short_time/frame_mean.hpp"
#include "frontend/short_time/short_time_power.hpp"
#include "vesk/parallel.hpp"

namespace {

using namespace vesk4::frontend;

// A linear congruential generator whose unsigned state wraps by definition, so a seed gives the
// same samples everywhere. The top 24 bits over 2^24 lie in [0, 1), which puts the values in [2.5,
// 3.5): a mean near 3 that a detrend has to remove.
std::vector<double> noise(std::size_t n, unsigned seed)
{
    std::vector<double> x(n);
    unsigned state = seed;
    for (double& v : x) {
        state = state * 1664525u + 1013904223u;
        v = 3.0 + static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
    return x;
}

// Compares bytes, not values: unlike ==, it tells 0.0 from -0.0.
bool same_bits(const double* a, const double* b, std::size_t n)
{
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

TEST(Detrend, TheMeanAloneIsTheLinesFormulaWithAZeroSlope)
{
    // The short blocks pin the signs of zeros and the order of summing. 1e300 - 1e300 + 3 taken
    // from the left sums to 3, mean 1, so the last sample becomes 2; adding the 3 to 1e300 first
    // would lose it.
    std::vector<std::vector<double>> blocks = {noise(1000, 1), noise(7, 2), {0.0, -0.0, 0.0}, {-0.0, -0.0},
                                               {-0.0}, {1e300, -1e300, 3.0}};
    for (const auto& block : blocks) {
        std::vector<double> fast = block, slow = block;
        detrend(fast.data(), fast.size(), detrend_kind::constant);
        // The definition: x - (mean + slope t) with slope +0, t = j - (n - 1) / 2.
        long double sum = 0;
        // The sum starts at +0, so a block of only -0.0 still has the mean +0, and -0.0 - (+0)
        // stays -0.0.
        for (double v : block) sum += v;
        const long double mean = sum / static_cast<long double>(block.size());
        // The size becomes a long double before 1 is taken off and the result halved, so an even
        // block keeps its half: 2 samples give 0.5.
        const long double middle = (static_cast<long double>(block.size()) - 1) / 2, slope = 0;
        for (std::size_t j = 0; j < slow.size(); ++j)
            slow[j] = static_cast<double>(slow[j] - (mean + slope * (static_cast<long double>(j) - middle)));
        EXPECT_TRUE(same_bits(fast.data(), slow.data(), fast.size())) << block.size();
    }
}

// Owns the samples that the tests' views point into, so it has to outlive them.
struct signal_case {
    std::vector<double> x;
    frame_cut cut;
    periodogram_settings s;
};

signal_case make_case(std::size_t nfft, bool onesided)
{
    signal_case c;
    c.x = noise(70 * 50 + 50, 3);  // 70 frames: two whole blocks and a part
    // Frames of 100 with overlap 50 advance by 50: (3550 - 50) / 50 = 70.
    c.cut = cut_frames(static_cast<long long>(c.x.size()), 100, 50, short_time_kind::average);
    c.s.weights.resize(100);
    // Divided by the length 100, not 99, the window is periodic: weight 0 is 0, weight 50 is 1 and
    // weight 99 matches weight 1.
    for (std::size_t j = 0; j < 100; ++j) c.s.weights[j] = 0.5 - 0.5 * std::cos(2 * M_PI * j / 100.0);
    c.s.nfft = nfft;
    c.s.onesided = onesided;
    c.s.detrend = detrend_kind::linear;
    return c;
}

TEST(ShortTimeEngine, ASignalsCrossSpectrumWithItselfIsItsPeriodogram)
{
    // A transform as long as the frame, a longer power of two, and a prime length, which is also
    // the two-sided case.
    for (std::size_t nfft : {100, 128, 131}) {
        const signal_case c = make_case(nfft, nfft != 131);
        sample_view<double> a;
        a.x = c.x.data();
        const std::size_t bins = periodogram_bins(c.s);
        // A cross value takes two doubles, real part then imaginary, hence twice the room and the
        // index 2 * i below.
        std::vector<double> power(c.cut.frames * bins), cross(c.cut.frames * 2 * bins);
        short_time_frames<double>(a, nullptr, c.cut, c.s, frame_value::power, power.data());
        short_time_frames<double>(a, &a, c.cut, c.s, frame_value::cross, cross.data());
        for (std::size_t i = 0; i < c.cut.frames * bins; ++i) {
            // The real part must match to the bit; the imaginary part is compared by value, so a
            // zero of either sign passes.
            ASSERT_EQ(std::memcmp(&power[i], &cross[2 * i], sizeof(double)), 0) << nfft << " " << i;
            ASSERT_EQ(cross[2 * i + 1], 0.0);
        }
    }
}

TEST(ShortTimeEngine, TheMeanIsFrameMeanFedFrameByFrameOnAnyThreadCount)
{
    const signal_case c = make_case(128, true);
    sample_view<double> a, b;
    a.x = c.x.data();
    const std::vector<double> other = noise(c.x.size(), 9);
    b.x = other.data();
    for (frame_value v : {frame_value::power, frame_value::cross}) {
        // Width counts doubles, not bins: a cross frame of this width holds width / 2 complex
        // values.
        const std::size_t width = frame_width(v, c.s);
        std::vector<double> frames(c.cut.frames * width);
        short_time_frames<double>(a, v == frame_value::cross ? &b : nullptr, c.cut, c.s, v, frames.data());
        std::vector<double> expected(width);
        if (v == frame_value::power) {
            frame_mean<double> mean(width);
            // Frames go in by rising index, because floating-point sums depend on their order and
            // the comparison below is of bits.
            for (std::size_t i = 0; i < c.cut.frames; ++i) mean.add(frames.data() + i * width);
            mean.mean(expected.data());
        } else {
            // std::complex<double> is laid out as two adjacent doubles, which is what the casts
            // here rely on.
            frame_mean<std::complex<double>> mean(width / 2);
            for (std::size_t i = 0; i < c.cut.frames; ++i)
                mean.add(reinterpret_cast<const std::complex<double>*>(frames.data() + i * width));
            mean.mean(reinterpret_cast<std::complex<double>*>(expected.data()));
        }
        // The 70 frames make three blocks, so these counts cover a serial run, one thread per
        // block, and more threads than blocks.
        for (int threads : {1, 3, 4}) {
            vesk4::set_thread_count(threads);
            std::vector<double> got(width);
            short_time_average<double>(a, v == frame_value::cross ? &b : nullptr, c.cut, c.s, v, frame_average::mean,
                               got.data());
            EXPECT_TRUE(same_bits(got.data(), expected.data(), width)) << threads;
        }
        // The setting outlasts the loop. The EXPECT above does not leave the test on a mismatch,
        // so this line is still reached.
        vesk4::set_thread_count(0);
    }
}

TEST(ShortTimeEngine, TheMedianIsTheSortedMiddleOverItsBias)
{
    // The bias is a partial sum of 1 - 1/2 + 1/3 - ..., whose terms after the first enter in
    // pairs: two frames still give 1, three give about 0.8333.
    EXPECT_EQ(median_bias(1), 1.0);
    EXPECT_EQ(median_bias(2), 1.0);
    EXPECT_NEAR(median_bias(3), 1.0 + 1.0 / 3 - 0.5, 1e-15);
    for (std::size_t samples : {70 * 50 + 50, 69 * 50 + 50}) {  // 70 and 69 frames: even and odd
        signal_case c = make_case(128, true);
        // Shortened before the view takes its pointer, and cut again afterwards, since the frame
        // count follows from the sample count.
        c.x.resize(samples);
        c.cut = cut_frames(static_cast<long long>(samples), 100, 50, short_time_kind::average);
        sample_view<double> a;
        a.x = c.x.data();
        const std::size_t bins = periodogram_bins(c.s), m = c.cut.frames;
        std::vector<double> frames(m * bins), got(bins);
        short_time_frames<double>(a, nullptr, c.cut, c.s, frame_value::power, frames.data());
        short_time_average<double>(a, nullptr, c.cut, c.s, frame_value::power, frame_average::median, got.data());
        for (std::size_t k = 0; k < bins; ++k) {
            std::vector<double> column(m);
            for (std::size_t i = 0; i < m; ++i) column[i] = frames[i * bins + k];
            std::sort(column.begin(), column.end());
            // For 69 frames the middle is column[34]; for 70 it is the mean of column[34] and
            // column[35].
            const double middle = m % 2 ? column[m / 2] : (column[m / 2 - 1] + column[m / 2]) / 2;
            EXPECT_EQ(got[k], middle / median_bias(m)) << m << " " << k;
        }
    }
}

TEST(ShortTimeEngine, RefusesAFrameLongerThanTheTransformAndMismatchedWeights)
{
    signal_case c = make_case(64, true);
    sample_view<double> a;
    a.x = c.x.data();
    // 65 is 128 / 2 + 1, the one-sided power bins of the longer transform set further down.
    std::vector<double> out(c.cut.frames * 65);
    EXPECT_THROW(short_time_frames<double>(a, nullptr, c.cut, c.s, frame_value::power, out.data()), std::invalid_argument);
    // A transform of 128 now holds the 100-sample frame, which leaves the 99 weights as the
    // mismatch.
    c.s.nfft = 128;
    c.s.weights.resize(99);
    EXPECT_THROW(short_time_frames<double>(a, nullptr, c.cut, c.s, frame_value::power, out.data()), std::invalid_argument);
    EXPECT_THROW(short_time_frames<double>(a, nullptr, c.cut, c.s, frame_value::cross, out.data()), std::invalid_argument);
}

}  // namespace
