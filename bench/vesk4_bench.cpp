// The analyzer's speed beside FFTW, in one binary and one run, so that the
// ratios hold when the machine's speed drifts.
//
//   construct/<type>/F0raw/N   a whole "F0 raw" construction of n = N samples,
//                              one worker thread
//   construct4/double/F0raw/N  the same with four worker threads
//   cooley/<type>/N            the transform alone on an analyzer's arrays,
//                              one worker thread
//   fftw/N, fftwl/N            FFTW double and long double, split real and
//                              imaginary arrays (guru split interface),
//                              FFTW_MEASURE plans made outside the timing
//
// After the runs a summary gives our time divided by FFTW's for each N (the
// fastest repetition of each benchmark is used).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support.hpp"
#include "vesk/threads.hpp"
#include "vesk/vesk.hpp"

namespace {

using bench::fftw_split;
using bench::samples;

const int exponents[] = {10, 12, 16, 20, 21};

// --- the analyzer ---------------------------------------------------------

template <class T>
void construct_f0_raw(benchmark::State& state, int p, int threads)
{
    vesk4::detail::set_thread_count(threads);
    const int n = 1 << p;
    const std::vector<T> x = samples<T>(n, 1), y = samples<T>(n, 2);
    for (auto _ : state) {
        vesk4::vesk<T> a(x.data(), y.data(), n, p, "F0 raw", 0.0, 0.0);
        benchmark::DoNotOptimize(a.out_re);
    }
    vesk4::detail::set_thread_count(0);
}

template <class T>
void cooley_alone(benchmark::State& state, int p)
{
    vesk4::detail::set_thread_count(1);
    const int n = 1 << p;
    const std::vector<T> x = samples<T>(n, 1), y = samples<T>(n, 2);
    // No tag: the analyzer only stages the samples into re/im (nfft = n).
    vesk4::vesk<T> a(x.data(), y.data(), n, p, "", 0.0, 0.0);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(x.begin(), x.end(), a.re);
        std::copy(y.begin(), y.end(), a.im);
        state.ResumeTiming();
        a.cooley();
        benchmark::DoNotOptimize(a.re);
    }
    vesk4::detail::set_thread_count(0);
}

// --- the big segmented case -------------------------------------------------
// Room for n = 2500, exponent 12, sigma 100, freq 0.004: "FC raw" and
// "FX raw" (54 segments of L = 2^21) with 1 and 4 threads and their peak
// memory, beside one fftwl transform of 2^21 (fftwl/21 above).  The smoothing
// benchmark (finish_bench.cpp) already times "FX raw" and "FX" of this case.

// --- registration and summary -------------------------------------------------

std::string key(const char* family, const char* type, int p)
{
    std::string k = family;
    if (type) k += std::string("/") + type;
    if (std::string(family).rfind("construct", 0) == 0) k += "/F0raw";
    return k + "/" + std::to_string(p);
}

void register_all()
{
    for (int p : exponents) {
        const benchmark::TimeUnit unit = p <= 12 ? benchmark::kMicrosecond : benchmark::kMillisecond;
        benchmark::RegisterBenchmark(key("fftwl", nullptr, p).c_str(), fftw_split<long double>, p)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("fftw", nullptr, p).c_str(), fftw_split<double>, p)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("cooley", "double", p).c_str(), cooley_alone<double>, p)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("cooley", "long_double", p).c_str(),
                                     cooley_alone<long double>, p)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("construct", "double", p).c_str(),
                                     construct_f0_raw<double>, p, 1)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("construct", "long_double", p).c_str(),
                                     construct_f0_raw<long double>, p, 1)
            ->Unit(unit);
        benchmark::RegisterBenchmark(key("construct4", "double", p).c_str(),
                                     construct_f0_raw<double>, p, 4)
            ->Unit(unit)
            ->UseRealTime();
    }
}

void print_summary(const std::map<std::string, double>& best)
{
    auto ratio = [&](const std::string& ours, const std::string& theirs, char* out) {
        auto a = best.find(ours), b = best.find(theirs);
        if (a == best.end() || b == best.end())
            std::snprintf(out, 16, "%8s", "-");
        else
            std::snprintf(out, 16, "%8.3f", a->second / b->second);
    };
    std::printf("\nOur time / FFTW's time (fastest repetition):\n");
    std::printf("%-6s %-28s %8s %8s\n", "N", "ours", "/fftwl", "/fftw");
    for (int p : exponents) {
        for (const char* family : {"construct", "construct4", "cooley"}) {
            for (const char* type : {"double", "long_double"}) {
                const std::string ours = key(family, type, p);
                char a[16], b[16];
                ratio(ours, key("fftwl", nullptr, p), a);
                ratio(ours, key("fftw", nullptr, p), b);
                if (best.find(ours) == best.end()) continue;
                std::printf("2^%-4d %-28s %s %s\n", p, ours.c_str(), a, b);
            }
        }
    }
}

}  // namespace

// Nine interleaved repetitions of 0.1 s each unless the command line says
// otherwise: the summary takes the fastest of them.
int main(int argc, char** argv)
{
    return bench::run(argc, argv, register_all, print_summary,
                      {"--benchmark_enable_random_interleaving=true", "--benchmark_repetitions=9",
                       "--benchmark_min_time=0.1"});
}
