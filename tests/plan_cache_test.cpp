// The process's kept plans: a length met again takes the same plan; plans are
// kept per element type, length and forms; the bound on plans and bytes drops
// the least recently used first, and a plan above it is used without being
// kept; many threads asking at once (for few lengths, with plans dropped all
// the time) get plans whose runs keep every bit of a fresh plan's; a refused
// length leaves nothing behind; a child process after fork finds a working
// cache even while other threads of the parent were using it.  The test
// command also runs this test under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vesk/transform/plan_cache.hpp"
#include "vesk/support/fast_forms.hpp"

namespace {

using vesk4::detail::plan_cache_bound;
using vesk4::detail::plan_cache_holds;
using vesk4::detail::set_plan_cache_bound;
using vesk4::detail::shared_plan;
using vesk4::detail::transform_plan;

// Leaves the default bound and an empty cache behind.
struct PlanCache : ::testing::Test {
    void SetUp() override { vesk4::detail::clear_plan_cache(); }
    void TearDown() override
    {
        set_plan_cache_bound(vesk4::detail::default_plan_cache_bound());
        vesk4::detail::clear_plan_cache();
        vesk4::detail::set_fast_forms(true);
    }
};

std::vector<double> block(std::size_t n, std::uint64_t seed)
{
    std::vector<double> v(n);
    for (double& e : v) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        e = static_cast<double>(static_cast<std::int64_t>(seed >> 11)) * 0x1p-52;
    }
    return v;
}

// The bits of one run of `plan` on a fixed block.
std::vector<double> run_bits(const transform_plan<double>& plan)
{
    std::vector<double> re = block(plan.size(), 1), im = block(plan.size(), 2);
    plan.run(re.data(), im.data(), plan.size());
    re.insert(re.end(), im.begin(), im.end());
    return re;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return false;
    return true;
}

TEST_F(PlanCache, KeepsOnePlanPerElementTypeLengthAndForms)
{
    const auto first = shared_plan<double>(1024);
    EXPECT_EQ(shared_plan<double>(1024).get(), first.get());
    EXPECT_NE(static_cast<const void*>(shared_plan<long double>(1024).get()),
              static_cast<const void*>(first.get()));
    EXPECT_NE(shared_plan<double>(2048).get(), first.get());
    // A build or processor without fast forms makes the same plan either way.
    const bool forms_differ = vesk4::detail::lane_forms() || vesk4::detail::x87_forms();
    vesk4::detail::set_fast_forms(false);
    const auto plain = shared_plan<double>(1024);
    if (forms_differ) {
        EXPECT_NE(plain.get(), first.get());
    } else {
        EXPECT_EQ(plain.get(), first.get());
    }
    EXPECT_EQ(shared_plan<double>(1024).get(), plain.get());
    vesk4::detail::set_fast_forms(true);
    EXPECT_EQ(shared_plan<double>(1024).get(), first.get());
    EXPECT_EQ(plan_cache_holds().plans, forms_differ ? 4u : 3u);
    EXPECT_TRUE(same_bits(run_bits(*first), run_bits(transform_plan<double>(1024))));
    EXPECT_TRUE(same_bits(run_bits(*plain), run_bits(*first)));
}

// The handles stay alive, so that a plan made anew cannot take the address
// of one dropped.
TEST_F(PlanCache, DropsTheLeastRecentlyUsedPlanFirst)
{
    set_plan_cache_bound({2, std::size_t(1) << 30});
    const auto a = shared_plan<double>(64);
    const auto b = shared_plan<double>(128);
    EXPECT_EQ(shared_plan<double>(64).get(), a.get());  // 64 used more recently than 128
    const auto c = shared_plan<double>(256);              // drops 128
    EXPECT_EQ(plan_cache_holds().plans, 2u);
    EXPECT_EQ(shared_plan<double>(64).get(), a.get());
    EXPECT_EQ(shared_plan<double>(256).get(), c.get());
    const auto b_again = shared_plan<double>(128);  // made anew, drops 64
    EXPECT_NE(b_again.get(), b.get());
    EXPECT_EQ(plan_cache_holds().plans, 2u);
    EXPECT_EQ(shared_plan<double>(128).get(), b_again.get());
    EXPECT_EQ(shared_plan<double>(256).get(), c.get());
    EXPECT_NE(shared_plan<double>(64).get(), a.get());
}

