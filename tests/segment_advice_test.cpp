// The segmented modes' advice: the largest sigma quoted is one the library
// accepts (also as the rounded text shows it), one step more is refused, and
// the largest sigma for a memory bound fits it while a larger one does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "frontend/short_time/segment_advice.hpp"

using namespace vesk4::frontend;

namespace {

// The number after `key` in text.
double number_after(const std::string& text, const std::string& key)
{
    const auto at = text.find(key);
    if (at == std::string::npos) return NAN;
    return std::strtod(text.c_str() + at + key.size(), nullptr);
}

mode_values with_sigma(double sigma)
{
    mode_values v;
    v.freq = 0.1;
    v.sigma = sigma;
    return v;
}

}  // namespace

TEST(SegmentAdvice, TheLargestSigmaQuotedIsAccepted)
{
    struct row { const char* mode; long long n; int p; double sigma; double interval; const char* why; };
    const row rows[] = {
        {"FX raw", 220500, 18, 8820, 1 / 44100.0, "makes segments longer than 2^30 entries"},
        {"FE", 5000, 20, 4000, 0.0, "makes segments longer than 2^30 entries"},
        {"FC raw", 3000, 8, 3500, 1e-3, "exceeds the signal's 3 s (3000 samples)"},
        {"FW raw", 100, 4, 101, 0.0, "exceeds the signal's 100 samples"},
    };
    for (const row& r : rows) {
        const mode_choice mode = check_mode(r.mode);
        std::string library;
        const std::string advice = sigma_advice(element::real, mode, with_sigma(r.sigma), r.n, r.p, r.interval, &library);
        SCOPED_TRACE(advice);
        EXPECT_NE(advice.find(r.why), std::string::npos);
        EXPECT_FALSE(library.empty());
        const vesk4::description d = describe_construction(element::real, mode, with_sigma(r.sigma), r.n, r.p);
        EXPECT_EQ(library, d.refusal_text);
        // The largest sigma, as shown (seconds where the interval is known), is accepted.
        const double shown = r.interval > 0 ? number_after(advice, "fits is ") / r.interval
                                            : number_after(advice, "fits is ");
        ASSERT_GT(shown, 0);
        EXPECT_LE(shown, d.largest_sigma);
        EXPECT_GT(shown, d.largest_sigma * 0.99);
        EXPECT_EQ(describe_construction(element::real, mode, with_sigma(shown), r.n, r.p).refused,
                  vesk4::refusal::none);
        EXPECT_NE(describe_construction(element::real, mode, with_sigma(d.largest_sigma * 1.01), r.n, r.p).refused,
                  vesk4::refusal::none);
        // Accepted sigmas get no advice.
        EXPECT_EQ(sigma_advice(element::real, mode, with_sigma(shown), r.n, r.p, r.interval), "");
    }
    EXPECT_EQ(sigma_advice(element::real, check_mode("F0"), mode_values(), 100, 7, 0.0), "");
}

TEST(SegmentAdvice, TheLargestSigmaForMemoryFitsIt)
{
    const mode_choice mode = check_mode("FX raw");
    const long long n = 220500;
    const int p = 18;
    const double available = 2.0 * 1024 * 1024 * 1024;
    const std::string advice = memory_advice(element::real, mode, with_sigma(882), n, p, 1 / 44100.0, available);
    SCOPED_TRACE(advice);
    auto bytes = [&](double sigma) { return estimate_cost(element::real, plan_analysis(mode, with_sigma(sigma), n, p)).bytes; };
    EXPECT_NE(advice.find("sigma = 0.02 s (882 samples) needs about " + byte_text(bytes(882))), std::string::npos);
    const double sigma = number_after(advice, "(") > 0 ? number_after(advice.substr(advice.find("fits in")), "(") : NAN;
    ASSERT_GT(sigma, 0);
    EXPECT_LE(bytes(sigma), available);
    EXPECT_GT(bytes(sigma * 1.01), available);
    EXPECT_NE(advice.find("padded by 2^p = 262144"), std::string::npos);
    // Nothing fits when even the smallest sigma needs more than there is.
    EXPECT_NE(memory_advice(element::real, mode, with_sigma(882), n, p, 0.0, 1000.0).find("no sigma fits"),
              std::string::npos);
}

TEST(SegmentAdvice, SigmaTextRoundsDown)
{
    EXPECT_EQ(sigma_text(905.0937, 0.0), "905.09 samples");
    EXPECT_EQ(sigma_text(905.0937, 1 / 44100.0), "0.0205 s (905.09 samples)");
    EXPECT_EQ(sigma_text(264600, 1 / 44100.0), "6 s (264600 samples)");
    // 0.0299999 s must not read as 0.03.
    EXPECT_EQ(sigma_text(299.999, 1e-4), "0.0299 s (299.99 samples)");
}
