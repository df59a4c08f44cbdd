// vesk4::dft of any length: accuracy against a slow long double DFT (at most
// 4x the error of the power-of-two transform of the next length), exactly the
// library's transform at powers of two, the same bits under every form and
// thread count (recorded hashes), real and in-place calls, refused lengths.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/guard.hpp"
#include "support/slow_dft.hpp"
#include "vesk/dft.hpp"
#include "vesk/dft/core.hpp"
#include "vesk/vesk.hpp"

namespace {

using namespace testref;

template <class R>
struct signal {
    std::vector<R> re, im;
    explicit signal(std::size_t n, std::uint64_t seed) : re(n), im(n)
    {
        splitmix g{seed};
        for (std::size_t j = 0; j < n; ++j) {
            re[j] = static_cast<R>(g.unit());
            im[j] = static_cast<R>(g.unit());
        }
    }
};

template <class R>
bin_errors dft_errors(std::size_t n)
{
    const signal<R> x(n, 1000 + n);
    std::vector<R> yr(n), yi(n);
    vesk4::dft<R>(n, x.re.data(), x.im.data(), yr.data(), yi.data());
    const slow_dft ref(n);
    return errors_at(ref, bins_to_check(n), x.re.data(), x.im.data(), yr.data(), yi.data());
}

std::size_t next_power_of_two(std::size_t n)
{
    std::size_t m = 1;
    while (m < n) m *= 2;
    return m;
}

// The error a transform of n may have: at most 4x that of the power-of-two
// transform of the next length (or 4x epsilon log2 of that length where that
// one is exact), and, the other lengths' own bound, an RMS within
// epsilon log2 n and a largest error within 4 epsilon log2 n (measured in
// double: below a fifth of that; docs/dft.md), beside the reference's own error.
template <class R>
void check_accuracy(const std::vector<std::size_t>& lengths)
{
    std::map<std::size_t, bin_errors> of_power;
    const long double eps = std::is_same<R, double>::value ? DBL_EPSILON : LDBL_EPSILON;
    for (const std::size_t n : lengths) {
        const std::size_t m = next_power_of_two(n);
        if (!of_power.count(m)) of_power[m] = dft_errors<R>(m);
        const long double floor = eps * (1 + std::log2(static_cast<long double>(m)));
        const bin_errors e = dft_errors<R>(n), p = of_power[m];
        EXPECT_LE(e.rms, 4 * std::max(p.rms, floor)) << "n = " << n << " against " << m;
        EXPECT_LE(e.max, 4 * std::max(p.max, floor)) << "n = " << n << " against " << m;
        if (n == m) continue;
        // The reference's own long double sums add up to LDBL_EPSILON sqrt(n).
        const long double own = floor + LDBL_EPSILON * std::sqrt(static_cast<long double>(n));
        EXPECT_LE(e.rms, own) << "n = " << n;
        EXPECT_LE(e.max, 4 * own) << "n = " << n;
    }
}

// 1 ... 64, primes, prime powers (3^7, 5^5, 7^4), products of small primes;
// 2^20 +- 1 (a long transform of each route) in double, where they are fast.
std::vector<std::size_t> accuracy_lengths(bool long_ones)
{
    std::vector<std::size_t> v;
    for (std::size_t n = 1; n <= 64; ++n) v.push_back(n);
    for (std::size_t n : {97, 257, 1009, 10007, 2187, 3125, 2401, 1000, 1001, 44100, 3 * 1024})
        v.push_back(n);
    if (long_ones)
        for (std::size_t n : {(1 << 20) - 1, (1 << 20) + 1}) v.push_back(n);
    return v;
}

TEST(Dft, AccuracyDouble) { check_accuracy<double>(accuracy_lengths(true)); }
TEST(Dft, AccuracyLongDouble) { check_accuracy<long double>(accuracy_lengths(false)); }

// At n = 2^p the transform is the library's: the re/im of an "F0 raw"
// construction of the same n samples.
template <class R>
void check_powers_of_two(int largest)
{
    for (int p = 0; p <= largest; ++p) {
        const std::size_t n = std::size_t(1) << p;
        const signal<R> x(n, 7 + p);
        std::vector<R> yr(n), yi(n);
        vesk4::dft<R>(n, x.re.data(), x.im.data(), yr.data(), yi.data());
        const vesk4::vesk<R> a(x.re.data(), x.im.data(), static_cast<int>(n), p, "F0 raw", 0, 0);
        std::size_t differ = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (!same_bits(yr[k], a.re[k]) || !same_bits(yi[k], a.im[k])) ++differ;
        EXPECT_EQ(differ, 0u) << "n = 2^" << p;
    }
}

TEST(Dft, PowersOfTwoAreTheLibrarysTransformDouble) { check_powers_of_two<double>(20); }
TEST(Dft, PowersOfTwoAreTheLibrarysTransformLongDouble) { check_powers_of_two<long double>(20); }

// Real input is input with +0 imaginary parts; in place is out of place.
template <class R>
void check_real_and_in_place(std::size_t n)
{
    const signal<R> x(n, 99);
    const std::vector<R> zeros(n, R(0));
    std::vector<R> ar(n), ai(n), br(n), bi(n);
    vesk4::dft_plan<R> plan(n);
    plan.forward(x.re.data(), zeros.data(), ar.data(), ai.data());
    plan.forward(x.re.data(), nullptr, br.data(), bi.data());
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_TRUE(same_bits(ar[k], br[k]) && same_bits(ai[k], bi[k])) << "real, n = " << n;
    plan.forward(x.re.data(), x.im.data(), ar.data(), ai.data());
    br = x.re;
    bi = x.im;
    plan.forward(br.data(), bi.data(), br.data(), bi.data());
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_TRUE(same_bits(ar[k], br[k]) && same_bits(ai[k], bi[k])) << "in place, n = " << n;
}

TEST(Dft, RealInputAndInPlace)
{
    for (std::size_t n : {1, 2, 12, 64, 1000, 10007}) {
        check_real_and_in_place<double>(n);
        check_real_and_in_place<long double>(n);
    }
}

// One const plan run by four threads at once (each length's first plan made by
// all of them together): every run gives the single run's bits.
TEST(Dft, SharedPlanOnManyThreads)
{
    vesk4::detail::clear_dft_cores();
    for (std::size_t n : {12, 1000, 10007, 4096}) {
        const signal<double> x(n, 3);
        std::vector<double> wr(n), wi(n);
        std::vector<std::vector<double>> yr(4, std::vector<double>(n)), yi(yr);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                const vesk4::dft_plan<double> plan(n);
                for (int repeat = 0; repeat < 3; ++repeat)
                    plan.forward(x.re.data(), x.im.data(), yr[t].data(), yi[t].data());
            });
        for (std::thread& t : threads) t.join();
        vesk4::dft<double>(n, x.re.data(), x.im.data(), wr.data(), wi.data());
        for (int t = 0; t < 4; ++t)
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_TRUE(same_bits(yr[t][k], wr[k]) && same_bits(yi[t][k], wi[k])) << "n = " << n;
    }
}