TEST_F(PlanCache, BoundsTheBytesAndUsesLargerPlansWithoutKeepingThem)
{
    const auto kept_bytes = [](std::size_t n) {
        return sizeof(transform_plan<double>) + transform_plan<double>::bytes(n);
    };
    const std::size_t large = kept_bytes(65536), small = kept_bytes(256);
    shared_plan<double>(65536);
    shared_plan<double>(256);
    if (vesk4::detail::lane_forms()) {
        EXPECT_GT(large, 24u * 65536);  // the split tables: about 3 N doubles
    }
    EXPECT_EQ(plan_cache_holds().bytes, small + large);

    set_plan_cache_bound({16, large - 1});  // drops the large plan (used first) and keeps the other
    EXPECT_EQ(plan_cache_holds().plans, 1u);
    EXPECT_EQ(plan_cache_holds().bytes, small);
    const auto made = shared_plan<double>(65536);
    EXPECT_EQ(plan_cache_holds().plans, 1u);
    EXPECT_NE(shared_plan<double>(65536).get(), made.get());  // not kept: made again
    EXPECT_TRUE(same_bits(run_bits(*made), run_bits(transform_plan<double>(65536))));

    set_plan_cache_bound({0, std::size_t(1) << 30});  // keeps nothing
    EXPECT_EQ(plan_cache_holds().plans, 0u);
    EXPECT_EQ(plan_cache_holds().bytes, 0u);
    const auto once = shared_plan<double>(256);
    EXPECT_NE(shared_plan<double>(256).get(), once.get());
}

TEST_F(PlanCache, RefusedLengthsLeaveNothingBehind)
{
    for (int attempt = 0; attempt < 2; ++attempt) {  // a slot left waiting would hang here
        EXPECT_THROW(shared_plan<double>(0), std::invalid_argument);
        EXPECT_THROW(shared_plan<double>(48), std::invalid_argument);
    }
    EXPECT_EQ(plan_cache_holds().plans, 0u);
}

// Eight threads ask for four lengths of two element types in turn while the
// cache keeps only three plans, so that plans are made, shared, waited for
// and dropped all the time; every run keeps the bits of a fresh plan.
TEST_F(PlanCache, ThreadsAskingAtOnceGetPlansWithTheBitsOfFreshOnes)
{
    const std::size_t lengths[] = {16, 256, 1024, 4096};
    std::vector<std::vector<double>> expected;
    for (std::size_t n : lengths) expected.push_back(run_bits(transform_plan<double>(n)));

    set_plan_cache_bound({3, std::size_t(1) << 30});
    std::atomic<int> wrong{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 8; ++t)
        users.emplace_back([&, t] {
            for (int k = 0; k < 40; ++k) {
                const std::size_t i = static_cast<std::size_t>(t + k) % 4;
                if (!same_bits(run_bits(*shared_plan<double>(lengths[i])), expected[i])) ++wrong;
                shared_plan<long double>(lengths[(i + 1) % 4]);
            }
        });
    for (std::thread& u : users) u.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(plan_cache_holds().plans, 3u);
}

TEST_F(PlanCache, AChildAfterForkFindsAWorkingCache)
{
#if defined(__SANITIZE_ADDRESS__)
    // This compiler's AddressSanitizer does not hold its allocator across
    // fork(), so a child forked while the other threads allocate may wait for
    // ever on the sanitizer's own lock (seen in 2 of 3 full runs); the release,
    // plain and thread-sanitizer builds run this test.
    GTEST_SKIP() << "fork() while threads allocate is not safe under this AddressSanitizer";
#endif
    set_plan_cache_bound({2, std::size_t(1) << 30});
    const std::vector<double> expected = run_bits(transform_plan<double>(2048));
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int t = 0; t < 3; ++t)
        users.emplace_back([&, t] {
            for (std::size_t k = 0; !stop.load(); ++k) shared_plan<double>(std::size_t(64) << ((k + t) % 6));
        });
    for (int child = 0; child < 8; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(20);  // a cache left locked or waiting would hang here
            bool ok = true;
            for (std::size_t n = 64; n <= 4096; n *= 2) ok = ok && shared_plan<double>(n)->size() == n;
            ok = ok && same_bits(run_bits(*shared_plan<double>(2048)), expected);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child;
    }
    stop = true;
    for (std::thread& u : users) u.join();
}

}  // namespace
