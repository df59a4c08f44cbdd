// The front ends' kept reading of the available memory: calls of small
// analyses share one reading, while a large request and a refusal each read
// afresh; the processor count is probed once and is at least 1.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/budget/probes.hpp"

namespace {

using namespace vesk4::frontend;

std::atomic<int> readings{0};
std::atomic<std::uint64_t> reported{std::uint64_t(1) << 30};

std::uint64_t counted_reading()
{
    ++readings;
    return reported.load();
}

struct Probes : ::testing::Test {
    void SetUp() override
    {
        readings = 0;
        reported = std::uint64_t(1) << 30;
        set_memory_reading(&counted_reading);
    }
    void TearDown() override { set_memory_reading(nullptr); }
};

TEST_F(Probes, SmallAnalysesShareOneReading)
{
    EXPECT_EQ(available_memory_for(4096), std::uint64_t(1) << 30);
    reported = 1;  // kept: the next small calls do not see it
    for (int k = 0; k < 100; ++k) EXPECT_EQ(available_memory_for(1e6), std::uint64_t(1) << 30);
    EXPECT_EQ(readings.load(), 1);
}

TEST_F(Probes, LargeRequestsAndRefusalsReadAfresh)
{
    available_memory_for(0);
    // At fresh_request_bytes and above, every call reads.
    for (int k = 0; k < 3; ++k) available_memory_for(fresh_request_bytes);
    EXPECT_EQ(readings.load(), 4);
    // A small request above the kept figure would be refused on it: read
    // afresh first, and the fresh figure is the one returned and kept.
    reported = 1000;
    EXPECT_EQ(available_memory_for(fresh_request_bytes), 1000u);
    reported = 5000;
    EXPECT_EQ(available_memory_for(2000), 5000u);
    EXPECT_EQ(available_memory_for(10), 5000u);
    EXPECT_EQ(readings.load(), 6);
    EXPECT_EQ(memory_refusal(3000.0, 3000.0, current_bound(3000)), "");
}

TEST_F(Probes, AnUnknownFigureIsKeptLikeAnyOther)
{
    // 0 (unknown) refuses nothing, so small calls need no fresh reading for it.
    reported = 0;
    available_memory_for(0);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(available_memory_for(1e6), 0u);
    EXPECT_EQ(readings.load(), 1);
}

TEST(ProbesOfTheSystem, RealReadingsAndProcessorCount)
{
    EXPECT_GT(available_memory_for(fresh_request_bytes), 0u);
    EXPECT_GE(processor_count(), 1u);
    EXPECT_EQ(processor_count(), processor_count());
}

}  // namespace
