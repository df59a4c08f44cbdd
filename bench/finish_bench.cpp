// Speed of the finishing stage's magnitude smoothing, with 1 and 4 threads.
//
//   fftwl/21                    one FFTW long double transform of 2^21 (split
//                               arrays, FFTW_MEASURE plan made outside the timing)
//   big/FX_raw/threads:t        "FX raw" construction, n = 2500, exponent 12,
//                               freq 0.004, sigma 100: 54 segments of L = 2^21
//   big/FX/threads:t            the same smoothed with widths 0.12 and 0.54 (K = 2654)
//   big/finish/threads:t        finish() alone on that segmented sum
//   F0/raw/threads:t            "F0 raw" construction, n = 4096, N = 2^16
//   F0/smoothed/threads:t       "F0" with widths 8 and 32 (pad factor 16, K = 614)
//   F0/finish/threads:t         finish() alone on that transform
//
// After the runs a summary gives the big case relative to fftwl/21 and the
// smoothed "F0" construction relative to the raw one (fastest repetition).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/vesk.hpp"

namespace {

namespace big = bench::big;
using bench::fftw_split;
using bench::samples;
using bench::threads_for_run;

// --- the big segmented case ---------------------------------------------------

// finish() alone: each run starts again from the segmented sum, restored
// outside the timing, with the state finish() sees inside the constructor.
void big_finish(benchmark::State& state, int threads)
{
    const threads_for_run knob(threads);
    const std::vector<double> x = big::x(), y = big::y();
    vesk4::vesk<double> a(x.data(), y.data(), big::n, big::p, "FX raw", big::freq, big::sigma,
                          big::inner, big::outer);
    const std::vector<double> sum_re(a.out_re, a.out_re + a.nfft);
    const std::vector<double> sum_im(a.out_im, a.out_im + a.nfft);
    a.raw = false;
    a.pad_factor = static_cast<double>(1 << big::p);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(sum_re.begin(), sum_re.end(), a.out_re);
        std::copy(sum_im.begin(), sum_im.end(), a.out_im);
        state.ResumeTiming();
        a.finish(big::inner, big::outer, "FX");
        benchmark::DoNotOptimize(a.out_re);
    }
}

// --- "F0" at N = 2^16, pad factor 16 --------------------------------------------

const int f0_n = 4096, f0_p = 16;
const double f0_inner = 8, f0_outer = 32;

void f0_construct(benchmark::State& state, const char* mode, int threads)
{
    const threads_for_run knob(threads);
    const std::vector<double> x = samples(f0_n, 5), y = samples(f0_n, 6);
    for (auto _ : state) {
        vesk4::vesk<double> a(x.data(), y.data(), f0_n, f0_p, mode, f0_inner, f0_outer);
        benchmark::DoNotOptimize(a.out_re);
    }
}

// finish() alone on the transform: "F0" copies re/im into the output itself.
void f0_finish(benchmark::State& state, int threads)
{
    const threads_for_run knob(threads);
    const std::vector<double> x = samples(f0_n, 5), y = samples(f0_n, 6);
    vesk4::vesk<double> a(x.data(), y.data(), f0_n, f0_p, "F0 raw", f0_inner, f0_outer);
    a.raw = false;
    // The constructor's last step turned re/im into natural order; the bins'
    // order does not change the work.
    for (auto _ : state) {
        a.finish(f0_inner, f0_outer, "F0");
        benchmark::DoNotOptimize(a.out_re);
    }
}

// --- registration and summary -----------------------------------------------------

const int thread_counts[] = {1, 4};

std::string name(const char* base, int threads)
{
    return std::string(base) + "/threads:" + std::to_string(threads);
}

void register_all()
{
    benchmark::RegisterBenchmark("fftwl/21", fftw_split<long double>, 21)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (int t : thread_counts) {
        benchmark::RegisterBenchmark(name("big/FX_raw", t).c_str(), big::construct, "FX raw", t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark(name("big/FX", t).c_str(), big::construct, "FX", t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark(name("big/finish", t).c_str(), big_finish, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    }
    for (int t : thread_counts) {
        benchmark::RegisterBenchmark(name("F0/raw", t).c_str(), f0_construct, "F0 raw", t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name("F0/smoothed", t).c_str(), f0_construct, "F0", t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name("F0/finish", t).c_str(), f0_finish, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void print_summary(const std::map<std::string, double>& best)
{
    auto line = [&](const std::string& ours, const std::string& base, const char* target) {
        auto a = best.find(ours), b = best.find(base);
        if (a == best.end() || b == best.end()) return;
        std::printf("%-24s %10.2f ms %8.2f x %-20s %s\n", ours.c_str(), a->second * 1e3,
                    a->second / b->second, base.c_str(), target);
    };
    std::printf("\nSmoothing: time and ratio (fastest repetition):\n");
    for (int t : thread_counts) {
        line(name("big/FX_raw", t), "fftwl/21", "");
        line(name("big/FX", t), "fftwl/21", t == 4 ? "(target <= 10)" : "");
        line(name("big/finish", t), "fftwl/21", "");
    }
    for (int t : thread_counts) {
        line(name("F0/smoothed", t), name("F0/raw", t), t == 4 ? "(target <= 6)" : "(target <= 25)");
        line(name("F0/finish", t), name("F0/raw", t), "");
    }
    std::printf("\n");
    for (int t : thread_counts)
        bench::json_line(best, "finishing",
                         "F0 smoothed (2^16, K = 614) / F0 raw, " + std::to_string(t) +
                             (t == 1 ? " thread" : " threads"),
                         name("F0/smoothed", t), name("F0/raw", t), "vesk4 F0 raw",
                         t == 4 ? 6.0 : 25.0);
    bench::json_line(best, "finishing", "big FX smoothed (54 segments of 2^21) / fftwl 2^21, 4 threads",
                     name("big/FX", 4), "fftwl/21", "fftwl", 10.0);
}

}  // namespace

int main(int argc, char** argv) { return bench::run(argc, argv, register_all, print_summary); }
