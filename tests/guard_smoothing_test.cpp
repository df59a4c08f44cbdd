// Bit-pattern guard of the smoothing branch of the finishing stage: hashes of
// every output of smoothed constructions (every tag that smooths, all four
// element types, small and large half-widths, half-widths that leave only a
// few bins or none between the margins) and of finish() on hand-made spectra
// with empty bins, faint bins and wide dynamic range.  The hashes were recorded
// from the plain term-by-term sum; any faster form must reproduce them, with
// the fast forms and without, with 1, 3 and 4 threads (support/guard.hpp;
// re-recording: docs/DEVELOPING.md).
//
// Also here: widths so small that the kernel's coefficients overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/constructions.hpp"
#include "support/element_types.hpp"
#include "support/guard.hpp"
#include "vesk/finish/kernel_sums.hpp"
#include "vesk/vesk.hpp"

namespace {

using namespace testref;

template <class T>
std::uint64_t hash_object(const vesk4::vesk<T>& v, int work)
{
    bit_hash h;
    hash_array(h, v.re, work);
    hash_array(h, v.im, work);
    hash_array(h, v.out_re, v.nfft);
    hash_array(h, v.out_im, v.nfft);
    h.bytes(&v.nfft, sizeof v.nfft);
    h.add(v.pad_factor);
    h.add(v.rms);
    return h.h;
}

// Checks (or with VESK4_GUARD_RECORD prints) every row of a table for every
// element type (expected[] in the order of all_elements) under every setting.
template <class Row, class Fn>
void check_table(const std::vector<Row>& table, Fn fn)
{
    for (const setting& s : guard_settings()) {
        const scoped_setting in_place(s);
        for (std::size_t r = 0; r < table.size(); ++r)
            for (std::size_t t = 0; t < 4; ++t) {
                const elem e = all_elements[t];
                const std::uint64_t got =
                    with_element(e, [&](auto* type) { return fn(table[r], 500 + r, type); });
                check_hash(got, table[r].expected[t],
                           "row " + std::to_string(r) + " " + type_name(e), s);
            }
    }
}

// ---------------------------------------------------------------------------
// Smoothed constructions.
// ---------------------------------------------------------------------------

enum class input { noise, constant, faint };

struct construction {
    int n;
    int p;
    const char* mode;
    std::vector<double> par;  // two, three or four values
    input kind;
    std::uint64_t expected[4];  // by element type, as all_elements
};

// Sample j of the real (first) or imaginary (second) parts of a block.
template <class T>
T construction_sample(splitmix& g, input kind, bool imaginary)
{
    if (kind == input::noise) return random_element<T>(g);
    // A constant block has a transform that is exactly zero off zero frequency;
    // faint noise as its imaginary parts leaves those bins positive but below
    // the 1e-20 cut.
    if (kind == input::faint && imaginary) return random_element<T>(g, 1e-25L);
    return make<T>(1.0L, -0.5L);
}

const auto run_construction = [](const construction& c, std::uint64_t seed, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    splitmix g{seed};
    std::vector<T> x(static_cast<std::size_t>(c.n)), y(static_cast<std::size_t>(c.n));
    for (int j = 0; j < c.n; ++j) {
        x[j] = construction_sample<T>(g, c.kind, false);
        y[j] = construction_sample<T>(g, c.kind, true);
    }
    const std::unique_ptr<vesk4::vesk<T>> v = construct(x, y, c.n, c.p, c.mode, c.par);
    return hash_object(*v, static_cast<int>(work_length(c.n, c.p, c.mode)));
};

constexpr input N = input::noise, C = input::constant, F = input::faint;

// K is the half-width beta * 1.2 in bins, beta = pad_factor * outer width
// (pad_factor = nfft / n for a zero-padded block, 2^p for the segmented modes).
const std::vector<construction> constructions = {
    {1024, 14, "F0", {8, 32}, N,  // K = 614 over 16384 bins
     {0xd63d2119962e5d9dull, 0x807a3d2357c1711eull, 0xfe4750061b4a711dull, 0x60672c9e1864afe7ull}},
    {1000, 10, "F0", {1, 1.472}, N,  // K = 1
     {0xb7d61fd154c0c745ull, 0xcfed019061f31765ull, 0xe60a307f401aff98ull, 0x8b820c5c4e06d9c2ull}},
    {1024, 10, "F0", {150, 420}, N,  // K = 504: 16 bins between the margins
     {0x04794c3ba0c0deefull, 0xea8aebd9eff12385ull, 0xc1ecee5998f31efeull, 0x6e2719533dee8321ull}},
    {1024, 10, "F0", {200, 426}, N,  // K = 511: 2K = nfft - 2
     {0x61ea236e34ec2075ull, 0x96808e204ea707d7ull, 0xcffc528fc9a83c02ull, 0x7514f0c664e38a65ull}},
    {1024, 10, "F0", {200, 427}, N,  // K = 512: every bin a margin bin
     {0xac1a5a9594e4c59bull, 0x3960f60131a7fd24ull, 0xf76f0dda7a49ef10ull, 0xa545312453c4fda9ull}},
    {512, 9, "F0", {2, 5}, C,  // exact-zero bins: repair
     {0xfb3ea14183d2f028ull, 0x5d0d96c1053b8834ull, 0x597fc6221b904062ull, 0x63223d6059aba302ull}},
    {512, 9, "F0", {2, 5}, F,  // faint bins below the cut
     {0x01916c4af48278a4ull, 0xd48f3020ad19d844ull, 0xfae89f3d4c5d91ecull, 0x54cdb07419df0375ull}},
    {1000, 12, "F1", {3, 9}, N,  // K = 44
     {0x429e4ece83f5aa00ull, 0xd1dd6fb266c4a90aull, 0x95dc3cfe9015c0b0ull, 0xfc4c199b30f4460dull}},
    {2000, 11, "F2", {20, 60}, N,  // K = 73
     {0x2192d8ae62c5ec92ull, 0x318ef6818b119fb2ull, 0x2deef826062499b0ull, 0x1f7df73dd2b947adull}},
    {500, 13, "F4", {8, 32}, N,  // K = 629
     {0x89b53bae9d64eec8ull, 0xa8b7128cdef8583eull, 0x08870f628bbd8766ull, 0x927fa4c8a870a316ull}},
    {256, 8, "F4", {1, 3}, C,  // empty bins inside and at the blanked edges
     {0x69b16baafee26b6dull, 0x051137248a5f2b3eull, 0xb22f99ec3247e34bull, 0xbac6b061c9ba18b7ull}},
    {700, 12, "F8", {5, 12}, N,
     {0x73a21cece2873108ull, 0xedf3840f2480e030ull, 0x6be648fe6e825dbfull, 0x2caebc7e93196ff9ull}},
    {700, 12, "F16", {2, 9}, N,
     {0x04a3d2860379f74eull, 0x4b909bf9d90b5d40ull, 0xf27bcb410284a2e7ull, 0x89c1159acbbae7d0ull}},
    {900, 12, "GX", {150, 4, 10}, N,
     {0xdc7622dd2dffdcdbull, 0x5a63aa54d0efc6bfull, 0xc7a991e7cf2ff7d6ull, 0xf798695aad6f4a52ull}},
    {100, 4, "FC", {0.1, 10, 1, 3}, N,  // L = 1024, K = 57
     {0x458161e12d2f33ceull, 0x3f89688c958d99ebull, 0x0bdd64574b6a4a78ull, 0x3582e64b6ebde7deull}},
    {100, 5, "FX", {0.05, 12, 2, 8}, N,  // L = 2048, K = 307
     {0x831a1418efd4a461ull, 0x29fe5251381c8164ull, 0x04846e359bbf226bull, 0x13fb225806abe206ull}},
    {100, 4, "FX", {0.1, 10, 10, 26.625}, N,  // L = 1024, K = 511
     {0xab548dbe5334567full, 0xbbe30a210060a697ull, 0x36260c1b24e2ce3bull, 0x96a69187561c13e7ull}},
    {100, 3, "FE", {0.2, 30, 4, 12}, N,  // L = 1024, K = 115
     {0xe734dba12cccc183ull, 0x24ee05fd5f6a3edcull, 0x748f31cb0fbe0c8bull, 0x5c2ccfc4986033adull}},
    {60, 5, "FW", {-0.1, 40, 6.6, 13.3}, N,  // L = 8192, K = 510
     {0x218fe4880ca229bfull, 0x465e93f3f06d197full, 0x46ef2562d6898ebeull, 0x605d5efa114ce72full}},
};

TEST(SmoothingGuard, ConstructionsKeepTheirBits) { check_table(constructions, run_construction); }

// ---------------------------------------------------------------------------
// finish() on hand-made spectra.
// ---------------------------------------------------------------------------

enum class spectrum { noise, holes, wide };

struct prepared {
    int p;
    double pad;
    double inner, outer;
    const char* tag;  // "F0" (copied from re/im) or a segmented tag (in place)
    spectrum kind;
    std::uint64_t expected[4];  // by element type, as all_elements
};

// Bin i of a hand-made spectrum, real and imaginary part.
template <class T>
void spectrum_bin(splitmix& g, spectrum kind, int i, int count, T& a, T& b)
{
    a = random_element<T>(g);
    b = random_element<T>(g);
    if (kind == spectrum::holes) {
        // Faint bins: positive magnitudes below the cut, and one just at it.
        if (i % 37 == 5) a = make<T>(5e-21L, 3e-21L), b = T();
        if (i % 41 == 6) a = T(), b = random_element<T>(g, 1e-30L);
        if (i % 43 == 7) a = make<T>(1e-20L, 0), b = T();
        // Empty bins: both ends, a run of three, pairs, single ones.
        const int empty[] = {0, 1, 2, 3, 7, 8, 100, count / 2 - 1, count / 2, count - 9,
                             count - 3, count - 2, count - 1};
        for (int e : empty)
            if (i == e) a = b = T();
    }
    if (kind == spectrum::wide) {
        // Magnitudes from about 1e-160 (squares below the normal range) to 1e100.
        const long double scale = std::pow(10.0L, static_cast<long double>(i % 27) * 10 - 160);
        a = random_element<T>(g, scale);
        b = random_element<T>(g, scale);
    }
}

const auto run_prepared = [](const prepared& c, std::uint64_t seed, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    const int n = c.p >= 1 ? 1 << c.p : 1;
    const std::vector<T> zeros(static_cast<std::size_t>(n), T());
    // "F0 raw" creates the output arrays; the spectrum is then written by hand.
    vesk4::vesk<T> v(zeros.data(), zeros.data(), n, c.p, "F0 raw", 0.0, 0.0);
    splitmix g{seed};
    const bool in_place = std::string(c.tag) != "F0";
    for (int i = 0; i < n; ++i) spectrum_bin(g, c.kind, i, n, in_place ? v.out_re[i] : v.re[i],
                                             in_place ? v.out_im[i] : v.im[i]);
    v.raw = false;
    v.rms = 0.75;
    v.pad_factor = c.pad;
    v.finish(c.inner, c.outer, c.tag);
    return hash_object(v, n);
};

constexpr spectrum S = spectrum::noise, H = spectrum::holes, W = spectrum::wide;

const std::vector<prepared> spectra = {
    {10, 1, 1, 1.5, "F0", H,  // K = 1
     {0x6628a204a7dbb005ull, 0x8ce6069ca1f90d96ull, 0x8311c95973c7b56bull, 0x722d194b890d0889ull}},
    {6, 1, 0.3, 0.6, "F0", S,  // K = 0: the d = 0 term alone
     {0x2c124adaba396ee5ull, 0xddb6be2505af9475ull, 0x75fe0893d215b09aull, 0x8684767017b9142full}},
    {11, 1, 100, 300, "F0", H,  // K = 360
     {0x2722436677342642ull, 0x60358c4ba6fe77abull, 0x678b1b0d90ea8410ull, 0x00eb27af0bce823full}},
    {10, 1, 200, 426, "F0", H,  // K = 511: two bins between the margins
     {0xde11d9b5107e2c1bull, 0x698358981c35e95aull, 0x0a236cd6e978ee15ull, 0x217a87099d43c4e0ull}},
    {10, 1.25, 3, 7, "FX", H,  // K = 10, in place
     {0xc1e4735030633411ull, 0x13d305d09d0502a6ull, 0xc08ee75306911ec2ull, 0xea7c5b37f3d738d1ull}},
    {12, 16, 8, 32, "FW", W,  // K = 614
     {0xa05abdbcb87e5374ull, 0xfa78993a0243e191ull, 0x8cf9a71dbd0a7801ull, 0x94c8ea1c036de41full}},
    {9, 1, 2.5, 9, "FC", W,  // K = 10
     {0x71fc31d2127a2520ull, 0xa3191a3e9e9d4372ull, 0xfd27bb5e14a2d30dull, 0x72da42aad9c207b5ull}},
};

TEST(SmoothingGuard, HandMadeSpectraKeepTheirBits) { check_table(spectra, run_prepared); }

// ---------------------------------------------------------------------------
// The lane sums themselves, AVX (where the processor has it) and SSE2, against
// the term-by-term loop: every count modulo the vector widths, one term to many.
// ---------------------------------------------------------------------------

TEST(KernelSums, LanesMatchTheTermByTermLoop)
{
    splitmix g{77};
    for (const std::size_t terms : {1u, 2u, 3u, 8u, 61u, 1229u}) {
        for (const std::size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 12u, 13u,
                                        15u, 16u, 17u, 255u, 256u, 1001u}) {
            std::vector<double> window(count + terms), denominator(terms);
            for (std::size_t i = 0; i < window.size(); ++i) {
                // Zeros, subnormals and a wide range of magnitudes.
                const int kind = static_cast<int>(g.next() % 8);
                const double v = std::fabs(static_cast<double>(g.value(false)));
                window[i] = kind == 0   ? 0.0
                            : kind == 1 ? v * 1e-310
                            : kind == 2 ? v * 1e150
                                        : v * std::pow(10.0, static_cast<int>(g.next() % 40) - 20);
            }
            for (std::size_t t = 0; t < terms; ++t)
                denominator[t] = 1.0 + std::fabs(static_cast<double>(g.value(false))) *
                                           std::pow(10.0, static_cast<int>(g.next() % 30));
            std::vector<double> want(count), avx(count + 1, -1.0), sse2(count + 1, -1.0);
            for (std::size_t i = 0; i < count; ++i) {
                double sum = 0.0;
                for (std::size_t t = 0; t < terms; ++t) sum += window[i + t] / denominator[t];
                want[i] = sum;
            }
            vesk4::detail::kernel_sums(window.data(), denominator.data(), terms, count,
                                       avx.data());
            vesk4::detail::kernel_sums_sse2(window.data(), denominator.data(), terms, count,
                                            sse2.data());
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_TRUE(same_bits(avx[i], want[i])) << terms << " terms, bin " << i << " of " << count;
                ASSERT_TRUE(same_bits(sse2[i], want[i])) << terms << " terms, bin " << i << " of " << count;
            }
            // Nothing is written past the last bin.
            EXPECT_EQ(avx[count], -1.0);
            EXPECT_EQ(sse2[count], -1.0);
        }
    }
}

