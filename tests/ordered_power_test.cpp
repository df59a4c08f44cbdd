// The ordered power sum in lanes (vesk/finish/ordered_power.hpp) against the
// sum term by term, bit for bit, on cases built to break the binade argument:
// ties (terms at an odd multiple of half the sum's unit), sums that cross a
// binade inside a chunk, one term far above the rest, zeros, subnormals,
// huge values, infinities and NaNs, and starting sums of every kind; with the
// fast forms on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/generators.hpp"
#include "vesk/finish/ordered_power.hpp"
#include "vesk/support/fast_forms.hpp"

namespace {

using testref::splitmix;
using vesk4::detail::ordered_power;
using vesk4::detail::ordered_power_plain;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A double of random sign, a significand of `bits` random bits and a binary
// exponent in [low, high].
double random_value(splitmix& g, int bits, int low, int high)
{
    const std::uint64_t z = g.next();
    const double significand = static_cast<double>((z >> (64 - bits)) | 1);
    const int e = low + static_cast<int>(g.next() % static_cast<std::uint64_t>(high - low + 1));
    const double v = std::ldexp(significand, e - bits);
    return (z & 1) ? -v : v;
}

struct sum_case {
    const char* name;
    double start;
    // fills a, b with `count` pairs from the generator
    void (*fill)(splitmix& g, std::vector<double>& a, std::vector<double>& b);
};

// Terms of one size: the sum climbs through many binades, chunk after chunk.
void steady(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = random_value(g, 53, 0, 1);
        b[i] = random_value(g, 53, 0, 1);
    }
}

// Short significands: squares with few bits, so that many terms sit exactly at
// a half unit of the sum (k 2^-26 squared is an odd multiple of 2^-52 for odd
// k, a tie against sums in [2, 4)), and integer totals meet binade tops exactly.
void short_significands(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = random_value(g, 1 + static_cast<int>(g.next() % 4), -30, 2);
        b[i] = std::ldexp(static_cast<double>(2 * (g.next() % 8) + 1), -26);
    }
}

// Widely spread sizes, with rare large terms that jump binades.
void spread(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = random_value(g, 53, -40, 10);
        b[i] = g.next() % 97 == 0 ? random_value(g, 53, 20, 30) : random_value(g, 53, -5, 5);
    }
}

// Zeros of both signs, subnormals and tiny values around the lanes' lower limit.
void tiny(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t pick = g.next() % 5;
        a[i] = pick == 0 ? 0.0 : pick == 1 ? -0.0 : random_value(g, 53, -560, -440);
        b[i] = pick == 2 ? std::numeric_limits<double>::denorm_min() * static_cast<double>(g.next() % 1000)
                         : random_value(g, 53, -470, -450);
    }
}

// Values whose squares overflow, and a NaN or an infinity now and then.
void huge(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = random_value(g, 53, 400, 520);
        const std::uint64_t pick = g.next() % 301;
        b[i] = pick == 0   ? std::numeric_limits<double>::quiet_NaN()
               : pick == 1 ? -std::numeric_limits<double>::infinity()
                           : random_value(g, 53, 380, 511);
    }
}

// A sum held just below the top of its binade by tiny terms, then pushed over it.
void binade_top(splitmix& g, std::vector<double>& a, std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = std::ldexp(static_cast<double>(g.next() % 64), -27);
        b[i] = i % 203 == 0 ? std::ldexp(1.0, -12) : std::ldexp(static_cast<double>(g.next() % 3), -28);
    }
}

const sum_case cases[] = {
    {"steady from 0", 0.0, steady},
    {"steady from 1e9", 1e9, steady},
    {"short significands from 2", 2.0, short_significands},
    {"short significands from 3.999", 3.999, short_significands},
    {"spread from 0", 0.0, spread},
    {"tiny from 0", 0.0, tiny},
    {"tiny from 2^-901", 0x1p-901, tiny},
    {"huge from 1e300", 1e300, huge},
    {"binade top from 4 - 2^-49", 4.0 - 0x1p-49, binade_top},
    {"binade top from 1", 1.0, binade_top},
    {"steady from NaN", std::numeric_limits<double>::quiet_NaN(), steady},
    {"steady from infinity", std::numeric_limits<double>::infinity(), steady},
};

TEST(OrderedPower, LanesGiveTheOrderedSumsBits)
{
    std::size_t compared = 0, mismatches = 0;
    for (const bool fast : {true, false}) {
        vesk4::detail::set_fast_forms(fast);
        for (const sum_case& c : cases) {
            splitmix g{std::hash<std::string>{}(c.name)};
            // lengths around the chunks of the lanes and well beyond
            for (const std::size_t count : {1, 3, 31, 32, 33, 64, 100, 257, 1024, 5000, 40000}) {
                for (int round = 0; round < (count > 5000 ? 3 : 20); ++round) {
                    std::vector<double> a(count), b(count);
                    c.fill(g, a, b);
                    const double want = ordered_power_plain(a.data(), b.data(), count, c.start);
                    const double got = ordered_power(a.data(), b.data(), count, c.start);
                    ++compared;
                    if (!same_bits(want, got)) {
                        ++mismatches;
                        ADD_FAILURE() << c.name << ", " << count << " pairs, round " << round
                                      << ": " << got << " instead of " << want;
                    }
                }
            }
        }
    }
    vesk4::detail::set_fast_forms(true);
    EXPECT_EQ(mismatches, 0u) << "of " << compared;
}

}  // namespace
