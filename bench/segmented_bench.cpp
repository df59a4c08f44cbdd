// Speed and peak memory of the big segmented case beside one FFTW long double
// transform of 2^21, in one binary and one run.
//
//   fftwl/21              FFTW long double, split arrays (guru split interface),
//                         FFTW_MEASURE plan made outside the timing
//   big/<mode>/threads:t  a whole construction, n = 2500, exponent 12, freq 0.004,
//                         sigma 100 (54 segments of L = 2^21), modes "FC raw",
//                         "FX raw" and "FX" smoothed with widths 0.12 and 0.54
//
// After the runs a summary gives each construction's time relative to fftwl/21
// (fastest repetition), and for each mode and thread count the peak resident
// memory of one construction in a fresh process of this program, with the
// check that its output has the bits of the segment-by-segment form.
//
//   segmented_bench --construct "<mode>" <threads>   (used by the summary) runs
//   one construction and prints the hash of out_re/out_im.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "peak_memory.hpp"
#include "support.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/vesk.hpp"

extern char** environ;

namespace {

namespace big = bench::big;
using bench::fftw_split;
using bench::own_peak_kb;

struct mode_case {
    const char* mode;
    const char* label;
    std::uint64_t plain_hash;  // out_re and out_im of the segment-by-segment form
};

const mode_case modes[] = {
    {"FC raw", "FC_raw", 0x4422977dc1ce4c2bull},
    {"FX raw", "FX_raw", 0x002e1b10a1e6ae4eull},
    {"FX", "FX", 0xe61b4911266edb3cull},
};
const int thread_counts[] = {1, 4};

// FNV-1a over the bytes of out_re and out_im.
std::uint64_t output_hash(const vesk4::vesk<double>& a)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const double* v : {a.out_re, a.out_im}) {
        const unsigned char* c = reinterpret_cast<const unsigned char*>(v);
        for (std::size_t i = 0; i < sizeof(double) * static_cast<std::size_t>(a.nfft); ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// The child process: one construction, then its output hash and its peak
// memory on standard output.
int construct_once(const char* mode, int threads)
{
    vesk4::detail::set_thread_count(threads);
    const std::vector<double> x = big::x(), y = big::y();
    vesk4::vesk<double> a(x.data(), y.data(), big::n, big::p, mode, big::freq, big::sigma,
                          big::inner, big::outer);
    std::printf("%016llx %ld\n", static_cast<unsigned long long>(output_hash(a)), own_peak_kb());
    return 0;
}

struct child_result {
    bool ok = false;
    long peak_kb = 0;  // maximum resident set size
    std::uint64_t hash = 0;
};

// Runs this program again for one construction, which reports its output hash
// and its peak memory.
child_result measure_in_child(const char* mode, int threads)
{
    child_result r;
    int fd[2];
    if (pipe(fd) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd[1], 1);
    posix_spawn_file_actions_addclose(&actions, fd[0]);
    const std::string count = std::to_string(threads);
    char* argv[] = {const_cast<char*>("segmented_bench"), const_cast<char*>("--construct"),
                    const_cast<char*>(mode), const_cast<char*>(count.c_str()), nullptr};
    pid_t pid;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd[1]);
    if (spawned != 0) {
        close(fd[0]);
        return r;
    }
    std::string text;
    char buffer[128];
    ssize_t got;
    while ((got = read(fd[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(fd[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return r;
    char* rest = nullptr;
    r.hash = std::strtoull(text.c_str(), &rest, 16);
    r.peak_kb = std::strtol(rest, nullptr, 10);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.peak_kb > 0;
    return r;
}

std::string name(const mode_case& m, int threads)
{
    return std::string("big/") + m.label + "/threads:" + std::to_string(threads);
}

void register_all()
{
    benchmark::RegisterBenchmark("fftwl/21", fftw_split<long double>, 21)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (int t : thread_counts)
        for (const mode_case& m : modes)
            benchmark::RegisterBenchmark(name(m, t).c_str(), big::construct, m.mode, t)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2);
}

const char* target(const mode_case& m, int threads)
{
    if (std::strcmp(m.mode, "FX") == 0) return threads == 4 ? "<= 10" : "";
    return threads == 4 ? "<= 5" : "<= 20";
}

void print_summary(const std::map<std::string, double>& best)
{
    const auto base = best.find("fftwl/21");
    std::printf("\nBig segmented case (n = 2500, exponent 12, sigma 100, freq 0.004, L = 2^21):\n");
    if (base != best.end()) std::printf("fftwl/21 %10.2f ms\n", base->second * 1e3);
    std::printf("%-24s %10s %8s %7s %10s  %s\n", "construction", "time", "/fftwl", "target",
                "peak", "bits");
    for (int t : thread_counts)
        for (const mode_case& m : modes) {
            const auto run = best.find(name(m, t));
            if (run == best.end()) continue;
            const child_result c = measure_in_child(m.mode, t);
            std::string peak = "?", bits = "(child failed)";
            if (c.ok) {
                peak = std::to_string((c.peak_kb * 1024 + 500000) / 1000000) + " MB";
                bits = c.hash == m.plain_hash ? "as segment by segment" : "DIFFER";
            }
            std::printf("%-24s %7.0f ms %8.2f %7s %10s  %s\n", name(m, t).c_str(),
                        run->second * 1e3,
                        base != best.end() ? run->second / base->second : 0.0, target(m, t),
                        peak.c_str(), bits.c_str());
        }
    std::printf("(peak: maximum resident set of one construction in a fresh process; "
                "target for it: under 300 MB)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--construct") == 0)
        return construct_once(argv[2], std::atoi(argv[3]));
    // Three interleaved repetitions unless the command line says otherwise: a
    // single slow spell must not decide the reference transform's time.
    return bench::run(argc, argv, register_all, print_summary,
                      {"--benchmark_enable_random_interleaving=true", "--benchmark_repetitions=3"});
}
