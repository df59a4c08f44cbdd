// Bit-pattern guard: every output of a table of constructions, hashed over the
// significant bytes of each value, must stay exactly what the plain form of the
// library produced when the table was recorded.  Speed work on the transform,
// the segmented modes or the finishing stage must leave all of them unchanged,
// with the fast forms and without, whatever number of worker threads the
// library uses (support/guard.hpp; re-recording: docs/DEVELOPING.md).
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

enum class input { noise, constant };

struct config {
    elem type;
    int n;
    int p;
    const char* mode;
    std::vector<double> par;  // two, three or four values
    input kind;
    std::uint64_t expected;
};

template <class T>
T sample(splitmix& g, input kind)
{
    if (kind == input::constant) return make<T>(1.0L, -0.5L);
    return random_element<T>(g);
}

template <class T>
std::uint64_t run(const config& c, std::uint64_t seed)
{
    splitmix g{seed};
    std::vector<T> x(static_cast<std::size_t>(c.n)), y(static_cast<std::size_t>(c.n));
    for (int j = 0; j < c.n; ++j) {
        x[j] = sample<T>(g, c.kind);
        y[j] = sample<T>(g, c.kind);
    }
    const std::unique_ptr<vesk4::vesk<T>> a = construct(x, y, c.n, c.p, c.mode, c.par);

    bit_hash h;
    // re/im hold the n staged samples in the segmented modes, nfft entries otherwise.
    const int work = static_cast<int>(work_length(c.n, c.p, c.mode));
    for (int i = 0; i < work; ++i) h.add(a->re[i]);
    for (int i = 0; i < work; ++i) h.add(a->im[i]);
    if (a->out_re) {
        for (int i = 0; i < a->nfft; ++i) h.add(a->out_re[i]);
        for (int i = 0; i < a->nfft; ++i) h.add(a->out_im[i]);
    } else {
        h.bytes("null", 4);
    }
    h.bytes(&a->nfft, sizeof a->nfft);
    h.add(a->pad_factor);
    h.add(a->rms);
    h.bytes(&a->raw, 1);
    return h.h;
}

std::string label(const config& c, std::size_t row)
{
    std::string s = "row " + std::to_string(row) + ": " + type_name(c.type) + " n=" +
                    std::to_string(c.n) + " p=" + std::to_string(c.p) + " \"" + c.mode + "\"";
    for (double v : c.par) s += " " + std::to_string(v);
    if (c.kind == input::constant) s += " constant";
    return s;
}

constexpr input N = input::noise, K = input::constant;

