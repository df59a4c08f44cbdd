// The reusable transform plan: a run on a zero-padded buffer that is told how
// many leading entries hold data gives the same bits as a run that is told
// nothing, for every element type, with one thread and with four; a long run
// gives the same bits with 1, 3 and 4 threads; one plan serves many runs;
// cooley() is a run of a plan; and the permutation may come as a copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/permutations.hpp"
#include "vesk/transform/plan.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;

template <class T>
class TransformPlan : public ::testing::Test {};

TYPED_TEST_SUITE(TransformPlan, testref::element_types);

template <class T>
std::vector<T> padded(std::size_t n, std::size_t filled, std::uint64_t seed)
{
    std::vector<T> v(n, testref::make<T>(0.0L, 0.0L));
    std::uint64_t s = seed;
    for (std::size_t i = 0; i < filled; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const long double a = static_cast<long double>(static_cast<std::int64_t>(s >> 20)) * 0x1p-43L;
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const long double b = static_cast<long double>(static_cast<std::int64_t>(s >> 20)) * 0x1p-43L;
        v[i] = testref::make<T>(a, b);
    }
    return v;
}

template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!testref::same_bits(a[i], b[i])) return false;
    return true;
}

TYPED_TEST(TransformPlan, ZeroPaddedRunsKeepTheBitsOfFullRuns)
{
    using T = TypeParam;
    for (int threads : {1, 4}) {
        vesk4::detail::set_thread_count(threads);
        for (std::size_t n : {1u, 2u, 4u, 8u, 64u, 4096u, 65536u}) {
            const vesk4::detail::transform_plan<T> plan(n);
            for (std::size_t filled : {std::size_t(0), std::size_t(1), std::size_t(3), n / 3, n / 2 + 1}) {
                if (filled > n) continue;
                // the longest length (the threaded path) with one filling only
                if (n == 65536 && filled != n / 3) continue;
                std::vector<T> re = padded<T>(n, filled, 1 + filled), im = padded<T>(n, filled, 2 + filled);
                std::vector<T> full_re = re, full_im = im;
                plan.run(re.data(), im.data(), filled);
                plan.run(full_re.data(), full_im.data(), n);
                EXPECT_TRUE(same(re, full_re) && same(im, full_im))
                    << "n = " << n << ", filled = " << filled << ", " << threads << " thread(s)";
            }
        }
    }
    vesk4::detail::set_thread_count(0);
}

// Long enough for the worker threads; the complex elements share the code
// and would only make the case slow.
template <class T>
void check_thread_counts()
{
    const std::size_t n = std::size_t(1) << 18;
    const vesk4::detail::transform_plan<T> plan(n);
    // a third filled: dense blocks, sparse ones and empty ones; then a single
    // sample, which leaves the upper half empty up to the last stage
    for (std::size_t filled : {n / 3, std::size_t(1)}) {
        const std::vector<T> x = padded<T>(n, filled, 11), y = padded<T>(n, filled, 12);
        std::vector<T> one_re = x, one_im = y;
        vesk4::detail::set_thread_count(1);
        plan.run(one_re.data(), one_im.data(), filled);
        for (int threads : {3, 4}) {
            std::vector<T> re = x, im = y;
            vesk4::detail::set_thread_count(threads);
            plan.run(re.data(), im.data(), filled);
            EXPECT_TRUE(same(re, one_re) && same(im, one_im))
                << "filled = " << filled << ", " << threads << " threads";
        }
    }
    vesk4::detail::set_thread_count(0);
}

TEST(TransformPlanThreads, DoubleGivesTheSameBitsForAnyThreadCount) { check_thread_counts<double>(); }

TEST(TransformPlanThreads, LongDoubleGivesTheSameBitsForAnyThreadCount)
{
    check_thread_counts<long double>();
}

TYPED_TEST(TransformPlan, CooleyIsARunOfAPlan)
{
    using T = TypeParam;
    const int n = 1024;
    const std::vector<T> x = padded<T>(n, n, 5), y = padded<T>(n, n, 6);
    vesk4::vesk<T> a(x.data(), y.data(), n, 10, "", 0.0, 0.0);  // staged only, rotated
    std::copy(x.begin(), x.end(), a.re);
    std::copy(y.begin(), y.end(), a.im);
    a.cooley();
    std::vector<T> re = x, im = y;
    const vesk4::detail::transform_plan<T> plan(n);
    plan.run(re.data(), im.data(), n);
    // and the same plan again on the same input
    std::vector<T> re2 = x, im2 = y;
    plan.run(re2.data(), im2.data(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(testref::same_bits(a.re[i], re[i]) && testref::same_bits(a.im[i], im[i])) << i;
        EXPECT_TRUE(testref::same_bits(re2[i], re[i]) && testref::same_bits(im2[i], im[i])) << i;
    }
}

// The permutation as a copy from the caller's samples (with zeros after
// them) equals the permutation in place of a zero-padded copy, and a run on
// its result equals a whole run: short lengths, the tiled ones and the
// threaded one.
TYPED_TEST(TransformPlan, PermutingCopyIsThePermutationInPlace)
{
    using T = TypeParam;
    for (int threads : {1, 4}) {
        vesk4::detail::set_thread_count(threads);
        for (std::size_t n : {1u, 2u, 8u, 128u, 256u, 4096u, 1u << 18}) {
            for (std::size_t count : {n, n / 2 + 1, std::size_t(1), std::size_t(0)}) {
                if (count > n || (n == (1u << 18) && count != n)) continue;
                const std::vector<T> x = padded<T>(n, count, 21), y = padded<T>(n, count, 22);
                std::vector<T> re(n, testref::make<T>(1.0L, 2.0L)), im = re;  // overwritten
                vesk4::detail::bit_reverse_copy(re.data(), im.data(), x.data(), y.data(), count, n);
                std::vector<T> in_place_re = x, in_place_im = y;
                vesk4::detail::bit_reverse(in_place_re.data(), in_place_im.data(), n, count);
                EXPECT_TRUE(same(re, in_place_re) && same(im, in_place_im))
                    << "n = " << n << ", count = " << count << ", " << threads << " thread(s)";
                if (n > 4096) continue;
                const vesk4::detail::transform_plan<T> plan(n);
                plan.run_permuted(re.data(), im.data(), count);
                std::vector<T> whole_re = x, whole_im = y;
                plan.run(whole_re.data(), whole_im.data(), n);
                EXPECT_TRUE(same(re, whole_re) && same(im, whole_im)) << "n = " << n << ", count = " << count;
            }
        }
    }
    vesk4::detail::set_thread_count(0);
}

}  // namespace
