// Moving an analyzer: the arrays change owner, the moved-to object holds the
// results bit for bit, the moved-from one has null arrays and can be
// destroyed, assigned to or refused by the methods; nothing leaks or is freed
// twice (the sanitizer build checks both).  Copying stays impossible.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/element_types.hpp"
#include "support/reference.hpp"
#include "vesk/vesk.hpp"

namespace {

using testref::make;
using testref::same_bits;

template <class T>
struct MoveTest : ::testing::Test {};
TYPED_TEST_SUITE(MoveTest, testref::element_types);

// One construction of each kind that leaves output arrays: plain, smoothed,
// windowed and segmented.
struct construction {
    int n;
    int p;
    const char* mode;
    double par[4];
};
const construction constructions[] = {
    {100, 7, "F0 raw", {0, 0, 0, 0}},
    {256, 8, "F0", {2.0, 5.0, 0, 0}},
    {200, 8, "F16 raw", {0, 0, 0, 0}},
    {200, 6, "FC raw", {0.1, 20.0, 0, 0}},
};

template <class T>
vesk4::vesk<T> analyse(const construction& c, int seed)
{
    std::vector<T> x(static_cast<std::size_t>(c.n)), y(x.size());
    for (int j = 0; j < c.n; ++j) {
        x[j] = make<T>(0.01L * ((j * 37 + seed) % 101) - 0.5L, 0.25L * (j % 3));
        y[j] = make<T>(0.02L * ((j * 11 + seed) % 53) - 0.5L, -0.125L * (j % 5));
    }
    return vesk4::vesk<T>(x.data(), y.data(), c.n, c.p, c.mode, c.par[0], c.par[1], c.par[2],
                          c.par[3]);
}

// Lengths of the arrays after construction: re/im, out_re/out_im.
template <class T>
bool holds_same(const vesk4::vesk<T>& a, const vesk4::vesk<T>& b, std::size_t work,
                std::size_t out)
{
    if (a.nfft != b.nfft || !same_bits(a.pad_factor, b.pad_factor) || !same_bits(a.rms, b.rms) ||
        a.raw != b.raw)
        return false;
    for (std::size_t k = 0; k < work; ++k)
        if (!same_bits(a.re[k], b.re[k]) || !same_bits(a.im[k], b.im[k])) return false;
    for (std::size_t k = 0; k < out; ++k)
        if (!same_bits(a.out_re[k], b.out_re[k]) || !same_bits(a.out_im[k], b.out_im[k]))
            return false;
    return true;
}

template <class T>
void expect_no_arrays(const vesk4::vesk<T>& a)
{
    EXPECT_EQ(a.re, nullptr);
    EXPECT_EQ(a.im, nullptr);
    EXPECT_EQ(a.out_re, nullptr);
    EXPECT_EQ(a.out_im, nullptr);
}

std::size_t work_length(const construction& c)
{
    const bool segmented = std::string(c.mode).find("FC") != std::string::npos;
    return segmented ? static_cast<std::size_t>(c.n) : std::size_t(1) << c.p;
}

TYPED_TEST(MoveTest, CopyingIsImpossibleAndMovingCannotThrow)
{
    using A = vesk4::vesk<TypeParam>;
    static_assert(!std::is_copy_constructible<A>::value, "copying stays deleted");
    static_assert(!std::is_copy_assignable<A>::value, "copying stays deleted");
    static_assert(std::is_nothrow_move_constructible<A>::value, "vectors move, not copy");
    static_assert(std::is_nothrow_move_assignable<A>::value, "");
}

TYPED_TEST(MoveTest, MoveConstructionTakesTheArraysAndTheResults)
{
    for (const construction& c : constructions) {
        SCOPED_TRACE(c.mode);
        const vesk4::vesk<TypeParam> expected = analyse<TypeParam>(c, 1);
        vesk4::vesk<TypeParam> source = analyse<TypeParam>(c, 1);
        TypeParam* const arrays[] = {source.re, source.im, source.out_re, source.out_im};
        const int nfft = source.nfft;

        vesk4::vesk<TypeParam> moved(std::move(source));
        EXPECT_EQ(moved.re, arrays[0]);
        EXPECT_EQ(moved.im, arrays[1]);
        EXPECT_EQ(moved.out_re, arrays[2]);
        EXPECT_EQ(moved.out_im, arrays[3]);
        EXPECT_TRUE(holds_same(moved, expected, work_length(c), static_cast<std::size_t>(nfft)));
        expect_no_arrays(source);
    }
}

TYPED_TEST(MoveTest, MoveAssignmentReleasesTheOldArraysAndTakesTheNew)
{
    const construction& small = constructions[0];
    for (const construction& c : constructions) {
        SCOPED_TRACE(c.mode);
        const vesk4::vesk<TypeParam> expected = analyse<TypeParam>(c, 2);
        vesk4::vesk<TypeParam> target = analyse<TypeParam>(small, 3);
        vesk4::vesk<TypeParam> source = analyse<TypeParam>(c, 2);
        target = std::move(source);
        EXPECT_TRUE(holds_same(target, expected, work_length(c),
                               static_cast<std::size_t>(expected.nfft)));
        expect_no_arrays(source);

        // A moved-from object takes new results, and gives them up again.
        source = std::move(target);
        EXPECT_TRUE(holds_same(source, expected, work_length(c),
                               static_cast<std::size_t>(expected.nfft)));
        expect_no_arrays(target);
    }
}

TYPED_TEST(MoveTest, SelfMoveAssignmentKeepsEverything)
{
    const construction& c = constructions[1];
    const vesk4::vesk<TypeParam> expected = analyse<TypeParam>(c, 4);
    vesk4::vesk<TypeParam> a = analyse<TypeParam>(c, 4);
    vesk4::vesk<TypeParam>& alias = a;
    a = std::move(alias);
    EXPECT_TRUE(holds_same(a, expected, work_length(c), static_cast<std::size_t>(a.nfft)));
}

TYPED_TEST(MoveTest, AnalyzersLiveInAVectorThatGrows)
{
    std::vector<vesk4::vesk<TypeParam>> all;  // no reserve: every growth moves them
    for (int seed = 0; seed < 9; ++seed)
        all.push_back(analyse<TypeParam>(constructions[seed % 4], seed));
    for (int seed = 0; seed < 9; ++seed) {
        const construction& c = constructions[seed % 4];
        const vesk4::vesk<TypeParam> expected = analyse<TypeParam>(c, seed);
        EXPECT_TRUE(holds_same(all[seed], expected, work_length(c),
                               static_cast<std::size_t>(expected.nfft)))
            << "analyzer " << seed;
    }
    all.erase(all.begin() + 2);  // moves the later ones down by one
    EXPECT_EQ(all.size(), 8u);
}

// The methods judge the arrays by the ones the object holds: a moved-from
// object has none and is refused, not read out of bounds.
TYPED_TEST(MoveTest, MethodsOfAMovedFromObjectAreRefused)
{
    vesk4::vesk<TypeParam> source = analyse<TypeParam>(constructions[0], 5);
    vesk4::vesk<TypeParam> moved(std::move(source));
    EXPECT_THROW(source.cooley(), std::invalid_argument);
    EXPECT_THROW(source.f1(), std::invalid_argument);
    EXPECT_THROW(source.finish(1.0, 1.5, "F0"), std::invalid_argument);
}

}  // namespace