TEST(Dft, RefusesLengthsOutOfRange)
{
    EXPECT_THROW(vesk4::dft_plan<double>(0), std::invalid_argument);
    EXPECT_THROW(vesk4::dft_plan<long double>(vesk4::dft_max_length + 1), std::invalid_argument);
    EXPECT_EQ(vesk4::dft_plan<double>(1000).size(), 1000u);
}

// Recorded bits: every route, with threads (long lengths) and without, under
// every setting (support/guard.hpp; VESK4_GUARD_RECORD=1 re-records).
struct guard_row {
    bool extended;
    std::size_t n;
    std::uint64_t expected;
};

const guard_row guard_rows[] = {
    {false, 1000, 0x8477475e8f51f05eull},
    {false, 1001, 0xed9d01b5c9ae034eull},
    {false, 10007, 0x195dc8ad2d43e675ull},
    {false, 98304, 0x3a4ae32322858e78ull},
    {false, 40961, 0x0bddc8cd30a9dfd2ull},
    {false, 4096, 0x64cf6a889afd5f44ull},
    {true, 1000, 0xf1358149b77ca39eull},
    {true, 1001, 0x0e4ef047ad383491ull},
    {true, 10007, 0xdf552687616e595dull},
    {true, 98304, 0xae9f19ad13f99af4ull},
    {true, 4096, 0xbd10a319555ea3afull},
};

template <class R>
std::uint64_t guard_hash(std::size_t n)
{
    const signal<R> x(n, 5 * n);
    std::vector<R> yr(n), yi(n);
    vesk4::dft<R>(n, x.re.data(), x.im.data(), yr.data(), yi.data());
    bit_hash h;
    for (std::size_t k = 0; k < n; ++k) h.add(yr[k]);
    for (std::size_t k = 0; k < n; ++k) h.add(yi[k]);
    return h.h;
}

class DftGuard : public ::testing::TestWithParam<setting> {};

TEST_P(DftGuard, RecordedBits)
{
    const scoped_setting in_force(GetParam());
    for (std::size_t i = 0; i < sizeof guard_rows / sizeof guard_rows[0]; ++i) {
        const guard_row& r = guard_rows[i];
        const std::uint64_t got = r.extended ? guard_hash<long double>(r.n) : guard_hash<double>(r.n);
        check_hash(got, r.expected,
                   "row " + std::to_string(i) + (r.extended ? " long double" : " double") +
                       " n=" + std::to_string(r.n),
                   GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DftGuard, ::testing::ValuesIn(guard_settings()), setting_names());

}  // namespace
