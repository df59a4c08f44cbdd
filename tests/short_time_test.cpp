// Short-time analysis in the front ends' code: frames cut as scipy.signal
// cuts them, refusals that name their limit, every frame the bits of one
// periodogram of its samples, and averages whose bits no thread count changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/short_time/short_time_power.hpp"
#include "vesk/parallel.hpp"

using namespace vesk4::frontend;

namespace {

// Gaussian noise on a sawtooth that climbs from 0 to 1.5 over 7 samples. The sawtooth gives the
// signal a mean of about 0.75, so the detrend kinds have something to act on.
template <class R>
std::vector<R> noise(std::size_t n, unsigned seed)
{
    std::mt19937_64 g(seed);
    std::normal_distribution<double> d;
    std::vector<R> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<R>(d(g)) + R(0.25) * static_cast<R>(j % 7);
    return x;
}

// Equal bits; long double on its 10 significant bytes.
template <class R>
bool same_bits(const R* a, const R* b, std::size_t n)
{
    // The bytes of a long double past the tenth are padding with no defined value. Comparing whole
    // arrays at once could therefore report a difference between equal numbers, so elements are
    // compared one by one.
    const std::size_t bytes = sizeof(R) == sizeof(double) ? 8 : 10;
    for (std::size_t k = 0; k < n; ++k)
        if (std::memcmp(a + k, b + k, bytes) != 0) return false;
    return true;
}

// Puts the thread count back on every way out of a scope, including the early return of a failed
// ASSERT.
struct thread_count_guard {
    ~thread_count_guard() { vesk4::set_thread_count(0); }
};

}  // namespace

TEST(ShortTimeFrames, CutAsScipyCutsThem)
{
    // scipy: noverlap nperseg // 8 (spectrogram) or // 2 (welch), frames
    // (n - noverlap) // step, the tail left out, first centre nperseg / 2.
    struct row { long long n, nperseg; std::optional<long long> noverlap; short_time_kind kind;
                 std::size_t overlap, frames; };
    const auto S = short_time_kind::spectrogram, A = short_time_kind::average;
    // First row: overlap 256 / 8 = 32, step 224, and (20000 - 32) / 224 rounds down to 89 frames.
    // The third row shows that a given overlap of 0 is not the same as none given. With 1025
    // samples the second frame does not fit; with 1536 it just does.
    const row rows[] = {
        {20000, 256, std::nullopt, S, 32, 89},  {20000, 256, std::nullopt, A, 128, 155},
        {20000, 256, 0, S, 0, 78},              {10, 10, std::nullopt, A, 5, 1},
        {11, 4, 3, A, 3, 8},                    {1, 1, std::nullopt, S, 0, 1},
        {1025, 1024, 512, A, 512, 1},           {1536, 1024, 512, A, 512, 2},
        {7, 3, std::nullopt, S, 0, 2},
    };
    for (const row& r : rows) {
        const frame_cut cut = cut_frames(r.n, r.nperseg, r.noverlap, r.kind);
        EXPECT_EQ(cut.overlap, r.overlap) << r.n << " " << r.nperseg;
        EXPECT_EQ(cut.frames, r.frames) << r.n << " " << r.nperseg;
        EXPECT_EQ(cut.step, cut.length - cut.overlap);
        // The last frame ends inside the signal, one more would not.
        EXPECT_LE(cut.start(cut.frames - 1) + cut.length, cut.samples);
        // start(cut.frames) is the frame after the last. In the first row it would begin at 89 *
        // 224 = 19936 and end at 20192, past the 20000 samples.
        EXPECT_GT(cut.start(cut.frames) + cut.length, cut.samples);
    }
    // An odd length shows that the centre is not rounded: 1023 / 2 = 511.5, where an integer
    // division would give 511. The step is 1023 - 100 = 923.
    const frame_cut cut = cut_frames(44100, 1023, 100, A);
    const std::vector<double> t = frame_times(cut, 44100.0);
    ASSERT_EQ(t.size(), cut.frames);
    EXPECT_EQ(t[0], 511.5 / 44100.0);
    EXPECT_EQ(t[3], (511.5 + 3 * 923.0) / 44100.0);
}

