// The forms of short-time values: magnitudes and angles of complex pairs, the
// unwrapped phase (numpy.unwrap's rule: jumps of pi or more become jumps below
// pi by whole turns, exactly pi kept in its sign), and the coherence.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/short_time/value_forms.hpp"

namespace {

using namespace vesk4::frontend;

const double pi = 3.141592653589793;

TEST(ValueForms, MagnitudesAndAngles)
{
    const std::vector<double> pairs{3, 4, -1, 0, 0, -2, 0, 0};
    std::vector<double> m(4), a(4);
    magnitudes(pairs.data(), 4, m.data());
    angles(pairs.data(), 4, a.data());
    EXPECT_EQ(m, (std::vector<double>{5, 1, 2, 0}));
    EXPECT_EQ(a, (std::vector<double>{std::atan2(4.0, 3.0), pi, -pi / 2, 0}));
}

TEST(ValueForms, UnwrapTakesWholeTurnsOutOfJumps)
{
    struct row {
        std::vector<double> in, out;
    };
    const row rows[] = {
        {{}, {}},
        {{1.0}, {1.0}},
        {{0.0, 3.0, -3.0}, {0.0, 3.0, -3.0 + 2 * pi}},   // the jump of -6 is one turn short
        {{0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0, 3.0}},    // jumps below pi stay
        {{0.0, pi}, {0.0, pi}},                          // a jump of exactly pi stays pi
        {{0.0, -pi}, {0.0, -pi}},                        // and -pi stays -pi
        {{0.0, 7.0}, {0.0, 7.0 - 2 * pi}},               // more than a turn
        {{3.0, -3.0, 3.0, -3.0}, {3.0, -3.0 + 2 * pi, 3.0, -3.0 + 2 * pi}},
    };
    for (const row& r : rows) {
        std::vector<double> v = r.in;
        unwrap(v.data(), v.size());
        ASSERT_EQ(v.size(), r.out.size());
        for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], r.out[k], 1e-15) << k;
    }
    std::vector<long double> l{0.0L, 3.0L, -3.0L};
    unwrap(l.data(), l.size());
    EXPECT_NEAR(static_cast<double>(l[2]), -3.0 + 2 * pi, 1e-15);
}

TEST(ValueForms, CoherenceOfASignalWithItselfIsOne)
{
    const std::vector<double> pxx{2.0, 0.5}, pxy{2.0, 0.0, 0.0, 0.5};
    std::vector<double> c(2);
    coherence(pxx.data(), pxx.data(), pxy.data(), 2, c.data());
    EXPECT_EQ(c, (std::vector<double>{1.0, 1.0}));
}

TEST(ValueForms, Names)
{
    for (const char* name : {"psd", "magnitude", "angle", "phase"})
        EXPECT_STREQ(spectrogram_form_name(spectrogram_form_from_name(name)), name);
    EXPECT_THROW(spectrogram_form_from_name("complex"), std::invalid_argument);
}

}  // namespace
