// The four-lane butterflies of double elements against the defined butterfly
// (vesk/transform/butterfly.hpp), bit for bit: random twiddles with full 64-bit significands and operands
// chosen to be hard (cancellation, signed zeros, tiny, subnormal, huge,
// infinite and not-a-number values).  Infinite and not-a-number values enter
// as the multiplied operand only: where two different not-a-number values
// meet in a sum, which one comes out depends on the compiler's operand order,
// in the plain form as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/generators.hpp"
#include "vesk/transform/butterfly.hpp"
#include "vesk/transform/lanes.hpp"
#include "vesk/support/fast_forms.hpp"

namespace {

using testref::splitmix;
using vesk4::detail::split_twiddles;

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using vesk4::detail::split;

// The defined butterfly, as the plain stages form it from table values (the
// twiddles kept out of reach of constant folding, which would turn -1 * x
// into -x and so flip the sign of a not-a-number).
__attribute__((noinline)) void reference(double& are, double& aim, double& bre, double& bim,
                                         long double c, long double s)
{
    volatile long double vc = c, vs = s;
    vesk4::detail::butterfly(are, aim, bre, bim, vc, vs);
}

// A double operand of one of several hard kinds, for twiddle (c, s); without
// `special` never infinite or not a number.
double operand(splitmix& g, long double c, long double s, double other, bool special = true)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::uint64_t kind = g.next() % 12;
    if (!special && (kind == 5 || kind == 6)) kind = 11;
    switch (kind) {
    case 0: return 0.0;
    case 1: return -0.0;
    case 2: return std::ldexp(static_cast<double>(g.unit()), -1040);  // subnormal
    case 3: return std::ldexp(static_cast<double>(g.unit()), -950);   // near the tiny limit
    case 4: return std::ldexp(static_cast<double>(g.unit()), 1000);   // huge
    case 5: return g.next() % 2 ? inf : -inf;
    case 6: return std::numeric_limits<double>::quiet_NaN();
    case 7:  // cancels c * other against s * this, or the reverse
        return s != 0 ? static_cast<double>(c * other / s) : 1.0;
    case 8: return static_cast<double>(s * other / (c != 0 ? c : 1.0L));
    case 9: return static_cast<double>(g.next() % 4096) / 64.0;  // few significant bits
    default: return static_cast<double>(g.unit());
    }
}

long double twiddle(splitmix& g)
{
    switch (g.next() % 10) {
    case 0: return -0.0L;
    case 1: return 1.0L;
    case 2: return -1.0L;
    case 3: return static_cast<long double>(static_cast<double>(g.unit()));  // exact double
    default: return g.unit();
    }
}

// One span of butterflies through the lanes of `span_form` and through the
// extended form: the number of entries in which the two differ.
template <class SpanForm>
std::size_t span_mismatches(const std::vector<long double>& c, const std::vector<long double>& s,
                            std::vector<double> re, std::vector<double> im, SpanForm span_form)
{
    const std::size_t span = c.size();
    std::vector<double> ch(span), cl(span), sh(span), sl(span);
    for (std::size_t j = 0; j < span; ++j) {
        split(c[j], ch[j], cl[j]);
        split(s[j], sh[j], sl[j]);
    }
    std::vector<double> want_re = re, want_im = im;
    for (std::size_t j = 0; j < span; ++j)
        reference(want_re[j], want_im[j], want_re[span + j], want_im[span + j], c[j], s[j]);
    span_form(re.data(), im.data(), span, span,
              split_twiddles{ch.data(), cl.data(), sh.data(), sl.data()}, false);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < 2 * span; ++i)
        if (!same(re[i], want_re[i]) || !same(im[i], want_im[i])) ++mismatches;
    return mismatches;
}

// One span of butterflies, twiddles c, s and entries re/im (halves span
// apart), through the four lanes (and the eight, where the processor has
// them) and through the extended form: the number of entries in which they
// differ.
std::size_t span_mismatches(const std::vector<long double>& c, const std::vector<long double>& s,
                            const std::vector<double>& re, const std::vector<double>& im)
{
    std::size_t mismatches = span_mismatches(c, s, re, im, vesk4::detail::span_avx2);
    if (vesk4::detail::eight_lanes())
        mismatches += span_mismatches(c, s, re, im, vesk4::detail::span_avx512);
    return mismatches;
}

