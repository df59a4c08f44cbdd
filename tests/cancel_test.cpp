// Cancelling a construction: a watched flag raised by another thread stops
// each of the long loops (smoothing, segments, transform stages, derivative
// stencils) with vesk4::cancelled, and the analyzer frees what it
// made (the sanitizer build checks that nothing leaks).  A flag that stays
// down changes no bit; a watch belongs to the thread that made it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/constructions.hpp"
#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::make;
using testref::same_bits;

template <class T>
std::vector<T> signal(int n, int seed)
{
    std::vector<T> v(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        v[static_cast<std::size_t>(j)] =
            make<T>(0.01L * ((j * 37 + seed) % 101) - 0.5L, 0.25L * ((j + seed) % 3));
    return v;
}

// Constructions that run for a second or more, each spending nearly all of
// its time in the loop it is named after.
struct long_run {
    const char* loop;
    int n;
    int p;
    const char* mode;
    std::vector<double> values;
};

const long_run long_runs[] = {
    {"smoothing", 100, 20, "F0", {1.0, 1.5}},
    {"segments", 1 << 17, 4, "FX raw", {0.1, 200.0}},
    {"transform stages", 1 << 22, 22, "F0 raw", {0.0, 0.0}},
};

// The construction on a thread of its own under a watch of `flag`; the flag
// is raised once it has run for a little while.  Returns what the
// construction threw ("cancelled", another exception's text, or "" when it
// completed).
template <class T>
std::string run_and_cancel(const long_run& r)
{
    const std::vector<T> x = signal<T>(r.n, 1), y = signal<T>(r.n, 2);
    std::atomic<bool> flag{false};
    std::string outcome;
    std::thread worker([&] {
        const vesk4::cancel_watch watch(flag);
        try {
            testref::construct(x, y, r.n, r.p, r.mode, r.values);
        } catch (const vesk4::cancelled&) {
            outcome = "cancelled";
        } catch (const std::exception& e) {
            outcome = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flag = true;
    worker.join();
    return outcome;
}

TEST(Cancel, EachLongLoopStopsWithCancelled)
{
    for (const long_run& r : long_runs) {
        SCOPED_TRACE(r.loop);
        EXPECT_EQ(run_and_cancel<long double>(r), "cancelled");
    }
}

TEST(Cancel, EveryElementTypeStopsInTheSmoothing)
{
    const long_run& r = long_runs[0];
    EXPECT_EQ(run_and_cancel<double>(r), "cancelled");
    EXPECT_EQ(run_and_cancel<testref::cd>(r), "cancelled");
    EXPECT_EQ(run_and_cancel<testref::cld>(r), "cancelled");
}

// The public methods on a constructed analyzer stop as well, each in its own
// loop, and leave the object whole (its destructor frees it).
TEST(Cancel, ThePublicMethodsStop)
{
    const int n = 1 << 17;
    const std::vector<long double> x = signal<long double>(n, 1), y = signal<long double>(n, 2);
    vesk4::vesk<long double> plain(x.data(), y.data(), n, 17, "F0", 1.0, 1.5);
    // A direct call takes its sample count from nfft, here the segment length.
    vesk4::vesk<long double> segmented(x.data(), y.data(), n, 1, "FC raw", 0.1, 200.0);
    std::atomic<bool> flag{true};
    const vesk4::cancel_watch watch(flag);
    EXPECT_THROW(plain.f1(), vesk4::cancelled);
    EXPECT_THROW(plain.f2(), vesk4::cancelled);
    EXPECT_THROW(plain.f4(), vesk4::cancelled);
    EXPECT_THROW(plain.cooley(), vesk4::cancelled);
    EXPECT_THROW(plain.finish(1.0, 1.5, "F0"), vesk4::cancelled);
    ASSERT_EQ(segmented.nfft, 2048);
    EXPECT_THROW(segmented.fx(0.1, 150.0), vesk4::cancelled);
}

TEST(Cancel, ARaisedFlagStopsEvenAShortConstruction)
{
    const std::vector<double> x = signal<double>(64, 1), y = signal<double>(64, 2);
    std::atomic<bool> flag{true};
    const vesk4::cancel_watch watch(flag);
    EXPECT_THROW(vesk4::vesk<double>(x.data(), y.data(), 64, 6, "F0 raw", 0.0, 0.0),
                 vesk4::cancelled);
    EXPECT_STREQ(vesk4::cancelled().what(), "vesk4: construction cancelled");
}

TEST(Cancel, WatchesNestAndBelongToTheirThread)
{
    const std::vector<double> x = signal<double>(64, 1), y = signal<double>(64, 2);
    auto construct = [&] { vesk4::vesk<double>(x.data(), y.data(), 64, 6, "F0 raw", 0.0, 0.0); };
    std::atomic<bool> down{false}, raised{true};
    const vesk4::cancel_watch outer(down);
    {
        const vesk4::cancel_watch inner(raised);
        EXPECT_THROW(construct(), vesk4::cancelled);
        // Another thread watches nothing of this one's.
        std::thread other([&] { EXPECT_NO_THROW(construct()); });
        other.join();
    }
    EXPECT_NO_THROW(construct());  // the outer watch again, its flag down
}

// With the flag down every result is the one of a construction without a
// watch, bit for bit, in every family of modes.
template <class T>
struct CancelResults : ::testing::Test {};
TYPED_TEST_SUITE(CancelResults, testref::element_types);

TYPED_TEST(CancelResults, AFlagThatStaysDownChangesNothing)
{
    using T = TypeParam;
    const struct {
        int n, p;
        const char* mode;
        std::vector<double> values;
    } rows[] = {
        {3000, 12, "F0", {1.0, 2.0}},      {3000, 12, "F0 raw", {0, 0}},
        {5000, 12, "F16", {1.0, 2.0}},     {3000, 12, "GX raw", {400.0, 0, 0}},
        {3000, 12, "F4", {1.0, 2.0}},      {1 << 17, 17, "F1 raw", {0, 0}},
        {4000, 3, "FX", {0.1, 30.0, 1.0, 2.0}}, {4000, 2, "FE raw", {0.2, 40.0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const std::vector<T> x = signal<T>(row.n, 3), y = signal<T>(row.n, 4);
        const auto plain = testref::construct(x, y, row.n, row.p, row.mode, row.values);
        std::atomic<bool> flag{false};
        const vesk4::cancel_watch watch(flag);
        const auto watched = testref::construct(x, y, row.n, row.p, row.mode, row.values);
        ASSERT_EQ(plain->nfft, watched->nfft);
        EXPECT_TRUE(same_bits(plain->rms, watched->rms));
        const std::size_t work = testref::work_length(row.n, row.p, row.mode);
        bool same = true;
        for (std::size_t k = 0; k < work; ++k)
            same = same && same_bits(plain->re[k], watched->re[k]) &&
                   same_bits(plain->im[k], watched->im[k]);
        for (std::size_t k = 0; k < static_cast<std::size_t>(plain->nfft); ++k)
            same = same && same_bits(plain->out_re[k], watched->out_re[k]) &&
                   same_bits(plain->out_im[k], watched->out_im[k]);
        EXPECT_TRUE(same);
    }
}

}  // namespace
