// vesk's time estimate on the threads the work runs on, and the cache of the
// machine's rates.  The estimates come from a cache written here with known
// rates (so no figure depends on this machine's speed or load), at 1 and 4
// threads (the library's default count follows the process's affinity),
// and are compared with each other: a transform of 2^16 entries and a wide
// smoothing run on every thread, a small smoothing and a frame loop of one
// block on one, a frame loop of many blocks on all.  A corrupt, foreign or
// unwritable cache changes nothing but the calibration's running again.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_run.hpp"

namespace {

using namespace cli_test;

std::string cpu_model()
{
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.compare(0, 10, "model name") == 0)
            return line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
    return "unknown";
}

// The cache's text with rates slow enough that the construction outweighs
// every other figure of the run: four threads exactly four times one.
std::string known_rates()
{
    std::string text = "vesk4-rates 1\nversion " VESK4_CLI_EXPECTED_VERSION "\ncpu " + cpu_model() + "\n";
    for (int threads : {1, 4})
        text += "double " + std::to_string(threads) + " 16384 " + std::to_string(1000 * threads) + " " +
                std::to_string(1000000 * threads) + "\n";
    return text;
}

// The process's affinity for the runs it starts: the first `cpus` it may use.
struct affinity {
    cpu_set_t saved;
    bool enough = false;
    explicit affinity(int cpus)
    {
        sched_getaffinity(0, sizeof saved, &saved);
        if (CPU_COUNT(&saved) < 4) return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cpus; ++c)
            if (CPU_ISSET(c, &saved)) CPU_SET(c, &some), ++taken;
        enough = sched_setaffinity(0, sizeof some, &some) == 0;
    }
    ~affinity() { sched_setaffinity(0, sizeof saved, &saved); }
};

struct cache_home {
    std::string saved;
    bool had = false;
    explicit cache_home(const std::string& path)
    {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) saved = old, had = true;
        setenv("XDG_CACHE_HOME", path.c_str(), 1);
    }
    ~cache_home() { had ? setenv("XDG_CACHE_HOME", saved.c_str(), 1) : unsetenv("XDG_CACHE_HOME"); }
};

// The seconds of the run's one analysis, as --estimate prints them.
double estimated_seconds(const temp_dir& dir, std::vector<std::string> args, int cpus)
{
    const affinity a(cpus);
    if (!a.enough) return NAN;
    args.insert(args.begin(), "--estimate");
    const run_result r = run_vesk(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    const table t = parse_table(r.out);
    EXPECT_EQ(t.rows.size(), 1u) << r.out;
    return t.rows.empty() ? NAN : std::stod(t.at(0, "seconds"));
}

std::string write_signal(const temp_dir& dir, std::size_t n)
{
    std::string text;
    for (std::size_t j = 0; j < n; ++j) text += std::to_string(std::sin(0.1 * static_cast<double>(j))) + "\n";
    return dir.write("signal.txt", text);
}

TEST(CliTimeEstimate, FollowsTheThreadsTheWorkRunsOn)
{
    temp_dir dir;
    const cache_home home(dir.file("cache"));
    fs::create_directories(dir.file("cache/vesk4"));
    dir.write("cache/vesk4/rates", known_rates());
    const std::string input = write_signal(dir, 65536);
    struct work {
        std::vector<std::string> args;
        double ratio;  // of the estimate at 1 thread to that at 4
        const char* why;
    };
    const std::vector<work> cases = {
        {{"--mode", "F0 raw", "--exponent", "16", input}, 4.0, "a transform of 2^16 entries, every thread"},
        {{"--mode", "F0", "--widths", "1,1.5", "--exponent", "16", input}, 4.0, "a wide smoothing, every thread"},
        {{"--mode", "F0", "--widths", "0.01,0.02", "--exponent", "14", input}, 1.0,
         "a transform of 2^14 entries and a smoothing of one chunk, one thread"},
        {{"--average", "256", input}, 4.0, "511 frames, 16 blocks side by side"},
        {{"--average", "256", "--duration", "2048", input}, 1.0, "15 frames, one block"},
    };
    for (const work& w : cases) {
        const double one = estimated_seconds(dir, w.args, 1), four = estimated_seconds(dir, w.args, 4);
        if (std::isnan(one) || std::isnan(four)) GTEST_SKIP() << "needs 4 processors";
        EXPECT_NEAR(one / four, w.ratio, 0.15 * w.ratio) << w.why << ": " << one << " s and " << four << " s";
    }
}

TEST(CliTimeEstimate, ABadCacheIsHarmless)
{
    temp_dir dir;
    const std::string input = write_signal(dir, 4096);
    const std::vector<std::string> args = {"--mode", "F0 raw", input};
    struct cache {
        const char* contents;  // of the rates file; null: none
        const char* why;
    };
    const std::vector<cache> cases = {
        {nullptr, "missing"},
        {"vesk4-rates 1\nversion " VESK4_CLI_EXPECTED_VERSION "\ncpu \xff\n", "another processor"},
        {"garbage\n\x01\x02", "corrupt"},
        {"", "empty"},
    };
    for (const cache& c : cases) {
        const std::string home = dir.file(std::string("cache-") + c.why);
        const cache_home h(home);
        if (c.contents) {
            fs::create_directories(home + "/vesk4");
            dir.write(std::string("cache-") + c.why + "/vesk4/rates", c.contents);
        }
        const double seconds = estimated_seconds(dir, args, 1 << 30);
        if (!std::isnan(seconds)) EXPECT_GT(seconds, 0.0) << c.why;
        const std::string rewritten = slurp(home + "/vesk4/rates");
        EXPECT_EQ(rewritten.rfind("vesk4-rates 1\nversion " VESK4_CLI_EXPECTED_VERSION "\ncpu ", 0), 0u)
            << c.why << ": " << rewritten;
        EXPECT_NE(rewritten.find("\ndouble 1 16384 "), std::string::npos) << c.why << ": " << rewritten;
    }
    // A cache folder that cannot be made (under a file) or written: the
    // calibration runs every time, and the run goes on.
    dir.write("a-file", "x");
    for (const std::string& home : {dir.file("a-file/cache"), std::string("relative/path")}) {
        const cache_home h(home);
        const run_result r = run_vesk(dir, {"--estimate", "--mode", "F0 raw", input});
        EXPECT_EQ(r.status, 0) << home << ": " << r.err;
        EXPECT_EQ(r.err, "") << home;
    }
    if (::geteuid() == 0) return;  // permissions do not hold the superuser back
    fs::create_directories(dir.file("locked/vesk4"));
    ::chmod(dir.file("locked/vesk4").c_str(), 0500);
    {
        const cache_home h(dir.file("locked"));
        const run_result r = run_vesk(dir, {"--estimate", "--mode", "F0 raw", input});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    ::chmod(dir.file("locked/vesk4").c_str(), 0700);
    EXPECT_TRUE(fs::is_empty(dir.file("locked/vesk4"))) << "a temporary left behind";
}

}  // namespace
