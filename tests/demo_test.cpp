// The demonstration program run as a process in a temporary working directory,
// checked against a direct long double computation of its two analyses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int bins = 4096;      // transform length of both analyses
constexpr int samples = 2500;   // samples taken by each analysis

using testref::temp_dir;

struct run_result {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program in dir; data is the content of dir/data.txt, or no such
// file when absent.
run_result run_demo(const std::string* data)
{
    temp_dir dir;
    if (data) std::ofstream(dir.path / "data.txt", std::ios::binary) << *data;
    const std::string command = "cd '" + dir.path.string() + "' && exec '" VESK4_DEMO_PROGRAM "' 2>'" +
                                (dir.path / "stderr.txt").string() + "'";
    run_result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.out.append(chunk, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = slurp(dir.path / "stderr.txt");
    return result;
}

const run_result& shipped_run()
{
    static const run_result result = [] {
        const std::string data = slurp(VESK4_DEMO_SAMPLES);
        return run_demo(&data);
    }();
    return result;
}

// Direct forward DFT in long double of a block of up to `bins` complex values,
// result in natural order: index k holds sum_m x[m] exp(-2 pi i m k / bins).
void direct_dft(const std::vector<long double>& xr, const std::vector<long double>& xi,
                std::vector<long double>& yr, std::vector<long double>& yi)
{
    static const std::vector<long double> cos_table = [] {
        std::vector<long double> t(bins);
        for (int r = 0; r < bins; ++r) t[r] = cosl(6.283185307179586476925286766559L * r / bins);
        return t;
    }();
    static const std::vector<long double> sin_table = [] {
        std::vector<long double> t(bins);
        for (int r = 0; r < bins; ++r) t[r] = sinl(6.283185307179586476925286766559L * r / bins);
        return t;
    }();
    yr.assign(bins, 0);
    yi.assign(bins, 0);
    for (int k = 0; k < bins; ++k) {
        long double sr = 0, si = 0;
        int r = 0;  // m * k modulo bins
        for (std::size_t m = 0; m < xr.size(); ++m) {
            sr += cos_table[r] * xr[m] + sin_table[r] * xi[m];
            si += cos_table[r] * xi[m] - sin_table[r] * xr[m];
            r = (r + k) & (bins - 1);
        }
        yr[k] = sr;
        yi[k] = si;
    }
}

// What the program prints, computed from the definitions: the cosine of 5
// cycles over 2500 samples, its zero-padded transform of length 4096 in
// natural order (the analyzer's `re` after construction; the "raw" scaling
// touches only its output arrays), conjugated, the first 2500 of those values
// transformed again, and the real parts of that.
std::vector<long double> reference_values()
{
    std::vector<long double> xr(samples), xi(samples, 0);
    xr[0] = 1.0;
    for (int i = 1; i < samples; ++i) xr[i] = std::cos(((i * 6.283185306) / 25000) * 50);
    std::vector<long double> fr, fi;
    direct_dft(xr, xi, fr, fi);
    std::vector<long double> cr(fr.begin(), fr.begin() + samples), ci(samples);
    for (int i = 0; i < samples; ++i) ci[i] = -fi[i];
    std::vector<long double> yr, yi;
    direct_dft(cr, ci, yr, yi);
    return yr;
}

// The printed values, after checking the layout: one empty line, then exactly
// one line "VVVV i value" per bin, i ascending, the value in the stream's
// default format for doubles.
std::vector<double> parse_output(const std::string& out)
{
    std::vector<double> values;
    std::istringstream lines(out);
    std::string line;
    EXPECT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "");
    for (int i = 0; std::getline(lines, line); ++i) {
        const std::string prefix = "VVVV " + std::to_string(i) + " ";
        if (line.compare(0, prefix.size(), prefix) != 0) {
            ADD_FAILURE() << "line " << i + 1 << ": " << line;
            return values;
        }
        const std::string token = line.substr(prefix.size());
        double value = 0;
        std::istringstream(token) >> value;
        std::ostringstream formatted;
        formatted << value;
        EXPECT_EQ(formatted.str(), token) << "line " << i + 1;
        values.push_back(value);
    }
    EXPECT_EQ(values.size(), static_cast<std::size_t>(bins));
    EXPECT_FALSE(out.empty() || out.back() != '\n') << "the last line has no line end";
    return values;
}

TEST(Demo, PrintsTheSecondAnalysisOfTheConjugatedSpectrum)
{
    const run_result& run = shipped_run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<double> printed = parse_output(run.out);
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(bins));

    // Tolerance: 1e-9 of the largest value for the arithmetic, plus the
    // rounding of a value to 6 significant digits (at most 5e-6 of it).
    const std::vector<long double> want = reference_values();
    long double largest = 0;
    for (long double v : want) largest = std::max(largest, fabsl(v));
    ASSERT_GT(largest, 1.0L);
    for (int k = 0; k < bins; ++k) {
        const long double bound = 1e-9L * largest + 5e-6L * std::max(fabsl(want[k]), fabsl(printed[k]));
        EXPECT_LE(fabsl(printed[k] - want[k]), bound) << "bin " << k << ": printed " << printed[k]
                                                      << ", reference " << static_cast<double>(want[k]);
    }
}

TEST(Demo, OutputDoesNotDependOnTheSampleFile)
{
    std::string other;  // a different signal, more lines than needed
    for (int i = 0; i < 2600; ++i) other += std::to_string(i) + " " + std::to_string((i * 37) % 101 - 50) + "\n";
    const std::string short_and_broken = "1 2\nno numbers\n3\n";
    const run_result& shipped = shipped_run();
    ASSERT_EQ(shipped.status, 0);

    const std::string* files[] = {&other, &short_and_broken};
    for (const std::string* data : files) {
        const run_result run = run_demo(data);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out == shipped.out) << "output differs with data.txt starting " << data->substr(0, 20);
    }

    const run_result missing = run_demo(nullptr);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, std::string("Error opening file: ") + std::strerror(ENOENT) + "\n");
    EXPECT_TRUE(missing.out == shipped.out) << "output differs without data.txt";
}

TEST(Demo, ShippedSampleFileHoldsEnoughSamples)
{
    std::ifstream in(VESK4_DEMO_SAMPLES);
    ASSERT_TRUE(in) << VESK4_DEMO_SAMPLES;
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        ASSERT_LT(line.size(), 4999u) << "line " << lines + 1;
        std::istringstream numbers(line);
        float first, second;
        ASSERT_TRUE(numbers >> first >> second) << "line " << lines + 1 << ": " << line;
    }
    EXPECT_GE(lines, samples);
}

}  // namespace