// ---------------------------------------------------------------------------
// An inner width below about 1e-39 bins overflows c8 (divided by alpha eight
// times): such widths define no kernel and leave the output as the first stage
// left it, instead of turning every bin into NaN through inf * 0 at d = 0.
// ---------------------------------------------------------------------------

template <class T>
class OverflowingKernel : public ::testing::Test {};
TYPED_TEST_SUITE(OverflowingKernel, testref::element_types);

template <class T>
bool all_finite(const vesk4::vesk<T>& v)
{
    for (int i = 0; i < v.nfft; ++i)
        for (const T* a : {v.out_re, v.out_im})
            if (!std::isfinite(testref::first(a[i])) || !std::isfinite(testref::second(a[i])))
                return false;
    return true;
}

TYPED_TEST(OverflowingKernel, LeavesTheOutputAsComputed)
{
    using T = TypeParam;
    const int p = 6, n = 64;
    const std::vector<T> zeros(n, T());
    splitmix g{5};

    // finish() on a random spectrum, pad_factor 1.  alpha = 1e-39 overflows c8;
    // at 4e-39 c8 is huge but finite and the single term d = 0 smooths (K = 0).
    struct width_case {
        double inner, outer;
        bool kernel;
    };
    for (const width_case c : {width_case{1e-39, 2e-39, false}, width_case{1e-60, 3e-60, false},
                               width_case{4.9e-324, 1e-323, false},
                               width_case{4e-39, 8e-39, true}}) {
        vesk4::vesk<T> v(zeros.data(), zeros.data(), n, p, "", 0.0, 0.0);
        for (int i = 0; i < n; ++i) v.re[i] = random_element<T>(g), v.im[i] = random_element<T>(g);
        v.rms = 0.5;
        v.finish(c.inner, c.outer, "F0");
        ASSERT_TRUE(all_finite(v)) << c.inner;
        bool copy = true;
        long double power = 0;
        for (int i = 0; i < n; ++i) {
            copy = copy && same_bits(v.out_re[i], v.re[i]) && same_bits(v.out_im[i], v.im[i]);
            for (const T* a : {v.out_re, v.out_im})
                power += testref::first(a[i]) * testref::first(a[i]) +
                         testref::second(a[i]) * testref::second(a[i]);
        }
        EXPECT_EQ(copy, !c.kernel) << c.inner;
        if (c.kernel) {
            EXPECT_NEAR(power / (n * 0.25L), 1.0L, 1e-12) << c.inner;
        }
    }

    // A segmented construction (pad_factor 2^4): the sum as the transform wrote
    // it, the same as with widths that fail the ratio test.
    std::vector<T> x(100), y(100);
    for (int j = 0; j < 100; ++j) x[j] = random_element<T>(g), y[j] = random_element<T>(g);
    vesk4::vesk<T> tiny(x.data(), y.data(), 100, 4, "FX", 0.1, 10.0, 1e-41, 3e-41);
    vesk4::vesk<T> refused(x.data(), y.data(), 100, 4, "FX", 0.1, 10.0, 1.0, 1.4);
    ASSERT_EQ(tiny.nfft, refused.nfft);
    EXPECT_TRUE(all_finite(tiny));
    for (int i = 0; i < tiny.nfft; ++i) {
        ASSERT_TRUE(same_bits(tiny.out_re[i], refused.out_re[i])) << "bin " << i;
        ASSERT_TRUE(same_bits(tiny.out_im[i], refused.out_im[i])) << "bin " << i;
    }
}

}  // namespace
