// The front ends' windows (frontend/windows): the command line's text
// NAME[,P[,P..]] read into a window_choice, every refusal in words, and the
// weights' shared rules (lengths 0 and 1, periodic = the first n of n + 1
// symmetric weights, symmetry to rounding, a few exact values).  The weights themselves
// are compared with scipy's by the Python tests (test_get_window.py).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/windows/window_weights.hpp"
#include "vesk/parallel.hpp"

namespace {

using vesk4::frontend::parse_window_choice;
using vesk4::frontend::window_arity_error;
using vesk4::frontend::window_choice;
using vesk4::frontend::window_weights;

// Each text goes through parse_window_choice, and window_text then writes the result back. Both
// directions are checked from one row, so a new spelling needs its name, its parameters and the
// text expected back.
TEST(WindowChoice, ReadsNameAndParameters)
{
    struct row {
        const char* text;
        const char* name;
        std::vector<double> parameters;
    };
    const row rows[] = {
        {"hann", "hann", {}},
        {"tukey,0.25", "tukey", {0.25}},
        {"kaiser,+8.6", "kaiser", {8.6}},
        {"general_gaussian,1.5,7", "general_gaussian", {1.5, 7.0}},
        {"general_cosine,0.5,0.3,0.2", "general_cosine", {0.5, 0.3, 0.2}},
        {"taylor,4,30,0", "taylor", {4, 30, 0}},
        {"GX,40", "GX", {40}},
        {"chebwin,1e2", "chebwin", {100}},
    };
    for (const row& r : rows) {
        const window_choice s = parse_window_choice(r.text);
        EXPECT_EQ(s.name, r.name) << r.text;
        EXPECT_EQ(s.parameters, r.parameters) << r.text;
        // The text normally comes back as it was given. Two rows come back in a shorter form:
        // "+8.6" loses its sign and "1e2" becomes 100. The first is picked by its leading k, so
        // another row starting with k would also be compared with "kaiser,8.6". The std::string
        // makes the second comparison one of characters rather than pointers.
        EXPECT_EQ(vesk4::frontend::window_text(s), r.text[0] == 'k' ? "kaiser,8.6"
                                                   : std::string(r.text) == "chebwin,1e2" ? "chebwin,100"
                                                                                          : r.text);
    }
    // An empty field is NaN: exponential's center in the middle.
    const window_choice e = parse_window_choice("exponential,,3");
    // An ASSERT, because the next lines index both parameters.
    ASSERT_EQ(e.parameters.size(), 2u);
    // NaN is unequal to itself, so this case cannot sit in the table above, where EXPECT_EQ on the
    // vectors would fail.
    EXPECT_TRUE(std::isnan(e.parameters[0]));
    EXPECT_EQ(e.parameters[1], 3.0);
    // The NaN is written as an empty field again, so the text survives the round trip.
    EXPECT_EQ(vesk4::frontend::window_text(e), "exponential,,3");
}

TEST(WindowChoice, RefusesInWords)
{
    struct row {
        const char* text;
        bool arity;         // window_arity_error rather than a plain invalid_argument
        // Only a fragment, looked up with find, so the rest of the message may change freely.
        const char* words;  // in the message
    };
    // "Hann" shows that names are case-sensitive, and the empty text counts as an unknown name.
    // 1e999 is beyond the range of a double and is refused rather than read as infinity.
    const row rows[] = {
        {"hanning", false, "unknown window \"hanning\""},
        {"Hann", false, "unknown window"},
        {"", false, "unknown window"},
        {"kaiser", true, "needs parameters"},
        {"GX", true, "needs parameters"},
        {"hann,1", true, "takes 0 parameters, got 1"},
        {"tukey,0.5,2", true, "from 0 to 1 parameters, got 2"},
        {"general_gaussian,1", true, "takes 2 parameters, got 1"},
        {"dpss,3,2", true, "takes 1 parameter, got 2"},
        {"kaiser,beta", false, "parameter \"beta\" is not a number"},
        {"kaiser,1e999", false, "is not a number"},
    };
    for (const row& r : rows) {
        try {
            parse_window_choice(r.text);
            // Reached only when the call above did not throw; without it an accepted text would
            // pass unnoticed. It does not end the test, so the remaining rows still run.
            ADD_FAILURE() << r.text << " was accepted";
        } catch (const window_arity_error& e) {
            // The narrower error type is caught first, so each handler can tell which kind arrived
            // and compare it with the row's flag.
            EXPECT_TRUE(r.arity) << r.text << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(r.arity) << r.text << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
        }
    }
}

TEST(WindowWeights, RefusesWhatTheWindowCannotTake)
{
    struct row {
        window_choice choice;
        std::size_t n;
        // True asks for the periodic window, false for the symmetric one.
        bool fftbins;
        const char* words;
    };
    // The dpss row with NW 4 at length 8 sits on the limit: half the length is 4, and equality is
    // refused. The two kbd rows part its rules: the first has an even length but is periodic, the
    // second is symmetric but has the odd length 7.
    const row rows[] = {
        {{"tukey", {NAN}}, 8, true, "alpha must be a number"},
        {{"dpss", {4.0}}, 8, true, "NW must be less than half the length"},
        {{"dpss", {0.0}}, 8, true, "NW must be positive"},
        {{"dpss", {NAN}}, 8, false, "NW must be a number"},
        {{"kbd", {4.0}}, 8, true, "only symmetric"},
        {{"kbd", {4.0}}, 7, false, "only for an even length"},
        {{"exponential", {2.0}}, 8, false, "give no center"},
        {{"taylor", {0.0}}, 8, true, "nbar must be a whole number"},
        {{"taylor", {2.5}}, 8, true, "nbar must be a whole number"},
        {{"GX", {0.0}}, 8, true, "positive, finite width"},
        {{"GX", {INFINITY}}, 8, true, "positive, finite width"},
        {{"nope", {}}, 8, true, "unknown window"},
    };
    for (const row& r : rows) {
        try {
            window_weights(r.choice, r.n, r.fftbins);
            ADD_FAILURE() << r.choice.name << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(r.words), std::string::npos) << e.what();
        }
    }
    // These choices are built by hand and never pass through the parser, so window_weights has to
    // check the parameter count itself: one too few for kaiser, one too many for hann.
    EXPECT_THROW(window_weights({"kaiser", {}}, 8), window_arity_error);
    EXPECT_THROW(window_weights({"hann", {1.0}}, 8), window_arity_error);
}

