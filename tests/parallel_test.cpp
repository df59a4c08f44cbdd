// The library's threads as its users reach them: every task runs exactly
// once for any thread count, tasks may construct analyzers, the count set is
// the count read, and the default is the processors the process may use.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <cstring>
#include <vector>

#include "vesk/parallel.hpp"
#include "vesk/vesk.hpp"

namespace {

struct tally {
    std::vector<std::atomic<int>> runs;
    explicit tally(std::size_t n) : runs(n) {}
};

}  // namespace

TEST(Parallel, EveryTaskRunsOnceForAnyThreadCount)
{
    for (int threads : {1, 2, 3, 4, 7}) {
        vesk4::set_thread_count(threads);
        EXPECT_EQ(vesk4::thread_count(), threads);
        for (std::size_t count : {0u, 1u, 2u, 5u, 1000u}) {
            tally t(count);
            vesk4::run_parallel(
                count,
                [](void* context, std::size_t i) { static_cast<tally*>(context)->runs[i]++; }, &t);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(t.runs[i].load(), 1) << threads << " threads, task " << i << " of " << count;
        }
    }
    vesk4::set_thread_count(0);
    EXPECT_GE(vesk4::thread_count(), 1);
}

// Workers kept from a loop with more threads do not join a loop that may use fewer.
TEST(Parallel, NoMoreThreadsRunTasksThanTheCount)
{
    struct seen {
        std::mutex lock;
        std::set<std::thread::id> threads;
    };
    vesk4::set_thread_count(4);
    seen warm;
    auto record = [](void* context, std::size_t) {
        seen& s = *static_cast<seen*>(context);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> hold(s.lock);
        s.threads.insert(std::this_thread::get_id());
    };
    vesk4::run_parallel(64, record, &warm);
    for (int threads : {1, 2, 3}) {
        vesk4::set_thread_count(threads);
        seen s;
        vesk4::run_parallel(64, record, &s);
        EXPECT_LE(s.threads.size(), static_cast<std::size_t>(threads)) << threads << " threads";
        if (threads == 1) { EXPECT_EQ(s.threads.count(std::this_thread::get_id()), 1u); }
    }
    vesk4::set_thread_count(0);
}

// Also run under "taskset -c 0" (tests/CMakeLists.txt), where it must be 1.
TEST(Parallel, DefaultIsTheProcessorsOfTheAffinityMaskAtMostFour)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    vesk4::set_thread_count(0);
    EXPECT_EQ(vesk4::thread_count(), std::min(CPU_COUNT(&allowed), 4));
}

TEST(Parallel, TasksConstructAnalyzersWithTheBitsOfOneCall)
{
    std::vector<double> x(3000), y(3000, 0.0);
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = static_cast<double>((j * 7919) % 1000) / 999.0;
    const vesk4::vesk<double> alone(x.data(), y.data(), 3000, 14, "F0", 1.0, 2.0);
    struct work {
        std::vector<double>* x;
        std::vector<double>* y;
        std::vector<std::vector<double>> out;
    } w{&x, &y, std::vector<std::vector<double>>(8)};
    vesk4::set_thread_count(4);
    vesk4::run_parallel(
        8,
        [](void* context, std::size_t i) {
            work& w = *static_cast<work*>(context);
            vesk4::vesk<double> a(w.x->data(), w.y->data(), 3000, 14, "F0", 1.0, 2.0);
            w.out[i].assign(a.out_re, a.out_re + a.nfft);
        },
        &w);
    vesk4::set_thread_count(0);
    for (const std::vector<double>& out : w.out)
        ASSERT_EQ(0, std::memcmp(out.data(), alone.out_re, out.size() * sizeof(double)));
}
