// Worker threads that the system will not start (pthread_create failing with
// EAGAIN, as under a thread or process limit): every construction still
// succeeds, with the bits of the same construction when threads can start.
// This executable replaces pthread_create with a version that refuses on
// demand and otherwise passes the call on.
#include <dlfcn.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/workloads.hpp"
#include "vesk/support/threads.hpp"

namespace {

enum class refusal { none, all, every_second };
void PrintTo(refusal r, std::ostream* out)
{
    *out << (r == refusal::all ? "every thread refused" : "every second thread refused");
}

std::atomic<refusal> refusing{refusal::none};
std::atomic<long> attempts{0};
std::atomic<long> refused{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) noexcept
{
    using create_fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const create_fn next =
        reinterpret_cast<create_fn>(dlsym(RTLD_NEXT, "pthread_create"));
    const long attempt = attempts.fetch_add(1);
    const refusal r = refusing.load();
    if (r == refusal::all || (r == refusal::every_second && attempt % 2 == 0)) {
        refused.fetch_add(1);
        return EAGAIN;
    }
    return next(thread, attr, start, arg);
}

namespace {

using testref::workload;

std::vector<std::uint64_t> hashes(const std::vector<workload>& all)
{
    std::vector<std::uint64_t> h;
    for (std::size_t i = 0; i < all.size(); ++i) h.push_back(testref::result_hash(all[i], 200 + i));
    return h;
}

// Under one kind of refusal the constructions first, while no worker has ever
// started in this process, then the same ones with threads allowed.  Four
// threads are asked for, so that workers are tried on any machine.  Returns
// the exit status of the case: 0 when it held.
int refused_then_free(refusal kind)
{
    vesk4::detail::set_thread_count(4);
    const std::vector<workload> all = testref::workloads();
    refusing = kind;
    std::vector<std::uint64_t> limited;
    try {
        limited = hashes(all);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a construction failed under refusal: %s\n", e.what());
        return 1;
    }
    refusing = refusal::none;
    const long refusals = refused.exchange(0);
    const std::vector<std::uint64_t> free = hashes(all);
    if (refusals == 0) {
        std::fprintf(stderr, "no worker was refused: the test did not test\n");
        return 1;
    }
    int status = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (limited[i] != free[i]) {
            std::fprintf(stderr, "other bits under refusal: %s\n", testref::describe(all[i]).c_str());
            status = 1;
        }
    return status;
}

// Each kind of refusal runs in a process of its own (this test program started
// again), so that a library that keeps its workers for the process cannot have
// any yet, whatever ran before in this one.
class ThreadFault : public ::testing::TestWithParam<refusal> {};

TEST_P(ThreadFault, ConstructionsSucceedWithTheSameBits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const refusal kind = GetParam();
    EXPECT_EXIT(std::exit(refused_then_free(kind)), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, ThreadFault,
                         ::testing::Values(refusal::all, refusal::every_second),
                         [](const ::testing::TestParamInfo<refusal>& info) {
                             return info.param == refusal::all ? "All" : "EverySecond";
                         });

}  // namespace
