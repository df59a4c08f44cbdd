// vesk's other outputs, run as a process: plots in each format (the PNG
// decoded and looked at), a batch with one broken file, --help, --version and
// the progress line.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <sstream>

#include "support/cli_run.hpp"
#include "support/png_image.hpp"

namespace {

using namespace cli_test;

std::string cosine_text()
{
    std::string text;
    for (int j = 0; j < 1000; ++j)
        text += std::to_string(j / 1000.0) + " " + std::to_string(std::cos(2 * 3.141592653589793 * 50 * j / 1000.0) + 0.01 * std::sin(j * j * 0.37)) + "\n";
    return text;
}

TEST(CliPlot, PngSvgAndPdfAreWrittenAndThePngShowsTheCurve)
{
    temp_dir dir;
    const std::string data = dir.write("cosine.txt", cosine_text());
    for (const char* format : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(format);
        const std::string plot = dir.file(std::string("spectrum.") + format);
        const run_result r = run_vesk(dir, {data, "--time", "1", "--plot", plot, "--plot-size", "640x400", "--plot-range", "0,100"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = slurp(plot);
        if (std::string(format) == "svg") {
            EXPECT_NE(bytes.find("<svg"), std::string::npos);
        }
        if (std::string(format) == "pdf") {
            EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
        }
        if (std::string(format) != "png") continue;
        const image png = read_png(plot);
        ASSERT_EQ(png.width, 640);
        ASSERT_EQ(png.height, 400);
        // Mostly white, with pixels of the blue curve inside the plot area
        // (the middle of the image, clear of labels).
        long white = 0, curve = 0, curve_left = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const unsigned char* p = png.at(x, y);
                white += p[0] > 240 && p[1] > 240 && p[2] > 240;
                const bool blue = p[2] > 120 && p[0] < 100;
                const bool inside = x > png.width / 8 && x < png.width * 95 / 100 && y > png.height / 8 && y < png.height * 85 / 100;
                curve += blue && inside;
                curve_left += blue && inside && x < png.width / 2;
            }
        EXPECT_GT(white, png.width * png.height / 2);
        EXPECT_GT(curve, 500);
        // The curve spans the range: also present left of the 50 Hz peak.
        EXPECT_GT(curve_left, 100);
    }
}

TEST(CliBatch, OneBrokenFileOfThreeGivesTwoTablesOneErrorAndStatus1)
{
    temp_dir dir;
    const std::string a = dir.write("a.txt", cosine_text());
    const std::string b = dir.write("b.txt", "0 1\n1 oops\n");
    const std::string c = dir.write("c.csv", "t,v\n0,1\n1,0\n2,-1\n3,0\n");
    const std::string out = dir.file("tables") + "/", plots = dir.file("plots") + "/";
    const run_result r = run_vesk(dir, {a, b, c, "-o", out, "--plot", plots, "-j", "3"});
    EXPECT_EQ(r.status, 1);
    // The one error, then the batch's closing line.
    EXPECT_EQ(seconds_hidden(r.err), "vesk: " + b + ":2: column 2: \"oops\" is not a number (--skip-bad skips such lines)\n"
                                     "vesk: 3 of 3 files done in N s: 2 analysed, 1 failed, 0 skipped\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::exists(out + "a.tsv"));
    EXPECT_TRUE(fs::exists(out + "c.tsv"));
    EXPECT_FALSE(fs::exists(out + "b.tsv"));
    // One-sided tables of real input: N / 2 + 1 rows.
    EXPECT_EQ(parse_table(slurp(out + "a.tsv")).rows.size(), 513u);
    EXPECT_EQ(parse_table(slurp(out + "c.tsv")).rows.size(), 3u);
    EXPECT_EQ(read_png(plots + "a.png").width, 1000);
    EXPECT_EQ(read_png(plots + "c.png").width, 1000);

    // Without -o the tables follow each other on standard output, whole.
    const run_result listed = run_vesk(dir, {a, c, "--peaks", "1", "--progress"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(parse_table(listed.out).rows.size(), 3u);  // 1 + header of the second + 1
    EXPECT_NE(listed.out.find("# vesk " VESK4_CLI_EXPECTED_VERSION ": " + a), std::string::npos);
    EXPECT_NE(listed.out.find("# vesk " VESK4_CLI_EXPECTED_VERSION ": " + c), std::string::npos);
    EXPECT_NE(listed.err.find("vesk: 2 of 2 files done"), std::string::npos) << listed.err;
    EXPECT_EQ(run_vesk(dir, {a, c, "--peaks", "1", "--progress", "--quiet"}).err, "");
    // Two inputs that would write the same file.
    const run_result clash = run_vesk(dir, {a, dir.write("a.csv", "1\n2\n"), "-o", out});
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("would both write"), std::string::npos) << clash.err;
}

TEST(CliHelp, HelpShowsEveryOptionWithAnExampleAndVersionTheLibrarys)
{
    temp_dir dir;
    const run_result help = run_vesk(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--re", "--im", "--time", "--rate", "--channel", "--skip-bad", "--mode", "--widths",
                               "--gauss", "--freq", "--sigma", "--exponent", "--type", "--output", "--natural",
                               "--peaks", "--plot", "--plot-range", "--plot-size", "--max-memory", "--jobs",
                               "--detrend", "--sides", "--scaling", "--time-unit", "--plot-log-freq",
                               "--quiet", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // Every option's entry (its line and any continuation lines), --help's
    // own aside, carries an example.
    std::vector<std::string> entries;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0) continue;
        if (line[start] == '-')
            entries.push_back(line);
        else if (!entries.empty())
            entries.back() += line;
    }
    int options = 0;
    for (const std::string& entry : entries) {
        if (entry.find("--help") != std::string::npos) continue;
        ++options;
        EXPECT_NE(entry.find("Example: "), std::string::npos) << entry;
    }
    EXPECT_GE(options, 25);
    const run_result version = run_vesk(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vesk " VESK4_CLI_EXPECTED_VERSION "\n");
}

}  // namespace
