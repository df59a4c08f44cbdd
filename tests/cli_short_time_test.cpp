// vesk --spectrogram and --average run as a process: the long table's rows
// (frames x bins) and their energy, the average as the frames' mean, the heat
// map decoded and looked at, batches and audio, and the refusals with their
// exit status.
#include <gtest/gtest.h>

#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/cli_run.hpp"
#include "support/png_image.hpp"

namespace {

using namespace cli_test;

constexpr double pi = 3.141592653589793;

// A tone of `cycles` per sample (by default 2000 Hz at 8000 samples a second)
// in a little noise, above a level of 2.
std::vector<double> tone(std::size_t n, double cycles = 0.25)
{
    std::vector<double> x(n);
    unsigned state = 12345;
    for (std::size_t j = 0; j < n; ++j) {
        state = state * 1103515245u + 12345u;
        x[j] = std::cos(2 * pi * cycles * static_cast<double>(j)) + 0.01 * ((state >> 8) % 1000 / 500.0 - 1.0) + 2.0;
    }
    return x;
}

std::string as_text(const std::vector<double>& x, double rate)
{
    std::string text;
    for (std::size_t j = 0; j < x.size(); ++j)
        text += std::to_string(j / rate) + " " + std::to_string(x[j]) + "\n";
    return text;
}

double number(const std::string& field) { return std::stod(field); }

TEST(CliSpectrogram, OneRowPerFrameAndBinWithEachFramesEnergy)
{
    temp_dir dir;
    const std::size_t n = 2000;
    const std::vector<double> x = tone(n);
    const std::string data = dir.write("tone.txt", as_text(x, 8000.0));
    // nperseg 200 (nfft 256): 9 frames of step 200 - 50; one-sided, 129 bins;
    // the boxcar window (a spectrogram's default is scipy's tukey,0.25).
    const run_result r = run_vesk(dir, {data, "--time", "1", "--spectrogram", "200,50", "--exponent", "8",
                                        "--window", "boxcar"});
    ASSERT_EQ(r.status, 0) << r.err;
    const table t = parse_table(r.out);
    const std::size_t frames = (n - 50) / 150, bins = 129;
    ASSERT_EQ(t.rows.size(), frames * bins);
    for (const char* column : {"time_s", "frequency_Hz", "psd", "dB"}) EXPECT_EQ(t.column.count(column), 1u) << column;
    // Each frame: its centre time; the tone's bin strongest; and, the window
    // being 1 and the psd a density, the sum of psd * fs / nfft is the power
    // of the frame with its mean removed (Parseval).
    for (std::size_t i = 0; i < frames; ++i) {
        double energy = 0, strongest = 0, at = -1, mean = 0, power = 0;
        for (std::size_t k = 0; k < bins; ++k) {
            const std::size_t row = i * bins + k;
            EXPECT_EQ(number(t.at(row, "time_s")), (100.0 + 150.0 * i) / 8000.0);
            EXPECT_EQ(number(t.at(row, "frequency_Hz")), k * (8000.0 / 256));
            const double psd = number(t.at(row, "psd"));
            EXPECT_NEAR(number(t.at(row, "dB")), 10 * std::log10(psd), 1e-9);
            energy += psd * 8000.0 / 256;
            if (psd > strongest) strongest = psd, at = number(t.at(row, "frequency_Hz"));
        }
        for (std::size_t j = 0; j < 200; ++j) mean += x[150 * i + j] / 200;
        for (std::size_t j = 0; j < 200; ++j) power += (x[150 * i + j] - mean) * (x[150 * i + j] - mean) / 200;
        EXPECT_NEAR(energy, power, 1e-5 * power) << "frame " << i;
        EXPECT_EQ(at, 2000.0) << "frame " << i;
    }
}

TEST(CliSpectrogram, TheAverageIsTheMeanOfTheFrames)
{
    temp_dir dir;
    const std::string data = dir.write("tone.txt", as_text(tone(3000), 8000.0));
    for (const char* scaling : {"density", "spectrum"}) {
        const std::string column = std::string(scaling) == "density" ? "psd" : "power";
        const run_result frames = run_vesk(dir, {data, "--time", "1", "--spectrogram", "128,64", "--mode", "F16",
                                                 "--scaling", scaling, "--detrend", "linear"});
        const run_result mean = run_vesk(dir, {data, "--time", "1", "--average", "128", "--mode", "F16",
                                               "--scaling", scaling, "--detrend", "linear"});
        ASSERT_EQ(frames.status, 0) << frames.err;
        ASSERT_EQ(mean.status, 0) << mean.err;
        const table s = parse_table(frames.out), a = parse_table(mean.out);
        ASSERT_EQ(a.rows.size(), 65u);
        ASSERT_EQ(s.rows.size(), 65u * ((3000 - 64) / 64));
        std::map<std::string, double> sum;
        for (std::size_t row = 0; row < s.rows.size(); ++row) sum[s.at(row, "frequency_Hz")] += number(s.at(row, column));
        for (std::size_t row = 0; row < a.rows.size(); ++row) {
            const double expected = sum[a.at(row, "frequency_Hz")] / ((3000 - 64) / 64);
            EXPECT_NEAR(number(a.at(row, column)), expected, 1e-12 * expected + 1e-300) << row;
        }
    }
}

TEST(CliSpectrogram, TheHeatMapShowsTheToneAsABrightBandBesideAColourBar)
{
    temp_dir dir;
    const std::string data = dir.write("tone.txt", as_text(tone(8000, 0.125), 8000.0));
    const std::string plot = dir.file("map.png");
    const run_result r = run_vesk(dir, {data, "--time", "1", "--spectrogram", "256", "--mode", "F16",
                                        "-o", dir.file("map.tsv"), "--plot", plot, "--plot-size", "800x500"});
    ASSERT_EQ(r.status, 0) << r.err;
    const image png = read_png(plot);
    ASSERT_EQ(png.width, 800);
    ASSERT_EQ(png.height, 500);
    // The map spans 0.12 ... 0.84 of the width and 0.12 ... 0.86 of the
    // height from below; 1000 Hz of 0 ... 4000 Hz lies a quarter of the way up.
    const int x0 = static_cast<int>(0.2 * png.width), x1 = static_cast<int>(0.76 * png.width);
    const int tone_y = static_cast<int>(png.height * (1 - (0.12 + 0.25 * 0.74)));
    const int quiet_y = static_cast<int>(png.height * (1 - (0.12 + 0.75 * 0.74)));
    auto bright = [](const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 200; };
    auto dark = [](const unsigned char* p) { return p[0] < 150 && p[1] < 80; };
    int band = 0, quiet = 0;
    for (int x = x0; x < x1; ++x) {
        bool lit = false;
        for (int y = tone_y - 4; y <= tone_y + 4; ++y) lit = lit || bright(png.at(x, y));
        band += lit;
        quiet += !bright(png.at(x, quiet_y));
    }
    EXPECT_GT(band, (x1 - x0) * 9 / 10);
    EXPECT_GT(quiet, (x1 - x0) * 9 / 10);
    // The colour bar (0.22 ... 0.76 of the height from below): bright at its
    // top, dark at its bottom.
    const int bar_x = static_cast<int>(0.875 * png.width);
    EXPECT_TRUE(bright(png.at(bar_x, static_cast<int>(png.height * (1 - 0.74))))) << "top of the colour bar";
    EXPECT_TRUE(dark(png.at(bar_x, static_cast<int>(png.height * (1 - 0.24))))) << "bottom of the colour bar";
}

// The row of the colour bar (at column bar_x) whose colour is nearest to
// colour, and how far it is (the sum of the channels' differences).
std::pair<int, int> nearest_bar_row(const image& png, int bar_x, int top, int bottom, const unsigned char* colour)
{
    std::pair<int, int> best{-1, 1 << 20};
    for (int y = top; y <= bottom; ++y) {
        const unsigned char* p = png.at(bar_x, y);
        const int distance = std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]);
        if (distance < best.second) best = {y, distance};
    }
    return best;
}