// Every named window: ones at 1 sample, none at 0, symmetric when asked, and
// the periodic window the first n weights of the symmetric window of n + 1.
TEST(WindowWeights, SharedRules)
{
    // Windows that need parameters get them here. The dpss value 0.9 fits the shortest length
    // looped over below: at n = 2, NW must stay under 1.
    const window_choice choices[] = {
        {"boxcar", {}}, {"triang", {}}, {"blackman", {}}, {"hamming", {}}, {"hann", {}},
        {"bartlett", {}}, {"flattop", {}}, {"parzen", {}}, {"bohman", {}}, {"blackmanharris", {}},
        {"nuttall", {}}, {"barthann", {}}, {"cosine", {}}, {"exponential", {}}, {"tukey", {}},
        {"taylor", {}}, {"lanczos", {}}, {"kaiser", {8.6}}, {"gaussian", {2.5}},
        {"general_gaussian", {1.5, 3}}, {"general_cosine", {0.5, 0.5}}, {"general_hamming", {0.6}},
        {"dpss", {0.9}}, {"chebwin", {80}}, {"tukey", {0.3}}};
    for (const window_choice& s : choices) {
        EXPECT_TRUE(window_weights(s, 0).empty()) << s.name;
        // Length 1 gives a single one even for dpss with NW 0.9, which is not less than half of
        // that length.
        EXPECT_EQ(window_weights(s, 1), std::vector<double>{1.0}) << s.name;
        for (std::size_t n : {2u, 7u, 8u, 31u}) {
            const std::vector<double> sym = window_weights(s, n, false);
            ASSERT_EQ(sym.size(), n);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR(sym[i], sym[n - 1 - i], 1e-14) << s.name << " n " << n << " i " << i;
            // For hann and n = 4, the five symmetric weights 0, 0.5, 1, 0.5, 0 lose their last and
            // leave 0, 0.5, 1, 0.5. The comparison is exact, unlike the symmetry check above,
            // which allows for rounding.
            std::vector<double> longer = window_weights(s, n + 1, false);
            longer.pop_back();
            EXPECT_EQ(window_weights(s, n, true), longer) << s.name << " n " << n;
        }
    }
}

TEST(WindowWeights, ExactValues)
{
    EXPECT_EQ(window_weights({"hann", {}}, 5, false), (std::vector<double>{0, 0.5, 1, 0.5, 0}));
    EXPECT_EQ(window_weights({"han", {}}, 4, true), (std::vector<double>{0, 0.5, 1, 0.5}));
    // At an even length triang has no zero at its ends and two equal weights in the middle, while
    // bartlett below starts and ends at zero.
    EXPECT_EQ(window_weights({"triang", {}}, 4, false), (std::vector<double>{0.25, 0.75, 0.75, 0.25}));
    EXPECT_EQ(window_weights({"bartlett", {}}, 5, false), (std::vector<double>{0, 0.5, 1, 0.5, 0}));
    EXPECT_EQ(window_weights({"tukey", {0.0}}, 3, false), (std::vector<double>{1, 1, 1}));
    // Tukey's parameter runs from the boxcar at 0 to the hann window at 1, and the latter must
    // match exactly.
    EXPECT_EQ(window_weights({"tukey", {1.0}}, 5, false), window_weights({"hann", {}}, 5, false));
    EXPECT_EQ(window_weights({"F0", {}}, 3), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(window_weights({"kaiser", {0.0}}, 4), (std::vector<double>{1, 1, 1, 1}));
    const std::vector<double> k = window_weights({"kaiser", {5.0}}, 3, false);
    // The end weights are I0(0) / I0(5) with I0(0) = 1, and the middle one is I0(5) / I0(5), hence
    // exactly 1.
    EXPECT_NEAR(k[0], 1 / 27.239871823604442, 1e-16);  // 1 / I0(5)
    EXPECT_EQ(k[1], 1.0);
}

// A long window is computed a block of samples at a time on the library's
// threads: the same bits on one thread and on four.
TEST(WindowWeights, SameBitsOnAnyThreadCount)
{
    const window_choice choices[] = {{"hann", {}}, {"kaiser", {14}}, {"chebwin", {100}}, {"taylor", {}},
                                 {"general_gaussian", {1.5, 9000}}, {"exponential", {}}, {"cosine", {}}};
    const std::size_t n = 100003;  // several blocks, and an odd length
    for (const window_choice& s : choices) {
        // The thread count is a setting of the library, not an argument, so it has to be set
        // before each computation it should affect.
        vesk4::set_thread_count(1);
        const std::vector<double> one = window_weights(s, n);
        vesk4::set_thread_count(4);
        const std::vector<double> four = window_weights(s, n);
        EXPECT_EQ(one, four) << s.name;
    }
    // The setting outlives this test, so it is put back to 0 for the tests that run after it in
    // the same process.
    vesk4::set_thread_count(0);
}

}  // namespace