// Non-segmented modes: sizes from one bin to 2^16 (and 2^18 for the worker
// threads of the transform), zero padding (n < 2^p), folding (n > 2^p),
// "raw" and smoothed finishing for every tag.
const std::vector<config> plain_table = {
    // double: the transform across sizes
    {D, 1, 0, "F0 raw", {0, 0}, N, 0x80deb58f401d9175ull},
    {D, 2, 1, "F0 raw", {0, 0}, N, 0xaa078814caee29f6ull},
    {D, 3, 2, "F0 raw", {0, 0}, N, 0x42514b784c8ee7b4ull},
    {D, 8, 3, "F0 raw", {0, 0}, N, 0x30a2f174c45d78a0ull},
    {D, 10, 2, "F0 raw", {0, 0}, N, 0x6a1ae76a44e61833ull},
    {D, 100, 5, "F0 raw", {0, 0}, N, 0x752995fcc6356ea2ull},
    {D, 512, 9, "F0 raw", {0, 0}, N, 0x5c7d15591ba74117ull},
    {D, 2500, 12, "F0 raw", {0, 0}, N, 0x0e0c7da8d1c1770full},
    {D, 4096, 12, "F0 raw", {0, 0}, N, 0x1cbc50a2dd52a172ull},
    {D, 9000, 13, "F0 raw", {0, 0}, N, 0x6023d070ca6582b0ull},
    {D, 40000, 16, "F0 raw", {0, 0}, N, 0x1b2a51e3123d4514ull},
    {D, 65536, 16, "F0 raw", {0, 0}, N, 0xd527ed595d9587c2ull},
    {D, 100000, 15, "F0 raw", {0, 0}, N, 0x3d28a2ca430db22dull},
    // double: every non-segmented tag, raw and smoothed
    {D, 1000, 10, "F1 raw", {0, 0}, N, 0x5aff9032567c2f3aull},
    {D, 1000, 10, "F2 raw", {0, 0}, N, 0xf914d21e970ab201ull},
    {D, 1000, 10, "F4 raw", {0, 0}, N, 0x20d8e24962dc378aull},
    {D, 3000, 11, "F4 raw", {0, 0}, N, 0xfdf560e0889775fdull},
    {D, 700, 10, "F8 raw", {0, 0}, N, 0xb31b0bae1bbecc2bull},
    {D, 700, 10, "F16 raw", {0, 0}, N, 0x69051402342308ebull},
    {D, 900, 10, "GX raw", {150, 0, 0}, N, 0x7a4a41d11c0583c6ull},
    {D, 1000, 10, "F0", {2, 5}, N, 0x7baa7c969927eb74ull},
    {D, 1000, 10, "F1", {2, 5}, N, 0xcc933b911c3a2d83ull},
    {D, 1000, 10, "F2", {2, 5}, N, 0x0718b59fb8bd1175ull},
    {D, 1000, 10, "F4", {2, 5}, N, 0x055ec5d4f49a139cull},
    {D, 5000, 12, "F1", {1, 3}, N, 0x32213228f4079281ull},
    {D, 700, 10, "F8", {1, 3}, N, 0x612db80d41a2baabull},
    {D, 700, 10, "F16", {1, 3}, N, 0x1bb87d61db8a532dull},
    {D, 900, 10, "GX", {150, 1, 3}, N, 0x36c18e692d9f719eull},
    {D, 8, 3, "F0", {1, 1.5}, N, 0x570d19cf6997b817ull},
    {D, 65536, 16, "F0", {2, 6}, N, 0xef555347ee958aabull},
    {D, 1024, 14, "F0", {8, 32}, N, 0x01c58046216aa084ull},          // half-width K = 614
    {D, 256, 8, "F0", {1, 1.472}, K, 0xb7fd2eda76e9cf1bull},         // empty bins: repair path
    {D, 1000, 10, "F0", {1, 1.4}, N, 0x3cb190e9e4a12d82ull},         // widths refused: unsmoothed
    {D, 100, 7, "", {0, 0}, N, 0xdb31f9dcf4a119fdull},               // no tag: staged samples only
    {D, 100, 7, "raw", {0, 0}, N, 0x99f94e33619f8768ull},
    // long double
    {LD, 1, 0, "F0 raw", {0, 0}, N, 0x7c418295721a2c3eull},
    {LD, 2, 1, "F0 raw", {0, 0}, N, 0xebd5254856032312ull},
    {LD, 4, 2, "F0 raw", {0, 0}, N, 0xda78bbba84371204ull},
    {LD, 2500, 12, "F0 raw", {0, 0}, N, 0xf9757bbe1fbfb1abull},
    {LD, 65536, 16, "F0 raw", {0, 0}, N, 0xf88b45caa697f6aeull},
    {LD, 20000, 13, "F0 raw", {0, 0}, N, 0x00c3bd07d702bb16ull},
    {LD, 1000, 10, "F1 raw", {0, 0}, N, 0xfa1f52f22cc7cb9eull},
    {LD, 1000, 10, "F2", {2, 5}, N, 0xe7eb844e1f9371c0ull},
    {LD, 1000, 10, "F4", {2, 5}, N, 0xfeae376714492c65ull},
    {LD, 700, 10, "F8", {1, 3}, N, 0x06b8c6ae7f0697a1ull},
    {LD, 700, 10, "F16 raw", {0, 0}, N, 0x915f22d6a0587a6dull},
    {LD, 900, 10, "GX", {150, 1, 3}, N, 0x6f4e382fd7acc8f5ull},
    {LD, 256, 12, "F0", {8, 32}, N, 0x870971b0471b6e73ull},          // K = 614
    {LD, 100, 7, "", {0, 0}, N, 0x52f80fbd44feb1b9ull},
    // duon<double>
    {CD, 1, 0, "F0 raw", {0, 0}, N, 0x5ed0a01ec2c95e45ull},
    {CD, 2, 1, "F0 raw", {0, 0}, N, 0x7005e9acc376ca49ull},
    {CD, 3000, 12, "F0 raw", {0, 0}, N, 0x72453e00be1cabfaull},
    {CD, 65536, 16, "F0 raw", {0, 0}, N, 0xa886f95d56c0f62bull},
    {CD, 5000, 12, "F0 raw", {0, 0}, N, 0x464d5f2c8aca49bdull},
    {CD, 1000, 10, "F1", {2, 5}, N, 0x83c526d6c74e0727ull},
    {CD, 1000, 10, "F2 raw", {0, 0}, N, 0x66f869870d578fc7ull},
    {CD, 1000, 10, "F4", {2, 5}, N, 0x7081f06be942450bull},
    {CD, 700, 10, "F8 raw", {0, 0}, N, 0xde74da5b3cd2dc94ull},
    {CD, 700, 10, "F16", {1, 3}, N, 0x9a4fd059f956c15aull},
    {CD, 900, 10, "GX raw", {150, 0, 0}, N, 0xd677ead649dba7f0ull},
    {CD, 256, 12, "F0", {8, 32}, N, 0x5e3a01780e87b4faull},          // K = 614
    {CD, 256, 8, "F0", {1, 1.472}, K, 0xf812d954d9685555ull},
    // duon<long double>
    {CLD, 1, 0, "F0 raw", {0, 0}, N, 0xe03aeccff110d0e4ull},
    {CLD, 2, 1, "F0 raw", {0, 0}, N, 0x8470e2ce23aa74caull},
    {CLD, 2500, 12, "F0 raw", {0, 0}, N, 0x45fb5863ac659b68ull},
    {CLD, 65536, 16, "F0 raw", {0, 0}, N, 0x9fe35ed529eebcf2ull},
    {CLD, 5000, 11, "F0 raw", {0, 0}, N, 0x0f727b84a56113f0ull},
    {CLD, 1000, 10, "F1 raw", {0, 0}, N, 0x7793e77c8e5752bbull},
    {CLD, 1000, 10, "F2", {2, 5}, N, 0x61542c130da9d8a3ull},
    {CLD, 1000, 10, "F4 raw", {0, 0}, N, 0x270f6798db6a42deull},
    {CLD, 700, 10, "F8", {1, 3}, N, 0xda282115bc46c74aull},
    {CLD, 700, 10, "F16 raw", {0, 0}, N, 0x8168c3a79f1facc6ull},
    {CLD, 900, 10, "GX", {150, 1, 3}, N, 0xaf7981b663fd3717ull},
    {CLD, 256, 12, "F0", {8, 32}, N, 0x56a942b645d629bdull},         // K = 614
    {CLD, 100, 7, "raw", {0, 0}, N, 0x4e0f698cae52b4beull},
    // long enough for the worker threads of the transform
    {D, 262144, 18, "F0 raw", {0, 0}, N, 0x0f91673552c8eef8ull},
    {D, 200000, 18, "F0 raw", {0, 0}, N, 0xf3cffadf32747ac8ull},
    {CD, 262144, 18, "F0 raw", {0, 0}, N, 0x9c45c7b51853fb45ull},
    // zero padding at lengths that take blocks of the stages whole: from one
    // sample in sixteen of the length to nearly full, with and without threads
    {D, 4096, 16, "F0 raw", {0, 0}, N, 0x25363ab319231dabull},
    {D, 30000, 16, "F0 raw", {0, 0}, N, 0x88ed384586322353ull},
    {D, 60001, 16, "F0 raw", {0, 0}, N, 0x826eed41c0371e2full},
    {D, 150000, 18, "F0 raw", {0, 0}, N, 0x5ddcbee972585bedull},
    {D, 5000, 18, "F0", {2, 6}, N, 0xea402a7a9e9a1f9dull},
    {CD, 4096, 16, "F0 raw", {0, 0}, N, 0xd4341a6bb8624e2eull},
    {CD, 20000, 15, "F0 raw", {0, 0}, N, 0x1c5fa61041568cf1ull},
    {CD, 100000, 18, "F0 raw", {0, 0}, N, 0x04ff9dfba2279e2aull},
    {LD, 3000, 15, "F0 raw", {0, 0}, N, 0xe00bc75e1260e82eull},
    {CLD, 9000, 14, "F0 raw", {0, 0}, N, 0x3721aa4b006d5808ull},
};