TEST(CliSpectrogram, APixelOfKnownLevelHasTheBarsColourAtThatLevel)
{
    // An impulse in the middle of every frame (where a taper is 1): each
    // frame's periodogram is flat (but its mean removed at 0 Hz), one known
    // level in the whole map.
    temp_dir dir;
    std::vector<double> x(1 << 14, 0.0);
    for (std::size_t j = 128; j < x.size(); j += 256) x[j] = 1.0;
    const std::string data = dir.write("impulses.txt", as_text(x, 8000.0));
    // (--plot-range-db, the bar's ends): the user's range, and the default rule
    // (1st ... 99.9th percentile of the cells, whole dB outward).
    const std::vector<std::pair<std::vector<std::string>, std::pair<double, double>>> cases = {
        {{"--plot-range-db", "-80,-40"}, {-80, -40}}, {{}, {0, 0}}};
    for (auto [options, ends] : cases) {
        SCOPED_TRACE(options.empty() ? "default range" : options[1]);
        std::vector<std::string> args = {data, "--time", "1", "--spectrogram", "256,0", "-o", dir.file("map.tsv"),
                                         "--plot", dir.file("map.png"), "--plot-size", "800x500"};
        args.insert(args.end(), options.begin(), options.end());
        const run_result r = run_vesk(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The level of the frames' inner bins, from the table.
        const table t = parse_table(slurp(dir.file("map.tsv")));
        const double level = number(t.at(64, "dB"));  // a bin away from 0 Hz, whose neighbours the window touches
        if (options.empty()) {
            // The stated rule on the table's levels (each cell shows one of them).
            std::vector<double> db;
            for (std::size_t k = 0; k < t.rows.size(); ++k)
                if (std::isfinite(number(t.at(k, "dB")))) db.push_back(number(t.at(k, "dB")));
            std::sort(db.begin(), db.end());
            ends = {std::floor(db[static_cast<std::size_t>(0.01 * (db.size() - 1))]),
                    std::ceil(db[static_cast<std::size_t>(0.999 * (db.size() - 1))])};
        }
        ASSERT_GT(level, ends.first);
        ASSERT_LT(level, ends.second);
        const image png = read_png(dir.file("map.png"));
        ASSERT_EQ(png.width, 800);
        // The bar: the coloured run of its column, between white above and below.
        const int bar_x = static_cast<int>(0.875 * png.width);
        int top = 0, bottom = png.height - 1;
        auto white = [&](int y) { const unsigned char* p = png.at(bar_x, y); return p[0] > 250 && p[1] > 250 && p[2] > 250; };
        while (top < png.height && white(top)) ++top;
        while (bottom > top && white(bottom)) --bottom;
        ASSERT_GT(bottom - top, png.height / 3);
        const double fraction = (level - ends.first) / (ends.second - ends.first);
        const int expected = static_cast<int>(std::lround(bottom - fraction * (bottom - top)));
        // Pixels inside the map, away from the 0 Hz row, against the bar.
        for (const double at : {0.3, 0.5, 0.7}) {
            const unsigned char* pixel = png.at(static_cast<int>(0.48 * png.width), static_cast<int>(at * png.height));
            const auto [row, distance] = nearest_bar_row(png, bar_x, top, bottom, pixel);
            EXPECT_LE(distance, 12) << "no colour of the bar matches the map's";
            // The bar is drawn in 64 steps of colour: within a step (and a row or two of edge).
            EXPECT_NEAR(row, expected, (bottom - top) / 64.0 + 2) << "the map's colour sits at another level of the bar";
        }
    }
}

TEST(CliSpectrogram, AudioFilesAndBatches)
{
    temp_dir dir;
    std::vector<std::string> inputs;
    for (const char* name : {"a.wav", "b.wav"}) {
        const std::string path = dir.file(name);
        SF_INFO info{};
        info.samplerate = 8000, info.channels = 1, info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> pcm(4000);
        const std::vector<double> x = tone(pcm.size());
        for (std::size_t j = 0; j < pcm.size(); ++j) pcm[j] = static_cast<short>(8000 * (x[j] - 2.0));
        sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(f);
        inputs.push_back(path);
    }
    std::vector<std::string> args = inputs;
    args.insert(args.end(), {"--average", "512,0", "-o", dir.file("tables/"), "--plot", dir.file("plots/")});
    const run_result r = run_vesk(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* stem : {"a", "b"}) {
        const table t = parse_table(slurp(dir.file(std::string("tables/") + stem + ".tsv")));
        EXPECT_EQ(t.rows.size(), 257u) << stem;
        EXPECT_FALSE(slurp(dir.file(std::string("plots/") + stem + ".png")).empty()) << stem;
    }
}

TEST(CliSpectrogram, TheReadersBlockAndStandardInput)
{
    // 1000 of 3000 samples from 0.1 s on, read from standard input: 128-sample
    // frames sharing 16 give (1000 - 16) / 112 = 8 frames of 65 bins, timed
    // from the file's first sample.
    temp_dir dir;
    const run_result r = run_vesk(dir, {"-", "--time", "1", "--start", "0.1", "--duration", "0.125",
                                        "--spectrogram", "128"},
                                  as_text(tone(3000), 8000.0));
    ASSERT_EQ(r.status, 0) << r.err;
    const table t = parse_table(r.out);
    ASSERT_EQ(t.rows.size(), 8u * 65);
    EXPECT_EQ(number(t.at(0, "time_s")), (800 + 64) / 8000.0);
}

TEST(CliSpectrogram, RefusalsNameTheLimit)
{
    temp_dir dir;
    const std::string data = dir.write("tone.txt", as_text(tone(1000), 8000.0));
    struct row { std::vector<std::string> args; int status; const char* text; };
    const row rows[] = {
        {{"--spectrogram", "5000"}, 2, "nperseg = 5000 exceeds the signal's 1000 samples"},
        {{"--average", "1000,1000"}, 2, "NOVERLAP must be a whole number from 0 to NPERSEG - 1 = 999"},
        {{"--spectrogram", "0"}, 2, "NPERSEG must be a positive whole number"},
        {{"--spectrogram", "12.5"}, 2, "NPERSEG must be a positive whole number"},
        {{"--spectrogram", "256", "--exponent", "7"}, 2, "p must be at least 8"},
        {{"--spectrogram", "256", "--mode", "FX", "--sigma", "10"}, 2, "makes no periodogram"},
        {{"--average", "256", "--mode", "F2"}, 2, "makes no periodogram"},
        {{"--spectrogram", "256", "--average", "256"}, 2, "give one of them"},
        {{"--spectrogram", "256", "--peaks", "3"}, 2, "use it with --average"},
        {{"--spectrogram", "256", "--natural"}, 2, "--natural"},
        {{"--spectrogram", "256", "--type", "complex"}, 2, "real element type"},
        {{"--spectrogram", "256", "--max-memory", "1K"}, 1, "--max-memory"},
    };
    for (const row& c : rows) {
        std::vector<std::string> args = {data, "--time", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run_vesk(dir, args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.text;
    }
}

TEST(CliSegmentAdvice, ASigmaTooLargeIsRefusedWithTheLargestThatFits)
{
    // One second at 8 kHz; at exponent 20 the segments are padded 2^20 times.
    temp_dir dir;
    const std::string data = dir.write("tone.txt", as_text(tone(8000), 8000.0));
    struct row { std::vector<std::string> args; const char* text; };
    const row rows[] = {
        {{"--sigma", "0.05s", "--exponent", "20"},
         "sigma = 0.05 s (400 samples) makes segments longer than 2^30 entries: the largest sigma that fits is "
         "0.0282 s (226.27 samples) (or a smaller exponent p: the segments are padded by 2^p = 1048576)"},
        {{"--sigma", "2s"}, "sigma = 2 s (16000 samples) exceeds the signal's 1 s (8000 samples): the largest sigma that fits is 1 s"},
        {{"--sigma", "0.01s", "--exponent", "20", "--max-memory", "1G"},
         "sigma = 0.01 s (80 samples) needs about"},
        // The largest exponent that keeps the sigma, and the rows it gives.
        {{"--sigma", "0.01s", "--exponent", "20", "--max-memory", "1G"},
         "or keep the sigma with --exponent 14, the largest that fits (N = 8388608 rows)"},
    };
    for (const row& c : rows) {
        std::vector<std::string> args = {data, "--time", "1", "--mode", "FX raw", "--freq", "100Hz"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result r = run_vesk(dir, args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