TEST(ShortTimeFrames, RefusalsNameTheLimit)
{
    struct row { long long n, nperseg; std::optional<long long> noverlap; const char* text; };
    // Lengths are signed, so a negative one can be named as it was given. An overlap equal to
    // nperseg is refused because the step would be 0 and the frames would never advance.
    const row rows[] = {
        {100, 0, std::nullopt, "nperseg = 0 must be at least 1"},
        {100, -4, std::nullopt, "nperseg = -4 must be at least 1"},
        {100, 101, std::nullopt, "nperseg = 101 exceeds the signal's 100 samples"},
        {0, 1, std::nullopt, "nperseg = 1 exceeds the signal's 0 samples"},
        {100, 16, 16, "noverlap = 16 must be less than nperseg = 16"},
        {100, 16, -1, "noverlap = -1 must be at least 0"},
    };
    for (const row& r : rows) {
        try {
            cut_frames(r.n, r.nperseg, r.noverlap, short_time_kind::spectrogram);
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining rows still run.
            ADD_FAILURE() << "accepted " << r.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), r.text);
        }
    }
    periodogram_settings s;
    // 2^8 = 256 points cannot hold a frame of 300, while 2^9 = 512 can, which is the 9 the message
    // has to name.
    s.exponent = 8;
    try {
        check_short_time(cut_frames(1000, 300, std::nullopt, short_time_kind::average), s);
        ADD_FAILURE() << "accepted 2^8 < 300";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("fewer than nperseg = 300: p must be at least 9"),
                  std::string::npos) << e.what();
    }
    // The length now fits, so the mode is what is left to refuse.
    s.exponent = 9;
    s.mode = "F2";
    EXPECT_THROW(check_short_time(cut_frames(1000, 300, std::nullopt, short_time_kind::average), s),
                 std::invalid_argument);
}

// Takes one periodogram per frame as the reference, checks the spectrogram's rows against it, then
// rebuilds the average from those checked rows and compares welch with that.
template <class R>
void frames_are_single_periodograms()
{
    // Declared before any ASSERT, since a failed one returns from this function with the thread
    // count still changed.
    thread_count_guard restore;
    const std::size_t n = 5000;
    // x is twice as long as the signal because the real case with stride 2 reads it up to index 2
    // * 4999 = 9998.
    const std::vector<R> x = noise<R>(2 * n, 3), y = noise<R>(n, 4);
    struct row { const char* mode; std::vector<double> values; int p; detrend_kind detrend;
                 scaling_kind scaling; bool complex; std::size_t stride; };
    const row rows[] = {
        {"F0", {}, 9, detrend_kind::constant, scaling_kind::density, false, 1},
        {"F16", {}, 10, detrend_kind::linear, scaling_kind::spectrum, false, 2},
        {"GX raw", {60.0}, 9, detrend_kind::none, scaling_kind::density, true, 1},
        {"F8", {}, 11, detrend_kind::constant, scaling_kind::spectrum, true, 2},
    };
    for (const row& r : rows) {
        periodogram_settings s;
        s.mode = r.mode, s.values = r.values, s.exponent = r.p, s.fs = 8000.0;
        // One-sided output is asked for real input only; a periodogram refuses it when imaginary
        // parts are present.
        s.detrend = r.detrend, s.scaling = r.scaling, s.onesided = !r.complex;
        // Interleaved parts (stride 2) or separate arrays.
        std::vector<R> parts(2 * n);
        for (std::size_t j = 0; j < n; ++j) parts[2 * j] = x[j], parts[2 * j + 1] = y[j];
        sample_view<R> v;
        v.stride = r.stride;
        v.x = r.stride == 2 ? parts.data() : x.data();
        v.y = !r.complex ? nullptr : r.stride == 2 ? parts.data() + 1 : y.data();
        // Replaces the pointer into parts set above: a real signal with stride 2 skips through x
        // itself.
        if (!r.complex && r.stride == 2) v.x = x.data(), v.stride = 2;  // every other sample
        // The step is 100 - 37 = 63, so 5000 samples give (5000 - 37) / 63 = 78 frames, rounded
        // down.
        const frame_cut cut = cut_frames(static_cast<long long>(n), 100, 37, short_time_kind::spectrogram);
        // With fewer blocks the runs on several threads would have little to share out, and their
        // equal bits would prove less.
        ASSERT_GT(frame_blocks(cut.frames), 2u);
        const std::size_t bins = periodogram_bins(s);
        std::vector<R> rows_of(cut.frames * bins), again(cut.frames * bins), single(bins);
        vesk4::set_thread_count(1);
        spectrogram(v, cut, s, rows_of.data());
        vesk4::set_thread_count(3);
        // The counter is atomic because several threads may add to it. It must end at the number
        // of frames, and passing it must leave the values as they were in the first call, which
        // had none.
        std::atomic<std::size_t> done{0};
        spectrogram(v, cut, s, again.data(), &done);
        EXPECT_EQ(done.load(), cut.frames);
        EXPECT_TRUE(same_bits(rows_of.data(), again.data(), rows_of.size())) << r.mode;
        std::vector<R> fx(cut.length), fy(cut.length);
        for (std::size_t i = 0; i < cut.frames; ++i) {
            for (std::size_t j = 0; j < cut.length; ++j) {
                // Gathers the frame into adjacent samples. The stride multiplies the whole index,
                // start included, because the start counts samples, not array elements.
                fx[j] = v.x[(cut.start(i) + j) * v.stride];
                if (v.y) fy[j] = v.y[(cut.start(i) + j) * v.stride];
            }
            periodogram(fx.data(), v.y ? fy.data() : nullptr, cut.length, s, single.data());
            ASSERT_TRUE(same_bits(single.data(), rows_of.data() + i * bins, bins)) << r.mode << " frame " << i;
        }
        // The average: blocks of frames summed in order, then the blocks.
        std::vector<R> mean(bins), expected(bins, R(0));
        for (std::size_t b = 0; b < frame_blocks(cut.frames); ++b) {
            // The sum starts as a copy of the block's first row, so the loop below adds from the
            // second frame on. The last block may be short, hence the min with cut.frames.
            std::vector<R> sum(rows_of.begin() + static_cast<std::ptrdiff_t>(b * frames_per_block * bins),
                               rows_of.begin() + static_cast<std::ptrdiff_t>((b * frames_per_block + 1) * bins));
            for (std::size_t i = b * frames_per_block + 1; i < std::min(cut.frames, (b + 1) * frames_per_block); ++i)
                for (std::size_t k = 0; k < bins; ++k) sum[k] = sum[k] + rows_of[i * bins + k];
            // The first block's sum is copied and later ones are added in block order. One running
            // sum over all frames would round differently and could miss the bits.
            for (std::size_t k = 0; k < bins; ++k) expected[k] = b == 0 ? sum[k] : expected[k] + sum[k];
        }
        // Divided once, after all blocks are summed; dividing each block's share first would round
        // more often.
        for (std::size_t k = 0; k < bins; ++k) expected[k] = expected[k] / static_cast<R>(cut.frames);
        for (int threads : {1, 4}) {
            vesk4::set_thread_count(threads);
            welch(v, cut, s, mean.data());
            EXPECT_TRUE(same_bits(mean.data(), expected.data(), bins)) << r.mode << ", " << threads << " threads";
        }
    }
}