TEST(Lanes, SpansMatchTheExtendedFormBitForBit)
{
    if (!vesk4::detail::lane_forms()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    splitmix g{42};
    const std::size_t span = 64;
    std::size_t mismatches = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<long double> c(span), s(span);
        std::vector<double> re(2 * span), im(2 * span);
        for (std::size_t j = 0; j < span; ++j) {
            c[j] = twiddle(g);
            s[j] = twiddle(g);
            re[j] = static_cast<double>(g.unit()) * 8;
            im[j] = static_cast<double>(g.unit()) * 8;
            const double x = static_cast<double>(g.unit());
            re[span + j] = x;
            im[span + j] = operand(g, c[j], s[j], x);
            if (g.next() % 3 == 0) re[span + j] = operand(g, s[j], c[j], im[span + j]);
        }
        mismatches += span_mismatches(c, s, re, im);
    }
    EXPECT_EQ(mismatches, 0u);
}

// Products whose exact value lies within a few 64-bit units of a midpoint
// between two doubles: there rounding to 64 bits first and then to double
// (the extended form) can differ from rounding the exact value once, and the
// lanes must follow the extended form.  With twiddle (c, s) and b = (x, y),
// y = -(half a unit of x + k quarter 64-bit units) / s puts c x - s y and
// s x + c y next to midpoints for c = 1; c just below 1 moves them by less
// than a 64-bit unit.
TEST(Lanes, ProductsNextToAMidpointFollowTheExtendedForm)
{
    if (!vesk4::detail::lane_forms()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    splitmix g{2024};
    const long double cosines[] = {1.0L, 1.0L - 0x1p-63L, 1.0L - 0x1p-62L};
    const long double sines[] = {1.0L, 0.5L, -1.0L};
    const std::size_t span = 64;
    std::size_t mismatches = 0, hazards = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<long double> c(span), s(span);
        std::vector<double> re(2 * span), im(2 * span);
        for (std::size_t j = 0; j < span; ++j) {
            c[j] = cosines[g.next() % 3];
            s[j] = sines[g.next() % 3];
            const int k = static_cast<int>(g.next() % 9) - 4;  // quarter 64-bit units
            double x = std::ldexp(1.0 + static_cast<double>(g.next() >> 12) * 0x1p-52,
                                  static_cast<int>(g.next() % 41) - 20);
            if (g.next() % 2) x = -x;
            const double unit = std::ldexp(1.0, std::ilogb(x) - 52);
            const double offset = unit / 2 + k * unit * 0x1p-13;
            re[j] = static_cast<double>(g.unit());
            im[j] = static_cast<double>(g.unit());
            re[span + j] = x;
            im[span + j] = static_cast<double>(-std::copysign(offset, x) / s[j]);
            // the extended form against one rounding of the exact value
            const __float128 exact = static_cast<__float128>(c[j]) * x -
                                     static_cast<__float128>(s[j]) * im[span + j];
            const long double ext = c[j] * x - s[j] * im[span + j];
            if (static_cast<double>(ext) != static_cast<double>(exact)) ++hazards;
        }
        mismatches += span_mismatches(c, s, re, im);
    }
    EXPECT_GT(hazards, 100u) << "the fixture must meet double-rounding cases";
    EXPECT_EQ(mismatches, 0u);
}

