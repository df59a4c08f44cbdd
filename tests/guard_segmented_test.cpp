// Bit-pattern guard of the segmented modes at lengths where the work is split
// over threads: long transforms, many segments, absolute times whose products
// t x s leave the 32-bit range, a single segment, L above and below n, every
// tag and element type, raw and smoothed.  The hashes were recorded from the
// plain segment-by-segment form; each row runs with the fast forms and
// without, with 1, 3 and 4 threads (support/guard.hpp; re-recording:
// docs/DEVELOPING.md).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/constructions.hpp"
#include "support/guard.hpp"
#include "vesk/vesk.hpp"

namespace {

using namespace testref;

struct row {
    elem type;
    int n;
    int p;
    const char* mode;
    std::vector<double> par;  // freq, sigma and, when smoothed, the two widths
    std::uint64_t expected;
};

template <class T>
std::uint64_t hash_of(const row& r, std::uint64_t seed)
{
    const std::vector<T> x = lattice_samples<T>(r.n, seed);
    const std::vector<T> y = lattice_samples<T>(r.n, seed + 1);
    const std::unique_ptr<vesk4::vesk<T>> a = construct(x, y, r.n, r.p, r.mode, r.par);
    bit_hash h;
    for (int i = 0; i < r.n; ++i) h.add(a->re[i]);
    for (int i = 0; i < r.n; ++i) h.add(a->im[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_re[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_im[i]);
    h.bytes(&a->nfft, sizeof a->nfft);
    h.add(a->rms);
    return h.h;
}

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

class GuardSegmented : public ::testing::TestWithParam<setting> {};

TEST_P(GuardSegmented, LongTransformsKeepTheirBits)
{
    const scoped_setting in_place(GetParam());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const row& r = table[i];
        const std::uint64_t got = with_element(r.type, [&](auto* type) {
            return hash_of<std::remove_pointer_t<decltype(type)>>(r, 7000 + 2 * i);
        });
        check_hash(got, r.expected,
                   "row " + std::to_string(i) + ": \"" + r.mode + "\" n=" + std::to_string(r.n) +
                       " p=" + std::to_string(r.p),
                   GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GuardSegmented, ::testing::ValuesIn(guard_settings()),
                         setting_names());

}  // namespace
