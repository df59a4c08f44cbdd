// The analyzer's speed beside FFTW and numpy, in one binary and one run, so
// that the ratios hold when the machine's speed drifts.
//
//   construct/<type>/F0raw/N    a whole "F0 raw" construction of n = N samples,
//                               one worker thread, for the four element types
//   construct4/double/F0raw/N   the same with four worker threads
//   constructd/double/F0raw/N   the same with the default thread count
//   padded/double/F0raw/N       n = 4096 samples zero-padded to N, one thread
//   cooley/<type>/N             the transform alone on an analyzer's arrays,
//                               one worker thread
//   fftw/N, fftwl/N             FFTW double and long double, split real and
//                               imaginary arrays (guru split interface),
//                               FFTW_MEASURE plans made outside the timing
//   numpy/N                     numpy.fft.fft of N complex128 values in an
//                               embedded interpreter (when built with it)
//
// After the runs two summaries: our time divided by FFTW's for each N, and
// the ratios that compare the element types, the zero padding, the threads
// and numpy (the fastest repetition of each benchmark is used).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "duon/duon.hpp"
#include "support.hpp"
#include "vesk/vesk.hpp"
#ifdef VESK4_BENCH_NUMPY
#include "numpy_fft.hpp"
#endif

namespace {

using bench::fftw_split;
using bench::samples;
using bench::threads_for_run;

const int exponents[] = {12, 16, 18, 20, 22};
const int thread_exponents[] = {16, 18, 20, 22};  // the rows with several threads and numpy
constexpr int padded_exponent = 16, padded_count = 4096;

// Samples of element type T: real values as they are, complex elements with
// their second part from another seed.
template <class T>
std::vector<T> samples_of(std::size_t n, std::uint64_t seed)
{
    if constexpr (std::is_floating_point_v<T>) {
        return samples<T>(n, seed);
    } else {
        using R = decltype(T().re);
        const std::vector<R> a = samples<R>(n, seed), b = samples<R>(n, seed + 100);
        std::vector<T> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = T(a[i], b[i]);
        return v;
    }
}

// --- the analyzer ---------------------------------------------------------

// "F0 raw" of n samples at N = 2^p; threads 0 means the default count.
template <class T>
void construct_f0_raw(benchmark::State& state, int p, int n, int threads)
{
    const threads_for_run knob(threads);
    const std::vector<T> x = samples_of<T>(static_cast<std::size_t>(n), 1),
                         y = samples_of<T>(static_cast<std::size_t>(n), 2);
    for (auto _ : state) {
        vesk4::vesk<T> a(x.data(), y.data(), n, p, "F0 raw", 0.0, 0.0);
        benchmark::DoNotOptimize(a.out_re);
    }
}

template <class T>
void cooley_alone(benchmark::State& state, int p)
{
    const threads_for_run knob(1);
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
}

// --- registration and summaries ------------------------------------------------

const char* const type_names[] = {"double", "long_double", "duon_double", "duon_long_double"};

std::string key(const std::string& family, const char* type, int p)
{
    std::string k = family;
    if (type) k += std::string("/") + type;
    if (family.rfind("construct", 0) == 0 || family == "padded") k += "/F0raw";
    return k + "/" + std::to_string(p);
}

template <class T>
void register_construct(const char* type, int p, benchmark::TimeUnit unit)
{
    benchmark::RegisterBenchmark(key("construct", type, p).c_str(), construct_f0_raw<T>, p, 1 << p, 1)
        ->Unit(unit);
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
        register_construct<double>("double", p, unit);
        register_construct<long double>("long_double", p, unit);
        register_construct<duon4::duon<double>>("duon_double", p, unit);
        register_construct<duon4::duon<long double>>("duon_long_double", p, unit);
    }
    for (int p : thread_exponents) {
        benchmark::RegisterBenchmark(key("construct4", "double", p).c_str(),
                                     construct_f0_raw<double>, p, 1 << p, 4)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(key("constructd", "double", p).c_str(),
                                     construct_f0_raw<double>, p, 1 << p, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#ifdef VESK4_BENCH_NUMPY
        benchmark::RegisterBenchmark(key("numpy", nullptr, p).c_str(), bench::numpy_fft, p)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::RegisterBenchmark(key("padded", "double", padded_exponent).c_str(),
                                 construct_f0_raw<double>, padded_exponent, padded_count, 1)
        ->Unit(benchmark::kMicrosecond);
}

// a / b as text, "-" where either is missing.
std::string ratio(const std::map<std::string, double>& best, const std::string& a,
                  const std::string& b)
{
    auto x = best.find(a), y = best.find(b);
    char text[32];
    if (x == best.end() || y == best.end())
        std::snprintf(text, sizeof text, "%8s", "-");
    else
        std::snprintf(text, sizeof text, "%8.3f", x->second / y->second);
    return text;
}

void print_fftw_summary(const std::map<std::string, double>& best)
{
    std::printf("\nOur time / FFTW's time (fastest repetition):\n");
    std::printf("%-6s %-36s %8s %8s\n", "N", "ours", "/fftwl", "/fftw");
    for (int p : exponents) {
        for (const char* family : {"construct", "construct4", "constructd", "cooley"}) {
            for (const char* type : type_names) {
                const std::string ours = key(family, type, p);
                if (best.find(ours) == best.end()) continue;
                std::printf("2^%-4d %-36s %s %s\n", p, ours.c_str(),
                            ratio(best, ours, key("fftwl", nullptr, p)).c_str(),
                            ratio(best, ours, key("fftw", nullptr, p)).c_str());
            }
        }
    }
}

// One line of the comparisons: what, N, the ratio and the aim.
void comparison(const std::string& what, int p, const std::string& value, const char* aim)
{
    std::printf("%-58s 2^%-3d %s   %s\n", what.c_str(), p, value.c_str(), aim);
}

void print_comparisons(const std::map<std::string, double>& best)
{
    std::printf("\nComparisons (fastest repetition; \"F0 raw\" constructions):\n");
    std::printf("%-58s %-5s %8s   %s\n", "ratio", "N", "value", "aim");
    for (int p : exponents)
        comparison("long_double / fftwl", p,
                   ratio(best, key("construct", "long_double", p), key("fftwl", nullptr, p)),
                   "<= 1.0");
    for (int p : exponents)
        comparison("duon_double / double", p,
                   ratio(best, key("construct", "duon_double", p), key("construct", "double", p)),
                   "<= 2.5");
    for (int p : exponents)
        comparison("duon_long_double / long_double", p,
                   ratio(best, key("construct", "duon_long_double", p),
                         key("construct", "long_double", p)),
                   "<= 2.2");
    comparison("double, n = 4096 zero-padded / n = N", padded_exponent,
               ratio(best, key("padded", "double", padded_exponent),
                     key("construct", "double", padded_exponent)),
               "<= 0.8");
    for (int p : thread_exponents)
        comparison("double speed-up, 1 thread / 4 threads", p,
                   ratio(best, key("construct", "double", p), key("construct4", "double", p)),
                   p >= 20 ? ">= 3" : p >= 18 ? ">= 2" : "");
    for (int p : thread_exponents)
        comparison("double, default threads / numpy.fft.fft", p,
                   ratio(best, key("constructd", "double", p), key("numpy", nullptr, p)),
                   p >= 18 ? "<= 1.0" : "<= 1.5");
}

// The same as result lines (bench/run_all.py); targets of the kernel's aims.
void print_json(const std::map<std::string, double>& best)
{
    const double none = std::nan("");
    std::printf("\n");
    for (int p : exponents) {
        const double aim = p == 12 ? 2.2 : p == 16 ? 1.6 : p >= 20 ? 1.0 : none;
        bench::json_line(best, "transform", "F0 raw double, 1 thread, 2^" + std::to_string(p),
                         key("construct", "double", p), key("fftw", nullptr, p), "fftw", aim);
    }
    for (int p : exponents)
        bench::json_line(best, "transform",
                         "F0 raw long double, 1 thread, 2^" + std::to_string(p),
                         key("construct", "long_double", p), key("fftwl", nullptr, p), "fftwl",
                         none);
    for (int p : thread_exponents)
        bench::json_line(best, "transform",
                         "F0 raw double, 4 threads / 1 thread, 2^" + std::to_string(p),
                         key("construct4", "double", p), key("construct", "double", p),
                         "vesk4 1 thread", p == 18 || p == 20 ? 1.0 / 3.0 : none);
    for (int p : exponents) {
        bench::json_line(best, "transform", "duon<double> / double, 2^" + std::to_string(p),
                         key("construct", "duon_double", p), key("construct", "double", p),
                         "vesk4 double", 2.5);
        bench::json_line(best, "transform",
                         "duon<long double> / long double, 2^" + std::to_string(p),
                         key("construct", "duon_long_double", p), key("construct", "long_double", p),
                         "vesk4 long double", 2.5);
    }
    for (int p : thread_exponents)
        bench::json_line(best, "transform",
                         "F0 raw double, default threads / numpy.fft.fft, 2^" + std::to_string(p),
                         key("constructd", "double", p), key("numpy", nullptr, p), "numpy", none);
}

void print_summary(const std::map<std::string, double>& best)
{
    print_fftw_summary(best);
    print_comparisons(best);
    print_json(best);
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
