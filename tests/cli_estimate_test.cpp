// vesk's estimate against what a run takes: a table of analyses, each run as
// a process twice, first with --estimate (which analyses nothing) and then
// for real, whose peak resident memory the kernel reports (wait4).  The run
// may not exceed its estimate by more than 30 % nor take less than a third
// of it.  Then the bound: work estimated above --max-memory or the
// address-space limit is refused before it starts, naming both figures.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_run.hpp"

namespace {

using namespace cli_test;

// Under AddressSanitizer the memory of a run is the sanitizer's (shadow
// memory, redzones, freed blocks held back), and it cannot run under an
// address-space limit: those comparisons hold for the plain builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A mono float WAV of n samples: two tones and a little noise.
std::string write_wav(const temp_dir& dir, const std::string& name, long n, int rate)
{
    const std::string path = dir.file(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<float> block(65536);
    unsigned seed = 12345;
    for (long j0 = 0; j0 < n; j0 += static_cast<long>(block.size())) {
        const long count = std::min<long>(static_cast<long>(block.size()), n - j0);
        for (long i = 0; i < count; ++i) {
            const double t = static_cast<double>(j0 + i) / rate;
            seed = seed * 1103515245u + 12345u;
            block[static_cast<std::size_t>(i)] = static_cast<float>(
                std::sin(2 * M_PI * 200 * t) + 0.3 * std::sin(2 * M_PI * 1234.5 * t) +
                0.01 * ((seed >> 16) % 1000 / 500.0 - 1.0));
        }
        sf_writef_float(file, block.data(), count);
    }
    sf_close(file);
    return path;
}

struct measured_run {
    int status = -1;
    std::string out, err;
    double peak_bytes = 0.0;  // the child's peak resident set
    double seconds = 0.0;
};

// Runs vesk with the arguments in dir, under an address-space limit when
// `address_space` is not 0.  The child is forked (not spawned, which would
// lend it this process's own high-water mark) from this small process.
measured_run run_measured(const temp_dir& dir, const std::vector<std::string>& args,
                          rlim_t address_space = 0)
{
    const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
    std::vector<std::string> argv_text = {VESK4_CLI_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        // The outputs named on the command line go to the test's directory.
        if (o < 0 || e < 0 || in < 0 || chdir(dir.path.c_str()) != 0) _exit(125);
        dup2(in, 0), dup2(o, 1), dup2(e, 2);
        if (address_space != 0) {
            const rlimit limit{address_space, address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(argv[0], argv.data());
        _exit(126);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measured_run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    r.peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    return r;
}

// The run's estimate from vesk --estimate: the "# run:" line's bytes and seconds.
struct run_estimate {
    double bytes = 0, seconds = 0;
};

run_estimate estimated_run(const std::string& out)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        run_estimate e;
        if (std::sscanf(line.c_str(), "# run: peak_bytes %lf (%*[^)]), seconds %lf", &e.bytes, &e.seconds) == 2)
            return e;
    }
    throw std::runtime_error("no run line in:\n" + out);
}

// A text file of n lines "time value" sampled at 1 kHz.
std::string write_text(const temp_dir& dir, const std::string& name, long n)
{
    std::string text = "# time value\n";
    char line[64];
    for (long j = 0; j < n; ++j) {
        std::snprintf(line, sizeof line, "%.3f\t%.17g\n", j / 1000.0, std::sin(0.3 * j) + 1e-3 * (j % 7));
        text += line;
    }
    return dir.write(name, text);
}

struct estimate_case {
    const char* name;
    std::vector<std::pair<long, int>> inputs;  // samples and rate of each WAV file (rate 0: text)
    std::vector<std::string> options;          // after the input files
    bool within = false;                       // the peak measured stays at or below the estimate
};

// The cases of the cost table in docs/resources.md.
const std::vector<estimate_case>& estimate_cases()
{
    static const std::vector<estimate_case> cases = {
        {"F0 raw 2^20, full table", {{1 << 20, 44100}}, {"-o", "table.tsv"}},
        {"F0 raw 2^20, full table on standard output", {{1 << 20, 44100}}, {}},
        {"F16 smoothed 2^18", {{1 << 18, 44100}}, {"--mode", "F16", "--widths", "1,2", "-o", "table.tsv"}},
        {"F16 raw 2^19 with the periodogram, two-sided", {{1 << 19, 44100}},
         {"--mode", "F16 raw", "--scaling", "density", "--sides", "two", "-o", "table.tsv"}},
        {"long double F0 raw 2^20, 5 peaks", {{1 << 20, 44100}}, {"--type", "long-double", "--peaks", "5"}},
        {"FX raw, 1 s of 8 kHz, sigma 10 ms", {{8000, 8000}},
         {"--mode", "FX raw", "--freq", "200Hz", "--sigma", "0.01s", "--exponent", "10", "--peaks", "5"}},
        {"FE raw, 1 s of 8 kHz, sigma 20 ms", {{8000, 8000}},
         {"--mode", "FE raw", "--freq", "200Hz", "--sigma", "0.02s", "--exponent", "8", "--peaks", "5"}},
        {"text with a time column, 2^18 lines, complex", {{1 << 18, 0}},
         {"--time", "1", "--type", "complex", "--peaks", "5"}},
        {"batch of 3, 2 at a time", {{1 << 19, 44100}, {1 << 19, 44100}, {1 << 19, 44100}},
         {"-j", "2", "-o", "tables/"}},
        // Two of them fit the bound at once, not three.
        {"batch of 3, -j 3 within --max-memory 70M", {{1 << 19, 44100}, {1 << 19, 44100}, {1 << 19, 44100}},
         {"-j", "3", "-o", "tables/", "--max-memory", "70M"}},
        {"batch of 3 on standard output as CSV, tables held for their turn",
         {{1 << 18, 44100}, {1 << 18, 44100}, {1 << 18, 44100}}, {"-j", "2", "--table-format", "csv"}},
        {"spectrogram of 2^20, nperseg 1024, half overlap, long table", {{1 << 20, 44100}},
         {"--spectrogram", "1024,512", "--mode", "F16", "-o", "table.tsv"}},
        {"average of 2^20, nperseg 1024", {{1 << 20, 44100}}, {"--average", "1024", "--mode", "F16"}, true},
        {"average of 2^20, nperseg 16 (many blocks)", {{1 << 20, 44100}}, {"--average", "16"}, true},
    };
    return cases;
}

TEST(CliEstimate, EachRunStaysWithinItsEstimate)
{
    const bool print = std::getenv("VESK4_ESTIMATE_TABLE") != nullptr;
    if (print)
        std::printf("| analysis | estimate | measured | ratio | estimated s | measured s |\n"
                    "|---|---|---|---|---|---|\n");
    for (const estimate_case& c : estimate_cases()) {
        SCOPED_TRACE(c.name);
        // A bound counts the process's own memory, which the sanitizers' shadow
        // and quarantine inflate far beyond a user's process.
        if (sanitized && std::find(c.options.begin(), c.options.end(), "--max-memory") != c.options.end())
            continue;
        temp_dir dir;
        std::vector<std::string> args;
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            args.push_back(c.inputs[i].second == 0
                               ? write_text(dir, "in" + std::to_string(i) + ".txt", c.inputs[i].first)
                               : write_wav(dir, "in" + std::to_string(i) + ".wav", c.inputs[i].first,
                                           c.inputs[i].second));
        args.insert(args.end(), c.options.begin(), c.options.end());

        std::vector<std::string> estimate_args = args;
        estimate_args.push_back("--estimate");
        const measured_run e = run_measured(dir, estimate_args);
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("table.tsv"))) << "--estimate analysed";
        const run_estimate run = estimated_run(e.out);
        const double estimate = run.bytes;

        const measured_run r = run_measured(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (sanitized) continue;
        const double ratio = r.peak_bytes / estimate;
        if (print)
            std::printf("| %s | %.1f MiB | %.1f MiB | %.2f | %.2g | %.2f |\n", c.name, estimate / 1048576,
                        r.peak_bytes / 1048576, ratio, run.seconds, r.seconds);
        // The peak resident size varies by a few tens of KiB between runs of
        // the same command (pages of thread stacks, the moment of a free):
        // "within" allows 1 % of it.  Without the fast forms the estimate of
        // an average still runs up to about 5 % below the measured peak.
        const double within = VESK4_FAST_FORMS ? 1.01 : 1.06;
        EXPECT_LE(ratio, c.within ? within : 1.3) << "estimate " << estimate << ", measured " << r.peak_bytes;
        EXPECT_GE(ratio, 1.0 / 3) << "estimate " << estimate << ", measured " << r.peak_bytes;
        // A bound holds for the whole run, its analyses side by side included.
        const auto bound = std::find(c.options.begin(), c.options.end(), "--max-memory");
        if (bound != c.options.end()) {
            EXPECT_LE(r.peak_bytes, std::stod(*(bound + 1)) * 1048576);
        }
    }
}

}  // namespace

namespace {

// The bound line of --estimate: "# bound: 4.0 GiB (--max-memory)".
std::string bound_line(const std::string& out)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("# bound: ", 0) == 0) return line.substr(9);
    return "";
}

