// The parallel loops and the workers kept for the process: every chunk runs
// exactly once over the range it is given, for any thread count; exceptions
// come back to the caller; loops from many calling threads at once, loops
// inside loops and loops in a child process after fork all complete.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vesk/support/threads.hpp"

namespace {

using vesk4::detail::parallel_chunks;
using vesk4::detail::set_thread_count;

struct thread_count_for_test {
    explicit thread_count_for_test(int count) { set_thread_count(count); }
    ~thread_count_for_test() { set_thread_count(0); }
};

// How often each index of [0, count) was visited by one loop.
std::vector<int> visits(std::size_t count, std::size_t min_chunk)
{
    std::vector<std::atomic<int>> seen(count);
    parallel_chunks(count, min_chunk, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
    });
    std::vector<int> out;
    for (const auto& s : seen) out.push_back(s.load());
    return out;
}

TEST(ParallelChunks, EveryIndexOnceForEveryThreadCountAndChunkSize)
{
    for (int threads : {1, 2, 3, 4, 7, 16})
        for (std::size_t count : {0, 1, 5, 64, 1000, 4099})
            for (std::size_t min_chunk : {0, 1, 3, 100}) {
                const thread_count_for_test knob(threads);
                EXPECT_EQ(visits(count, min_chunk), std::vector<int>(count, 1))
                    << threads << " threads, count " << count << ", min_chunk " << min_chunk;
            }
}

// The chunk boundaries are those of the thread count and sizes alone.
TEST(ParallelChunks, ChunksAreContiguousAndFixed)
{
    const thread_count_for_test knob(4);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::size_t> end_of(10, 99);
        parallel_chunks(10, 2, [&](std::size_t begin, std::size_t end) { end_of[begin] = end; });
        EXPECT_EQ(end_of, (std::vector<std::size_t>{2, 99, 5, 99, 99, 7, 99, 10, 99, 99}));
    }
}

TEST(ParallelChunks, ExceptionOfTheFirstFailingChunkReachesTheCaller)
{
    const thread_count_for_test knob(4);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ran{0};
        try {
            parallel_chunks(4, 1, [&](std::size_t begin, std::size_t) {
                ran.fetch_add(1);
                if (begin >= 1) throw std::runtime_error("chunk " + std::to_string(begin));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "chunk 1");
        }
        EXPECT_EQ(ran.load(), 4) << "every chunk runs although some throw";
    }
}

TEST(ParallelChunks, LoopsFromManyCallingThreadsAtOnce)
{
    const thread_count_for_test knob(4);
    const std::size_t callers = 8, rounds = 200;
    std::vector<int> wrong(callers, 0);
    std::vector<std::thread> users;
    for (std::size_t t = 0; t < callers; ++t)
        users.emplace_back([&, t] {
            for (std::size_t r = 0; r < rounds; ++r) {
                const std::size_t count = 16 + (t * 37 + r * 11) % 500;
                if (visits(count, 1 + r % 5) != std::vector<int>(count, 1)) ++wrong[t];
            }
        });
    for (std::thread& u : users) u.join();
    EXPECT_EQ(wrong, std::vector<int>(callers, 0));
}

TEST(ParallelChunks, LoopsInsideLoops)
{
    const thread_count_for_test knob(4);
    std::vector<std::atomic<int>> seen(4 * 300);
    parallel_chunks(4, 1, [&](std::size_t outer, std::size_t) {
        parallel_chunks(300, 10, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) seen[outer * 300 + i].fetch_add(1);
        });
    });
    for (const auto& s : seen) ASSERT_EQ(s.load(), 1);
}

// The parent's workers do not exist in a child: the child's loops still run.
TEST(ParallelChunks, LoopsInAChildProcessAfterFork)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not start threads after a multi-threaded fork";
#endif
    const thread_count_for_test knob(4);
    ASSERT_EQ(visits(1000, 1), std::vector<int>(1000, 1));  // the workers are running
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(60);  // a loop that hangs ends the child with a signal
        bool good = true;
        for (int r = 0; r < 20; ++r) good = good && visits(1000 + r, 1) == std::vector<int>(1000 + r, 1);
        _exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(visits(1000, 1), std::vector<int>(1000, 1));
}

}  // namespace
