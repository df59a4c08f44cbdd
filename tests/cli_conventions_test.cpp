// vesk's tables in the user's terms, run as a process: one-sided rows of real
// input, detrending, the periodogram columns against their definitions, true
// peaks between bins with their periods, the names of frequencies and periods
// in the time unit, the yearly example of docs/cli.md, and a plot with peak markers
// on a log frequency axis.
#include <gtest/gtest.h>

#include <png.h>

#include <charconv>
#include <cmath>
#include <numeric>

#include "support/cli_run.hpp"
#include "support/png_image.hpp"

namespace {

using namespace cli_test;

constexpr double pi = 3.14159265358979323846;

double number(const std::string& text)
{
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw std::runtime_error("not a number: \"" + text + "\"");
    return value;
}

// "t x" lines: n samples of f(j) at interval d.
template <class F>
std::string series(int n, double d, F f)
{
    std::string text;
    char line[96];
    for (int j = 0; j < n; ++j) {
        std::snprintf(line, sizeof line, "%.17g %.17g\n", j * d, f(j));
        text += line;
    }
    return text;
}

table run_table(const temp_dir& dir, const std::vector<std::string>& args)
{
    const run_result r = run_vesk(dir, args);
    if (r.status != 0) throw std::runtime_error("vesk failed: " + r.err);
    return parse_table(r.out);
}

bool has_comment(const table& t, const std::string& part)
{
    for (const std::string& c : t.comments)
        if (c.find(part) != std::string::npos) return true;
    return false;
}

TEST(CliSides, RealInputIsOneSidedUnlessAskedComplexInputTwoSided)
{
    temp_dir dir;
    // 1000 samples: exponent 10 by default.
    const std::string path = dir.write("tone.txt", series(1000, 0.001, [](int j) {
        return 1.0 + std::cos(2 * pi * 100 * j * 0.001);
    }));
    struct { std::vector<std::string> args; std::size_t rows; double first, last; } cases[] = {
        {{}, 513, 0.0, 500.0},                       // 0 ... fs/2, Nyquist positive
        {{"--exponent", "6"}, 33, 0.0, 500.0},
        {{"--natural"}, 513, 0.0, 500.0},
        {{"--sides", "two"}, 1024, -500.0, 500.0 - 1000.0 / 1024},
        {{"--im", "2"}, 1024, -500.0, 500.0 - 1000.0 / 1024},
        {{"--type", "complex"}, 1024, -500.0, 500.0 - 1000.0 / 1024},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {path, "--time", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const table t = run_table(dir, args);
        ASSERT_EQ(t.rows.size(), c.rows);
        EXPECT_EQ(number(t.at(0, "frequency_Hz")), c.first);
        EXPECT_NEAR(number(t.at(c.rows - 1, "frequency_Hz")), c.last, 1e-9);
        EXPECT_EQ(has_comment(t, "one-sided"), c.rows < 1000);
    }
    // The one-sided rows are the positive half of the two-sided table, bit for
    // bit, and the Nyquist row is its centred bin 0.
    const table one = run_table(dir, {path, "--time", "1"});
    const table two = run_table(dir, {path, "--time", "1", "--sides", "two"});
    for (std::size_t k = 0; k < 512; ++k) {
        ASSERT_EQ(one.at(k, "re"), two.at(512 + k, "re"));
        ASSERT_EQ(one.at(k, "im"), two.at(512 + k, "im"));
    }
    EXPECT_EQ(one.at(512, "re"), two.at(0, "re"));
}

TEST(CliDetrend, TheMeanOrTheLineIsRemovedAndTheCommentSaysSo)
{
    temp_dir dir;
    // A level and a rise over 512 samples: no padding, so a mean leaves bin 0 alone.
    const std::string path = dir.write("rise.txt", series(512, 1.0, [](int j) {
        return 50.0 + 0.1 * j + std::sin(2 * pi * 40 * j / 512.0);
    }));
    const char* modes[] = {"none", "constant", "linear"};
    double zero_bin[3], next_bin[3];
    for (int m = 0; m < 3; ++m) {
        const table t = run_table(dir, {path, "--time", "1", "--detrend", modes[m], "--natural"});
        EXPECT_TRUE(has_comment(t, std::string("detrend ") + modes[m])) << modes[m];
        zero_bin[m] = number(t.at(0, "magnitude")), next_bin[m] = number(t.at(1, "magnitude"));
    }
    // The transform's bin 0 is the sum of the samples: 512 (50 + 0.1 * 511 / 2).
    EXPECT_NEAR(zero_bin[0], 512 * (50 + 0.1 * 255.5), 1e-6);
    EXPECT_LT(zero_bin[1], 1e-9);
    EXPECT_LT(zero_bin[2], 1e-9);
    // The rise leaks into the low bins until the line is removed (what is
    // left is the sine's share of the fitted line).
    EXPECT_GT(next_bin[1], 1000.0);
    EXPECT_LT(next_bin[2], next_bin[1] / 100);
    // none: the bits of the samples as read.
    const table as_read = run_table(dir, {path, "--time", "1", "--detrend", "none", "--natural", "--sides", "two"});
    EXPECT_EQ(as_read.rows.size(), 512u);
}

TEST(CliScaling, PsdAndPowerColumnsFollowTheirDefinitions)
{
    temp_dir dir;
    // A sine of amplitude 1 on bin 64 of 512 at 8 samples per second.
    const int n = 512;
    const double rate = 8.0;
    const std::string path = dir.write("sine.txt", series(n, 1 / rate, [&](int j) {
        return 3.0 + std::sin(2 * pi * 64 * j / n);
    }));
    const table power = run_table(dir, {path, "--rate", "8", "--re", "2", "--scaling", "spectrum"});
    ASSERT_EQ(power.rows.size(), 257u);
    EXPECT_NEAR(number(power.at(64, "power")), 0.5, 1e-12);  // amplitude^2 / 2, as scipy scales it
    EXPECT_LT(number(power.at(0, "power")), 1e-20);          // the mean removed
    EXPECT_TRUE(has_comment(power, "power: |X|^2 / (sum w)^2"));
    // Density: the rows times the bin width sum to the mean square (no window).
    const table density = run_table(dir, {path, "--rate", "8", "--re", "2", "--scaling", "density"});
    double sum = 0;
    for (std::size_t k = 0; k < density.rows.size(); ++k) sum += number(density.at(k, "psd"));
    EXPECT_NEAR(sum * rate / n, 0.5, 1e-12);
    EXPECT_TRUE(has_comment(density, "psd: |X|^2 / (fs sum w^2), fs = 8"));
    // Windowed: the F16 weights' sums enter; the tone's power sums over its lobe.
    const table windowed = run_table(dir, {path, "--rate", "8", "--re", "2", "--mode", "F16 raw", "--scaling", "density"});
    sum = 0;
    for (std::size_t k = 0; k < windowed.rows.size(); ++k) sum += number(windowed.at(k, "psd"));
    EXPECT_NEAR(sum * rate / n, 0.5, 1e-3);
    // Two-sided: the halves share the power; rows in the table's order.
    const table both = run_table(dir, {path, "--rate", "8", "--re", "2", "--scaling", "spectrum", "--sides", "two"});
    ASSERT_EQ(both.rows.size(), 512u);
    EXPECT_NEAR(number(both.at(256 + 64, "power")), 0.25, 1e-12);
    EXPECT_NEAR(number(both.at(256 - 64, "power")), 0.25, 1e-12);
    // A block longer than the transform: its first 2^p samples, and the comment says so.
    const table cut = run_table(dir, {path, "--rate", "8", "--re", "2", "--scaling", "spectrum", "--exponent", "8"});
    ASSERT_EQ(cut.rows.size(), 129u);
    EXPECT_TRUE(has_comment(cut, "the first 256 of 512 samples"));
    EXPECT_TRUE(has_comment(cut, "n = 256 samples"));
    EXPECT_NEAR(number(cut.at(32, "power")), 0.5, 1e-12);
}

TEST(CliPeaks, TruePeaksBetweenBinsWithTheirPeriods)
{
    temp_dir dir;
    const int n = 1024;
    // Two tones off their bins (100.37 and 160.8 of 1024), 1 sample per second.
    const std::string path = dir.write("tones.txt", series(n, 1.0, [&](int j) {
        return 10.0 + std::cos(2 * pi * 100.37 * j / n + 0.3) + 0.5 * std::cos(2 * pi * 160.8 * j / n);
    }));
    for (const char* mode : {"F16", "F16 raw"}) {
        std::vector<std::string> args = {path, "--time", "1", "--mode", mode, "--peaks", "2"};
        if (std::string(mode) == "F16") args.insert(args.end(), {"--widths", "1,2"});
        const table t = run_table(dir, args);
        ASSERT_EQ(t.rows.size(), 2u);
        const double expected[] = {100.37, 160.8};
        for (std::size_t k = 0; k < 2; ++k) {
            const double f = number(t.at(k, "peak_frequency_Hz"));
            EXPECT_NEAR(f * n, expected[k], 0.1) << mode;
            EXPECT_EQ(number(t.at(k, "period_s")), 1 / f);
            // The row is the peak's bin, next to the interpolated frequency.
            EXPECT_NEAR(number(t.at(k, "bin")), expected[k], 0.5 + 1e-9);
        }
    }
    // Without a sample interval: cycles per sample and periods in samples.
    const table plain = run_table(dir, {path, "--re", "2", "--mode", "F16 raw", "--peaks", "1"});
    EXPECT_NEAR(number(plain.at(0, "peak_frequency_cycles_per_sample")) * n, 100.37, 0.1);
    EXPECT_NEAR(number(plain.at(0, "period_samples")), n / 100.37, 0.01);
    // Peaks are local maxima: a mean far above the tones puts its side lobes
    // first until it is removed (no bin 0, no mirror images, no lobe neighbours).
    const std::string level = dir.write("level.txt", series(1000, 1.0, [&](int j) {
        return 1000.0 + std::cos(2 * pi * 100.37 * j / n + 0.3);
    }));
    const table kept = run_table(dir, {level, "--time", "1", "--detrend", "none", "--peaks", "3"});
    const table removed = run_table(dir, {level, "--time", "1", "--peaks", "3"});
    EXPECT_GT(std::fabs(number(kept.at(0, "peak_frequency_Hz")) * n - 100.37), 2.0);
    EXPECT_NEAR(number(removed.at(0, "peak_frequency_Hz")) * n, 100.37, 0.5);
    for (std::size_t k = 1; k < 3; ++k)
        EXPECT_GT(std::fabs(number(removed.at(k, "peak_frequency_Hz")) - number(removed.at(0, "peak_frequency_Hz"))),
                  1.0 / n);
}

TEST(CliUnits, TheTimeUnitNamesColumnsAndComments)
{
    temp_dir dir;
    const std::string path = dir.write("days.csv", "day,value\n" + [] {
        std::string text;
        for (int j = 0; j < 365 * 3; ++j)
            text += std::to_string(j) + "," + std::to_string(std::sin(2 * pi * j / 365.25) + 0.001 * j) + "\n";
        return text;
    }());
    const table t = run_table(dir, {path, "--time", "day", "--time-unit", "day", "--detrend", "linear", "--mode",
                                    "F16 raw", "--peaks", "1", "--scaling", "density"});
    for (const char* column : {"frequency_per_day", "peak_frequency_per_day", "period_day", "psd"})
        EXPECT_EQ(t.column.count(column), 1u) << column;
    EXPECT_TRUE(has_comment(t, "sample interval 1 day (from the time column): frequencies in 1/day, periods in day"));
    EXPECT_TRUE(has_comment(t, "type double, column value"));
    EXPECT_NEAR(number(t.at(0, "period_day")), 365.25, 365.25 * 0.1 / 3);  // within 0.1 bin
    // --rate counts samples per time unit: 12 a year.
    const table monthly = run_table(dir, {path, "--re", "value", "--rate", "12", "--time-unit", "year"});
    EXPECT_EQ(monthly.column.count("frequency_per_year"), 1u);
    EXPECT_EQ(number(monthly.at(monthly.rows.size() - 1, "frequency_per_year")), 6.0);
}

TEST(CliReadme, TheYearlyExampleReadsAboutElevenYears)
{
    temp_dir dir;
    const std::string source = std::string(std::getenv("VESK4_SOURCE_DIR")) + "/docs/examples/yearly.txt";
    const table t = run_table(dir, {source, "--time", "year", "--time-unit", "year", "--peaks", "3"});
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(std::lround(number(t.at(0, "period_year"))), 11);
}

TEST(CliPlotConventions, LogFrequencyAxisWithPeakMarkers)
{
    temp_dir dir;
    const std::string source = std::string(std::getenv("VESK4_SOURCE_DIR")) + "/docs/examples/yearly.txt";
    long red[2] = {0, 0};
    for (int peaks = 0; peaks < 2; ++peaks) {
        const std::string plot = dir.file("yearly" + std::to_string(peaks) + ".png");
        std::vector<std::string> args = {source, "--time", "year", "--time-unit", "year", "--plot", plot,
                                         "--plot-log-freq", "--scaling", "density", "--mode", "F16 raw"};
        if (peaks) args.insert(args.end(), {"--peaks", "3"});
        ASSERT_EQ(run_vesk(dir, args).status, 0);
        const image png = read_png(plot);
        ASSERT_EQ(png.width, 1000);
        for (std::size_t p = 0; p < png.rgb.size(); p += 3)
            red[peaks] += png.rgb[p] > 150 && png.rgb[p + 1] < 90 && png.rgb[p + 2] < 60;
    }
    EXPECT_EQ(red[0], 0);    // no peaks asked for: no markers
    EXPECT_GT(red[1], 300);  // three circles and their labels
}

}  // namespace
