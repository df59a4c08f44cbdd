// Outputs that cannot be used are refused before any table is written, run
// as a process: a plot into a folder that does not exist, a --plot-range
// outside the data's frequencies, a --plot-range-db that is no range, and a
// table of more than 10^7 rows for a terminal or a pipe.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/cli_spawn.hpp"

namespace {

using namespace cli_test;

// 1 s of a 50 Hz cosine at 1 kHz with its time column.
std::string cosine_text()
{
    std::string text;
    for (int j = 0; j < 1000; ++j)
        text += std::to_string(j / 1000.0) + " " + std::to_string(std::cos(2 * 3.141592653589793 * 50 * j / 1000.0)) + "\n";
    return text;
}

struct refusal_case {
    const char* name;
    std::vector<std::string> options;  // after the input and --time 1
    std::string message;
};

TEST(CliPlotChecks, PlotsThatCannotShowAnythingAreRefusedBeforeTheTable)
{
    temp_dir dir;
    const std::string data = dir.write("cos.txt", cosine_text());
    const refusal_case cases[] = {
        {"plot into a missing folder", {"--plot", dir.file("missing/p.png")},
         "--plot " + dir.file("missing/p.png") + ": the folder " + dir.file("missing") + " does not exist"},
        {"plot range above the data", {"--plot", dir.file("p.png"), "--plot-range", "5000,6000"},
         "--plot-range 5000,6000 shows none of the data's frequencies, 0 ... 500 Hz"},
        {"spectrogram's plot range below the data", {"--spectrogram", "128", "--plot", dir.file("p.png"),
                                                     "--plot-range", "-20,-10"},
         "--plot-range -20,-10 shows none of the data's frequencies, 0 ... 500 Hz"},
        {"a level range the wrong way round", {"--plot", dir.file("p.png"), "--plot-range-db", "0,-80"},
         "--plot-range-db: LOW must be below HIGH"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {data, "--time", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const run_result r = run_vesk(dir, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "a table was printed";
        EXPECT_FALSE(fs::exists(dir.file("p.png")));
    }
}

TEST(CliPlotChecks, TablesOfMoreThanTenMillionRowsGoToFilesOrAsPeaks)
{
    // 6000 samples at 8 kHz: a segmented mode's N = 2^25 at exponent 16, and
    // a spectrogram of 5745 frames of 2049 bins.
    temp_dir dir;
    std::string text;
    for (int k = 0; k < 6; ++k) text += cosine_text();
    const std::string data = dir.write("cos.txt", text);
    const std::vector<std::string> segmented = {data, "--rate", "8000", "--mode", "FX raw", "--freq", "100Hz",
                                                "--sigma", "0.01s", "--exponent", "16"};
    const std::vector<std::string> frames = {data, "--rate", "8000", "--spectrogram", "256,255", "--exponent", "12"};
    spawn_setup piped;
    piped.stdout_path = "/dev/null";
    for (const auto& [args, rows] : {std::pair{segmented, std::string("16777217 rows (N = 33554432 bins)")},
                                     std::pair{frames, std::string("11771505 rows (5745 frames of 2049 bins)")}}) {
        SCOPED_TRACE(rows);
        const finished_vesk r = run_vesk_with(dir, args, piped);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("the table would have " + rows + ", more than 10^7 for a terminal or a pipe; write it "
                             "to a file with -o FILE, or keep the strongest with --peaks K"),
                  std::string::npos) << r.err;
    }
    // The same with its peaks is fine.
    std::vector<std::string> peaks = segmented;
    peaks[peaks.size() - 1] = "8";
    peaks.insert(peaks.end(), {"--peaks", "3"});
    EXPECT_EQ(run_vesk_with(dir, peaks, piped).status, 0);
}

}  // namespace