TEST(CliEstimate, MaxMemoryTakesSizesInTheirUnits)
{
    temp_dir dir;
    const std::string input = dir.write("data.txt", "1\n2\n3\n4\n");
    const std::pair<const char*, const char*> accepted[] = {
        {"4G", "4.0 GiB (--max-memory)"},      {"4GiB", "4.0 GiB (--max-memory)"},
        {"4GB", "3.7 GiB (--max-memory)"},     {"512 MiB", "512.0 MiB (--max-memory)"},
        {"1.5k", "1.5 KiB (--max-memory)"},    {"2000000000", "1.9 GiB (--max-memory)"},
        {"3 mb", "2.9 MiB (--max-memory)"},    {"1T", "1.0 TiB (--max-memory)"},
    };
    for (const auto& [size, shown] : accepted) {
        const measured_run r = run_measured(dir, {input, "--estimate", "--max-memory", size});
        EXPECT_EQ(r.status, 0) << size << ": " << r.err;
        EXPECT_EQ(bound_line(r.out).rfind(shown, 0), 0u) << size << ": " << r.out;
    }
    for (const char* size : {"0", "0.4", "-1G", "abc", "4XB", "1e30", "G"}) {
        const measured_run r = run_measured(dir, {input, "--max-memory", size});
        EXPECT_EQ(r.status, 2) << size;
        EXPECT_NE(r.err.find("--max-memory must be a positive size such as 512M, 4GiB or 2GB, got \"" +
                             std::string(size) + "\""),
                  std::string::npos)
            << r.err;
    }
}