// ---------------------------------------------------------------------------
// Segmented modes ("FC", "FX", "FE", "FW"), raw and smoothed: recorded from
// the plain form of the segmented transforms.
// ---------------------------------------------------------------------------
const std::vector<config> segmented_table = {
    // double: every tag raw and smoothed; L = 4096 unless noted
    {D, 200, 4, "FC raw", {0.1, 30}, N, 0x22929fdc5a850acdull},
    {D, 200, 4, "FC", {0.1, 30, 1, 3}, N, 0x90343c8d558f84ddull},
    {D, 200, 4, "FX raw", {0.05, 30}, N, 0x42f93f08293f84b1ull},
    {D, 200, 4, "FX", {-0.2, 30, 2, 5}, N, 0x4add0dc1e6e090acull},
    {D, 200, 2, "FE raw", {0.1, 60}, N, 0x1e3d57ec00ba9ed8ull},          // L = 1024
    {D, 200, 2, "FE", {0.1, 60, 1, 3}, N, 0x4f16892c1de307deull},
    {D, 200, 4, "FW raw", {0.3, 30}, N, 0x131fd1ccbb2ff59full},
    {D, 200, 4, "FW", {0.3, 30, 1, 3}, N, 0xcb47b3ceabf30451ull},
    {D, 200, 6, "FC raw", {0.004, 30}, N, 0x5775f84f2458a8a5ull},        // L = 16384
    {D, 300, 0, "FX raw", {0.1, 20}, N, 0x8f545d1c2036b55bull},          // L = 128 = M
    {D, 200, 4, "FC", {0.1, 30}, N, 0x6851d310e0ec806aull},              // two-value form: widths 0, 0
    {D, 200, 4, "FW", {0.1, 30, 1, 1.472}, K, 0xdf42d7ccc5bd8698ull},
    // long double
    {LD, 200, 4, "FC raw", {0.1, 30}, N, 0x9c25237b67603f46ull},
    {LD, 200, 4, "FX", {0.05, 30, 1, 3}, N, 0xa8f642f247c74ceaull},
    {LD, 200, 2, "FE raw", {-0.3, 60}, N, 0xd709b38391a2b5e9ull},
    {LD, 200, 4, "FW", {0.3, 30, 2, 5}, N, 0x33272482eb635cbcull},
    // duon<double>
    {CD, 200, 4, "FC", {0.1, 30, 1, 3}, N, 0xefcea81ca218c791ull},
    {CD, 200, 4, "FX raw", {0.05, 30}, N, 0xdbba9d9c5d29201aull},
    {CD, 200, 2, "FE", {0.1, 60, 1, 3}, N, 0xa798fd489f28f5f2ull},
    {CD, 200, 4, "FW raw", {0.3, 30}, N, 0x7e1638e26ea15f4eull},
    // duon<long double>
    {CLD, 200, 3, "FC raw", {0.1, 30}, N, 0x8d42fe73653a1c43ull},        // L = 2048
    {CLD, 200, 3, "FX", {0.05, 30, 1, 3}, N, 0xd4c814533f25bda3ull},
    {CLD, 200, 2, "FE", {0.1, 60, 2, 5}, N, 0xe28e491b11a1dd17ull},
    {CLD, 200, 3, "FW raw", {-0.4, 30}, N, 0xf5ef9b18068c94f9ull},
};

void check(const std::vector<config>& table, const setting& s)
{
    const scoped_setting in_place(s);
    for (std::size_t row = 0; row < table.size(); ++row) {
        const config& c = table[row];
        const std::uint64_t got = with_element(c.type, [&](auto* type) {
            return run<std::remove_pointer_t<decltype(type)>>(c, 1000 + row);
        });
        check_hash(got, c.expected, label(c, row), s);
    }
}

class Guard : public ::testing::TestWithParam<setting> {};

TEST_P(Guard, PlainModesKeepTheirBits) { check(plain_table, GetParam()); }

TEST_P(Guard, SegmentedModesKeepTheirBits) { check(segmented_table, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Settings, Guard, ::testing::ValuesIn(guard_settings()), setting_names());

}  // namespace
