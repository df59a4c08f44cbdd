// frontend::frame_mean resumed from a saved state (block_total, blocks) in
// any cut of the frames gives the bits of one mean fed every frame, as the
// chunked averages of vesk4.dask carry it from task to task.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "frontend/short_time/frame_mean.hpp"

using vesk4::frontend::frame_mean;
using vesk4::frontend::frames_per_block;

namespace {

template <class T>
std::vector<T> random_frames(std::size_t frames, std::size_t bins, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> power(1.0);
    std::vector<T> out(frames * bins);
    for (auto& v : out) v = static_cast<T>(power(rng) * 1e3);
    return out;
}

// The mean when the frames are fed through states resumed at the cuts (each
// cut at a block's start; the open block's frames fed again after it).
template <class T>
std::vector<T> mean_through_cuts(const std::vector<T>& frames, std::size_t bins,
                                 const std::vector<std::size_t>& cuts)
{
    std::vector<T> total(bins);
    std::size_t blocks = 0, begin = 0;
    for (std::size_t cut : cuts) {
        frame_mean<T> mean = blocks ? frame_mean<T>(total, blocks) : frame_mean<T>(bins);
        for (std::size_t i = begin; i < cut; ++i) mean.add(frames.data() + i * bins);
        EXPECT_EQ(mean.frames(), cut);
        total = mean.block_total();
        blocks = mean.blocks();
        begin = blocks * frames_per_block;  // the open block is fed again
    }
    frame_mean<T> mean = blocks ? frame_mean<T>(total, blocks) : frame_mean<T>(bins);
    for (std::size_t i = begin; i < frames.size() / bins; ++i) mean.add(frames.data() + i * bins);
    std::vector<T> out(bins);
    mean.mean(out.data());
    return out;
}

template <class T>
void expect_same_bits(const std::vector<T>& a, const std::vector<T>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(std::memcmp(&a[k], &b[k], sizeof(T)), 0) << "bin " << k;
}

}  // namespace

TEST(FrameMean, ResumedInAnyCutGivesTheWholeMeansBits)
{
    const std::size_t bins = 5, frames = 7 * frames_per_block + 9;
    const auto values = random_frames<double>(frames, bins, 30);
    frame_mean<double> whole(bins);
    for (std::size_t i = 0; i < frames; ++i) whole.add(values.data() + i * bins);
    std::vector<double> expected(bins);
    whole.mean(expected.data());
    const std::vector<std::vector<std::size_t>> cuts = {
        {}, {1}, {31, 32, 33}, {64, 65, 200}, {frames - 1}, {5, 70, 71, 150, frames}};
    for (const auto& c : cuts) expect_same_bits(mean_through_cuts(values, bins, c), expected);
}

TEST(FrameMean, ResumedComplexMeanAndBlockSumsAgree)
{
    using C = std::complex<double>;
    const std::size_t bins = 3, frames = 3 * frames_per_block;
    const auto values = random_frames<C>(frames, bins, 31);
    frame_mean<C> whole(bins), by_blocks(bins);
    for (std::size_t i = 0; i < frames; ++i) whole.add(values.data() + i * bins);
    for (std::size_t b = 0; b < 3; ++b) {
        frame_mean<C> block(bins);
        for (std::size_t i = 0; i < frames_per_block; ++i)
            block.add(values.data() + (b * frames_per_block + i) * bins);
        EXPECT_EQ(block.blocks(), 1u);
        by_blocks.add_block(block.block_total().data(), frames_per_block);
    }
    std::vector<C> a(bins), b(bins);
    whole.mean(a.data());
    by_blocks.mean(b.data());
    for (std::size_t k = 0; k < bins; ++k) EXPECT_EQ(std::memcmp(&a[k], &b[k], sizeof(C)), 0);
}
