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
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vesk/threads.hpp"
#include "vesk/vesk.hpp"

namespace {

const int exponents[] = {10, 12, 16, 20, 21};

// Deterministic samples in [-1, 1).
template <class R>
std::vector<R> samples(std::size_t n, std::uint64_t seed)
{
    std::vector<R> v(n);
    std::uint64_t s = seed;
    for (auto& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = static_cast<R>(static_cast<double>(s >> 11) * 0x1p-52 - 1.0);
    }
    return v;
}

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

// --- FFTW -------------------------------------------------------------------

// Forward transform of (ri, ii) into (ro, io); the split interface gives the
// forward sign when real and imaginary arrays are passed in this order.
void fftw_split(benchmark::State& state, int p)
{
    const int n = 1 << p;
    double* in_re = fftw_alloc_real(n);
    double* in_im = fftw_alloc_real(n);
    double* out_re = fftw_alloc_real(n);
    double* out_im = fftw_alloc_real(n);
    fftw_iodim dim{n, 1, 1};
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, in_re, in_im, out_re, out_im,
                                              FFTW_MEASURE);
    const std::vector<double> x = samples<double>(n, 1), y = samples<double>(n, 2);
    std::copy(x.begin(), x.end(), in_re);
    std::copy(y.begin(), y.end(), in_im);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out_re);
    }
    fftw_destroy_plan(plan);
    fftw_free(in_re);
    fftw_free(in_im);
    fftw_free(out_re);
    fftw_free(out_im);
}

void fftwl_split(benchmark::State& state, int p)
{
    const int n = 1 << p;
    long double* in_re = fftwl_alloc_real(n);
    long double* in_im = fftwl_alloc_real(n);
    long double* out_re = fftwl_alloc_real(n);
    long double* out_im = fftwl_alloc_real(n);
    fftwl_iodim dim{n, 1, 1};
    fftwl_plan plan = fftwl_plan_guru_split_dft(1, &dim, 0, nullptr, in_re, in_im, out_re,
                                                out_im, FFTW_MEASURE);
    const std::vector<long double> x = samples<long double>(n, 1), y = samples<long double>(n, 2);
    std::copy(x.begin(), x.end(), in_re);
    std::copy(y.begin(), y.end(), in_im);
    for (auto _ : state) {
        fftwl_execute(plan);
        benchmark::DoNotOptimize(out_re);
    }
    fftwl_destroy_plan(plan);
    fftwl_free(in_re);
    fftwl_free(in_im);
    fftwl_free(out_re);
    fftwl_free(out_im);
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
        benchmark::RegisterBenchmark(key("fftwl", nullptr, p).c_str(), fftwl_split, p)->Unit(unit);
        benchmark::RegisterBenchmark(key("fftw", nullptr, p).c_str(), fftw_split, p)->Unit(unit);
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

// Console output as usual, and the fastest time per iteration of each name.
class recording_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;  // seconds

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const std::string name = r.run_name.function_name;
            const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto it = best.find(name);
            if (it == best.end() || t < it->second) best[name] = t;
        }
    }
};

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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_all();
    recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.best);
    benchmark::Shutdown();
    return 0;
}