TEST(CliEstimate, AnEstimateAboveTheBoundIsReportedAndNothingRuns)
{
    temp_dir dir;
    const std::string input = dir.write("data.txt", "1\n2\n3\n4\n");
    const measured_run r =
        run_measured(dir, {input, "--exponent", "24", "--max-memory", "100M", "-o", "t.tsv", "--estimate"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\tno: the analysis needs about "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("more than --max-memory 100.0 MiB"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.tsv")));
}

TEST(CliEstimate, ATextFileLargerThanTheBoundIsRefusedBeforeItIsRead)
{
    // About 60 MB of text, whose samples would need some 0.5 GB as read.
    // Written in pieces: this process stays small, and so does the child it forks.
    temp_dir dir;
    const std::string input = dir.file("seq.txt");
    {
        std::ofstream out(input, std::ios::binary);
        for (long j = 0; j < 6000000; ++j) out << 1000000 + j << '\n';
    }
    // The analysis of the whole file, and the short-time analyses of its frames.
    for (const std::vector<std::string>& analysis :
         {std::vector<std::string>{}, {"--spectrogram", "256"}, {"--average", "1024"}}) {
        SCOPED_TRACE(analysis.empty() ? "whole file" : analysis[0]);
        std::vector<std::string> args = {input, "--max-memory", "40M", "-o", "t.tsv"};
        args.insert(args.end(), analysis.begin(), analysis.end());
        const measured_run r = run_measured(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("more than --max-memory 40.0 MiB"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(estimated before reading the file)"), std::string::npos) << r.err;
        // Nothing of it was read: the process stayed far below the bound.
        if (!sanitized) {
            EXPECT_LT(r.peak_bytes, 20e6);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("t.tsv")));
    }
}

TEST(CliEstimate, AnAddressSpaceLimitRefusesWithBothFigures)
{
    if (sanitized) GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
    temp_dir dir;
    const std::string input = dir.write("data.txt", "1\n2\n3\n4\n");
    const measured_run r = run_measured(dir, {input, "--exponent", "24", "-o", "t.tsv"}, 400u << 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the analysis needs about "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("but the address-space limit of 400.0 MiB (ulimit -v) leaves only "),
              std::string::npos)
        << r.err;
    // Within the limit the analysis runs.
    const measured_run small = run_measured(dir, {input, "--exponent", "16", "-o", "t.tsv"}, 400u << 20);
    EXPECT_EQ(small.status, 0) << small.err;
}

// The library would print "VESK4: reduce sigma !" on standard output before
// it refuses; vesk refuses first, with the library's own words.
TEST(CliEstimate, ASigmaTooLargeIsRefusedWithACleanStandardOutput)
{
    temp_dir dir;
    const std::string input = dir.write("data.txt", "1\n2\n3\n4\n");
    const measured_run r = run_measured(dir, {input, "--mode", "FC raw", "--sigma", "9", "--freq", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("data.txt: the library refused the analysis: VESK4: sigma too large"),
              std::string::npos)
        << r.err;
    const measured_run e = run_measured(dir, {input, "--mode", "FC raw", "--sigma", "9", "--freq", "0", "--estimate"});
    EXPECT_EQ(e.status, 0);
    EXPECT_NE(e.out.find("\tno: the library refused the analysis: VESK4: sigma too large: sigma = 9 samples "
                         "exceeds the signal's 4 samples: the largest sigma that fits is 4 samples\n"),
              std::string::npos)
        << e.out;
}

// Under a bound that a table held whole would exceed, the tables of a batch
// on standard output are written row by row, each in its turn: the same
// bytes as held ones, within the bound.
TEST(CliEstimate, TablesWrittenRowByRowKeepTheirBytesAndTheBound)
{
    temp_dir dir;
    std::vector<std::string> args;
    for (int i = 0; i < 3; ++i) args.push_back(write_wav(dir, "in" + std::to_string(i) + ".wav", 1 << 18, 44100));
    args.insert(args.end(), {"-j", "2", "--table-format", "csv"});
    // The bound between an input's estimate with its table held whole (in
    // the batch) and written row by row (alone on standard output).
    auto input_peak = [&](std::vector<std::string> a) {
        a.push_back("--estimate");
        const measured_run r = run_measured(dir, a);
        const auto row = r.out.find("in0.wav\t");
        return row == std::string::npos ? 0.0 : std::stod(r.out.substr(r.out.find('\t', row) + 1));
    };
    const double held_peak = input_peak(args), streamed_peak = input_peak({args[0], "--table-format", "csv"});
    ASSERT_LT(streamed_peak, held_peak);
    const std::string bound = std::to_string(static_cast<long long>((held_peak + streamed_peak) / 2));
    std::vector<std::string> bounded = args;
    bounded.insert(bounded.end(), {"--max-memory", bound});
    std::vector<std::string> estimate_args = bounded;
    estimate_args.push_back("--estimate");
    const measured_run e = run_measured(dir, estimate_args);
    // Held whole a table would take the analysis to its largest during the table.
    EXPECT_EQ(e.out.find("\ttable\tyes"), std::string::npos) << e.out;
    // The bounded run first, while this process is small (its child starts
    // with this process's resident memory).
    const measured_run streamed = run_measured(dir, bounded);
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    const measured_run held = run_measured(dir, args);
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(streamed.out, held.out);
    EXPECT_GT(held.out.size(), 3u * 131072 * 60);
    if (!sanitized) {
        EXPECT_LE(streamed.peak_bytes, std::stod(bound));
    }
}

}  // namespace
