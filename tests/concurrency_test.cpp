// Distinct analyzers built at the same time on several threads of the caller:
// every result keeps each bit of the same construction made alone.  The test
// command also runs this test under ThreadSanitizer, which reports any data
// race between the constructions or among the library's own worker threads.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "support/workloads.hpp"

namespace {

using testref::workload;

TEST(Concurrency, SimultaneousConstructionsKeepTheirBits)
{
    const std::vector<workload> all = testref::workloads();
    std::vector<std::uint64_t> alone(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) alone[i] = testref::result_hash(all[i], 100 + i);

    // Four user threads; each construction is built by two of them (every
    // other row), at different moments of their runs, so that different
    // element types and modes overlap, and so do equal ones.
    const std::size_t user_threads = 4;
    auto builds = [&](std::size_t t, std::size_t i) { return i % 2 == t % 2; };
    std::vector<std::vector<std::uint64_t>> got(user_threads,
                                                std::vector<std::uint64_t>(all.size()));
    std::vector<std::exception_ptr> errors(user_threads);
    std::vector<std::thread> users;
    for (std::size_t t = 0; t < user_threads; ++t)
        users.emplace_back([&, t] {
            try {
                for (std::size_t k = 0; k < all.size(); ++k) {
                    const std::size_t i = (k + t * all.size() / user_threads) % all.size();
                    if (builds(t, i)) got[t][i] = testref::result_hash(all[i], 100 + i);
                }
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    for (std::thread& u : users) u.join();

    for (std::size_t t = 0; t < user_threads; ++t) {
        ASSERT_FALSE(errors[t]) << "user thread " << t << " threw";
        for (std::size_t i = 0; i < all.size(); ++i)
            if (builds(t, i)) {
                EXPECT_EQ(got[t][i], alone[i]) << testref::describe(all[i]) << ", user thread " << t;
            }
    }
}

}  // namespace
