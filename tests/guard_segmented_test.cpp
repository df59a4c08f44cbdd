// Bit-pattern guard of the segmented modes at lengths where the work is split
// over threads: long transforms, many segments, absolute times whose products
// t x s leave the 32-bit range, a single segment, L above and below n, every
// tag and element type, raw and smoothed.  The hashes were recorded from the
// plain segment-by-segment form; each row runs with 1, 3 and 4 threads.
//
// To re-record after an intended change of results, run the test with
// VESK4_GUARD_RECORD=1 in the environment: it prints the hash column.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/constructions.hpp"
#include "support/reference.hpp"
#include "vesk/threads.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::cd;
using testref::cld;

enum class elem { d, ld, cd, cld };

struct row {
    elem type;
    int n;
    int p;
    const char* mode;
    std::vector<double> par;  // freq, sigma and, when smoothed, the two widths
    std::uint64_t expected;
};

// Samples: multiples of 1/1024 in [-4, 4) from a fixed integer sequence, with
// a few bits below double precision for the extended types.
template <class T>
std::vector<T> samples(int n, std::uint64_t seed, bool extended)
{
    std::vector<T> v(static_cast<std::size_t>(n));
    std::uint64_t s = seed;
    auto next = [&]() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        long double x = static_cast<long double>(static_cast<int>(s >> 51) - 4096) / 1024.0L;
        if (extended) x += static_cast<long double>((s >> 20) & 0x3ff) * 0x1p-62L;
        return x;
    };
    for (T& e : v) {
        const long double a = next();
        e = testref::make<T>(a, next());
    }
    return v;
}

template <class T>
std::uint64_t hash_of(const row& r, std::uint64_t seed)
{
    const bool extended = testref::is_extended<T>;
    const std::vector<T> x = samples<T>(r.n, seed, extended);
    const std::vector<T> y = samples<T>(r.n, seed + 1, extended);
    const std::unique_ptr<vesk4::vesk<T>> a = testref::construct(x, y, r.n, r.p, r.mode, r.par);
    testref::bit_hash h;
    for (int i = 0; i < r.n; ++i) h.add(a->re[i]);
    for (int i = 0; i < r.n; ++i) h.add(a->im[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_re[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_im[i]);
    h.bytes(&a->nfft, sizeof a->nfft);
    h.add(a->rms);
    return h.h;
}

std::uint64_t hash_of(const row& r, std::uint64_t seed)
{
    switch (r.type) {
    case elem::d: return hash_of<double>(r, seed);
    case elem::ld: return hash_of<long double>(r, seed);
    case elem::cd: return hash_of<cd>(r, seed);
    case elem::cld: return hash_of<cld>(r, seed);
    }
    return 0;
}

constexpr elem D = elem::d, LD = elem::ld, CD = elem::cd, CLD = elem::cld;

const std::vector<row> table = {
    // L = 2^17 > n, three segments starting before the block, |t - k| x |s|
    // beyond 2^31: reference bin low and high
    {D, 18500, 1, "FC raw", {-0.9, 10000}, 0x7a554b64a28f0f28ull},
    {CD, 18500, 1, "FX raw", {0.9, 10000}, 0xe187de83359032a1ull},
    // L = 2^14, 21 segments of 640 samples
    {LD, 1000, 5, "FW raw", {0.3, 100}, 0xde6daad84b939162ull},
    {D, 1000, 5, "FX", {0.004, 100, 0.12, 0.54}, 0x6f09c9ca97d0e357ull},
    // L = 2^14 <= n: 14 segments of 16000 samples, the last ones cut at n
    {D, 17000, 0, "FC raw", {0.25, 2500}, 0x33fd98fddf61c6f7ull},
    // 15 exponentially weighted segments, smoothed
    {CLD, 2000, 2, "FE", {0.1, 1000, 1, 3}, 0xb8ce952cb83f78e6ull},
    // a single segment of L = 2^16
    {D, 80, 7, "FC raw", {0.3, 60}, 0xf7f8bfa885772b34ull},
};

class GuardSegmented : public ::testing::TestWithParam<int> {};

TEST_P(GuardSegmented, LongTransformsKeepTheirBits)
{
    const bool record = std::getenv("VESK4_GUARD_RECORD") != nullptr;
    vesk4::detail::set_thread_count(GetParam());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const row& r = table[i];
        const std::uint64_t got = hash_of(r, 7000 + 2 * i);
        if (record)
            std::printf("row %zu: \"%s\" n=%d p=%d -> 0x%016llxull\n", i, r.mode, r.n, r.p,
                        static_cast<unsigned long long>(got));
        else
            EXPECT_EQ(got, r.expected) << "row " << i << " \"" << r.mode << "\" n=" << r.n
                                       << " p=" << r.p << ", " << GetParam() << " thread(s)";
    }
    vesk4::detail::set_thread_count(0);
}

INSTANTIATE_TEST_SUITE_P(Threads, GuardSegmented, ::testing::Values(1, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

}  // namespace