TEST(ShortTimeSpectra, EveryFrameIsOnePeriodogramDouble) { frames_are_single_periodograms<double>(); }
TEST(ShortTimeSpectra, EveryFrameIsOnePeriodogramLongDouble) { frames_are_single_periodograms<long double>(); }

TEST(ShortTimeSpectra, AFrameFaultReachesTheCaller)
{
    // One-sided settings with imaginary parts: each frame's periodogram refuses.
    const std::vector<double> x = noise<double>(2000, 5);
    sample_view<double> v;
    // A non-null y is what makes the signal complex; its values do not matter here.
    v.x = x.data(), v.y = x.data();
    periodogram_settings s;
    s.exponent = 8;
    const frame_cut cut = cut_frames(2000, 256, std::nullopt, short_time_kind::spectrogram);
    std::vector<double> out(cut.frames * periodogram_bins(s));
    // An exception that escapes a thread's function ends the process, so one raised while blocks
    // run on worker threads has to be carried back to the calling thread.
    EXPECT_THROW(spectrogram(v, cut, s, out.data()), std::invalid_argument);
}

TEST(ShortTimeFrames, BlocksAfterAFaultOrACancellationDoNotRun)
{
    // On one thread the blocks run in order: none starts after the one that threw.
    vesk4::set_thread_count(1);
    // Atomic because the second half increments it from up to four threads.
    std::atomic<int> ran{0};
    EXPECT_THROW(for_each_frame_block(1000 * frames_per_block,
                                      [&](std::size_t block, std::size_t, std::size_t) {
                                          // Counted before the throw, so the failing block is
                                          // included: blocks 0, 1, 2 and 3 make 4.
                                          ++ran;
                                          if (block == 3) throw std::runtime_error("stop");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 4);
    // On four, at most the blocks already running finish.
    vesk4::set_thread_count(4);
    ran = 0;
    EXPECT_THROW(for_each_frame_block(1000 * frames_per_block,
                                      [&](std::size_t, std::size_t, std::size_t) {
                                          ++ran;
                                          throw std::runtime_error("stop");
                                      }),
                 std::runtime_error);
    // An upper bound, not an equality: every block throws, so a thread runs one at most, and a
    // thread that sees the fault early enough runs none.
    EXPECT_LE(ran.load(), 4);
    vesk4::set_thread_count(0);
}