TEST(Lanes, FirstTwoStagesMatchTheExtendedForm)
{
    if (!vesk4::detail::lane_forms()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    splitmix g{7};
    const std::size_t length = 256;
    std::vector<double> re(length), im(length);
    // Two different not-a-number values meeting in a sum give either one,
    // as the compiler orders the operands; every other value is compared.
    for (std::size_t i = 0; i < length; ++i) {
        re[i] = operand(g, 1, 1, static_cast<double>(g.unit()), false);
        im[i] = operand(g, 1, 1, static_cast<double>(g.unit()), false);
    }
    std::vector<double> want_re = re, want_im = im;
    const long double minus_one = -1.0L, minus_zero = -0.0L;
    for (std::size_t k = 0; k < length; k += 2)
        reference(want_re[k], want_im[k], want_re[k + 1], want_im[k + 1], minus_one, minus_zero);
    for (std::size_t k = 0; k < length; k += 4) {
        reference(want_re[k], want_im[k], want_re[k + 2], want_im[k + 2], minus_zero, 1.0L);
        reference(want_re[k + 1], want_im[k + 1], want_re[k + 3], want_im[k + 3], minus_one,
                  minus_zero);
    }
    vesk4::detail::first_stages_avx2(re.data(), im.data(), length);
    for (std::size_t i = 0; i < length; ++i) {
        EXPECT_TRUE(same(re[i], want_re[i])) << "re[" << i << "]";
        EXPECT_TRUE(same(im[i], want_im[i])) << "im[" << i << "]";
    }
}

// Complex elements: both parts of an element with the element's twiddle.
TEST(Lanes, ComplexElementSpansMatchTheExtendedForm)
{
    if (!vesk4::detail::lane_forms()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    splitmix g{99};
    const std::size_t span = 32;  // elements
    std::size_t mismatches = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<long double> c(span), s(span);
        std::vector<double> ch(span), cl(span), sh(span), sl(span);
        std::vector<double> re(4 * span), im(4 * span);  // parts
        for (std::size_t j = 0; j < span; ++j) {
            c[j] = twiddle(g);
            s[j] = twiddle(g);
            split(c[j], ch[j], cl[j]);
            split(s[j], sh[j], sl[j]);
            for (std::size_t k = 0; k < 2; ++k) {
                re[2 * j + k] = static_cast<double>(g.unit()) * 8;
                im[2 * j + k] = static_cast<double>(g.unit()) * 8;
                const double x = static_cast<double>(g.unit());
                re[2 * (span + j) + k] = x;
                im[2 * (span + j) + k] = operand(g, c[j], s[j], x);
            }
        }
        std::vector<double> want_re = re, want_im = im;
        for (std::size_t j = 0; j < span; ++j)
            for (std::size_t k = 0; k < 2; ++k)
                reference(want_re[2 * j + k], want_im[2 * j + k], want_re[2 * (span + j) + k],
                          want_im[2 * (span + j) + k], c[j], s[j]);
        vesk4::detail::span_pairs_avx2(re.data(), im.data(), span, span,
                                       split_twiddles{ch.data(), cl.data(), sh.data(), sl.data()});
        for (std::size_t i = 0; i < re.size(); ++i)
            if (!same(re[i], want_re[i]) || !same(im[i], want_im[i])) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(Lanes, ComplexElementFirstStagesMatchTheExtendedForm)
{
    if (!vesk4::detail::lane_forms()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    splitmix g{3};
    const std::size_t length = 128;  // elements
    std::vector<double> re(2 * length), im(2 * length);
    for (std::size_t i = 0; i < 2 * length; ++i) {
        re[i] = operand(g, 1, 1, static_cast<double>(g.unit()), false);
        im[i] = operand(g, 1, 1, static_cast<double>(g.unit()), false);
    }
    std::vector<double> want_re = re, want_im = im;
    const long double minus_one = -1.0L, minus_zero = -0.0L;
    auto pair = [&](std::size_t a, std::size_t b, long double cw, long double sw) {
        for (std::size_t k = 0; k < 2; ++k)
            reference(want_re[2 * a + k], want_im[2 * a + k], want_re[2 * b + k], want_im[2 * b + k],
                      cw, sw);
    };
    for (std::size_t e = 0; e < length; e += 2) pair(e, e + 1, minus_one, minus_zero);
    for (std::size_t e = 0; e < length; e += 4) {
        pair(e, e + 2, minus_zero, 1.0L);
        pair(e + 1, e + 3, minus_one, minus_zero);
    }
    vesk4::detail::first_stages_pairs_avx2(re.data(), im.data(), length);
    for (std::size_t i = 0; i < 2 * length; ++i) {
        EXPECT_TRUE(same(re[i], want_re[i])) << "re part " << i;
        EXPECT_TRUE(same(im[i], want_im[i])) << "im part " << i;
    }
}

}  // namespace
