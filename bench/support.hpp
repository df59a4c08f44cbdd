// Pieces shared by the benchmarks: deterministic samples, the worker-thread
// knob, FFTW's split-array transform as the baseline, and a main() whose
// reporter keeps the fastest repetition of each benchmark for the summary.
#ifndef VESK4_BENCH_SUPPORT_HPP
#define VESK4_BENCH_SUPPORT_HPP

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vesk/support/threads.hpp"
#include "vesk/vesk.hpp"

namespace bench {

// Deterministic samples in [-1, 1).
template <class R = double>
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

// The worker-thread count for one benchmark, restored to the default after it.
struct threads_for_run {
    explicit threads_for_run(int count) { vesk4::detail::set_thread_count(count); }
    ~threads_for_run() { vesk4::detail::set_thread_count(0); }
};

// The big segmented case timed by the smoothing and segmented benchmarks:
// n = 2500, exponent 12, freq 0.004, sigma 100 (54 segments of L = 2^21),
// smoothed with widths 0.12 and 0.54.
namespace big {

constexpr int n = 2500, p = 12;
constexpr double freq = 0.004, sigma = 100, inner = 0.12, outer = 0.54;

// Samples of the case's blocks x and y.
inline std::vector<double> x() { return samples(n, 3); }
inline std::vector<double> y() { return samples(n, 4); }

// A whole construction in the given mode.
inline void construct(benchmark::State& state, const char* mode, int threads)
{
    const threads_for_run knob(threads);
    const std::vector<double> xs = x(), ys = y();
    for (auto _ : state) {
        vesk4::vesk<double> a(xs.data(), ys.data(), n, p, mode, freq, sigma, inner, outer);
        benchmark::DoNotOptimize(a.out_re);
    }
}

}  // namespace big

// FFTW's double and long double interfaces under one name.
template <class R> struct fftw_api;

template <> struct fftw_api<double> {
    using plan = fftw_plan;
    using iodim = fftw_iodim;
    static double* alloc(int n) { return fftw_alloc_real(n); }
    static void free(double* p) { fftw_free(p); }
    static plan plan_split(const iodim* dim, double* ri, double* ii, double* ro, double* io)
    {
        return fftw_plan_guru_split_dft(1, dim, 0, nullptr, ri, ii, ro, io, FFTW_MEASURE);
    }
    static void execute(plan p) { fftw_execute(p); }
    static void destroy(plan p) { fftw_destroy_plan(p); }
    static void import_wisdom(const char* file) { fftw_import_wisdom_from_filename(file); }
    static void export_wisdom(const char* file) { fftw_export_wisdom_to_filename(file); }
    static constexpr const char* wisdom_file = "fftw.wisdom";
};

template <> struct fftw_api<long double> {
    using plan = fftwl_plan;
    using iodim = fftwl_iodim;
    static long double* alloc(int n) { return fftwl_alloc_real(n); }
    static void free(long double* p) { fftwl_free(p); }
    static plan plan_split(const iodim* dim, long double* ri, long double* ii, long double* ro,
                           long double* io)
    {
        return fftwl_plan_guru_split_dft(1, dim, 0, nullptr, ri, ii, ro, io, FFTW_MEASURE);
    }
    static void execute(plan p) { fftwl_execute(p); }
    static void destroy(plan p) { fftwl_destroy_plan(p); }
    static void import_wisdom(const char* file) { fftwl_import_wisdom_from_filename(file); }
    static void export_wisdom(const char* file) { fftwl_export_wisdom_to_filename(file); }
    static constexpr const char* wisdom_file = "fftwl.wisdom";
};

// Where the measured plans are kept between runs (FFTW's wisdom, one file per
// precision): the directory of the benchmark program, set by run().  A plan
// made from wisdom is the plan that was measured; measuring one of 2^22 in
// long double takes minutes.
inline std::string& wisdom_directory()
{
    static std::string directory = ".";
    return directory;
}

template <class R>
std::string wisdom_path()
{
    return wisdom_directory() + "/" + fftw_api<R>::wisdom_file;
}

// A measured FFTW plan of 2^p in precision R on split real and imaginary
// arrays (guru split interface), with its arrays.  The split interface gives
// the forward sign when real and imaginary arrays are passed in this order.
template <class R>
struct fftw_problem {
    using api = fftw_api<R>;
    R* in_re;
    R* in_im;
    R* out_re;
    R* out_im;
    typename api::plan plan;

    explicit fftw_problem(int p)
    {
        const int n = 1 << p;
        in_re = api::alloc(n);
        in_im = api::alloc(n);
        out_re = api::alloc(n);
        out_im = api::alloc(n);
        typename api::iodim dim{n, 1, 1};
        const std::string wisdom = wisdom_path<R>();
        api::import_wisdom(wisdom.c_str());
        plan = api::plan_split(&dim, in_re, in_im, out_re, out_im);
        api::export_wisdom(wisdom.c_str());
        const std::vector<R> x = samples<R>(n, 1), y = samples<R>(n, 2);
        std::copy(x.begin(), x.end(), in_re);
        std::copy(y.begin(), y.end(), in_im);
    }
    ~fftw_problem()
    {
        api::destroy(plan);
        api::free(in_re);
        api::free(in_im);
        api::free(out_re);
        api::free(out_im);
    }
    fftw_problem(const fftw_problem&) = delete;
    fftw_problem& operator=(const fftw_problem&) = delete;
};

// One FFTW transform of 2^p in precision R.  The plan is made once per size
// and process, outside the timing, and kept for the later repetitions.
template <class R>
void fftw_split(benchmark::State& state, int p)
{
    static std::map<int, std::unique_ptr<fftw_problem<R>>> problems;
    std::unique_ptr<fftw_problem<R>>& problem = problems[p];
    if (!problem) problem = std::make_unique<fftw_problem<R>>(p);
    for (auto _ : state) {
        fftw_api<R>::execute(problem->plan);
        benchmark::DoNotOptimize(problem->out_re);
    }
}

// The processors this process may run on, as taskset writes them: "2-5,7".
inline std::string cpu_list()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
    std::string text;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set)) continue;
        int last = c;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
        if (!text.empty()) text += ",";
        text += std::to_string(c);
        if (last > c) text += "-" + std::to_string(last);
        c = last;
    }
    return text;
}

// One result line of the benchmarks' common format (bench/run_all.py reads
// them): the fastest times of `ours` and `reference` from `best`, their ratio
// and the target (NaN: none).  Nothing when either was not run.
inline void json_line(const std::map<std::string, double>& best, const char* table,
                      const std::string& what, const std::string& ours,
                      const std::string& reference, const char* reference_name, double target)
{
    const auto a = best.find(ours), b = best.find(reference);
    if (a == best.end() || b == best.end()) return;
    char target_text[32] = "null";
    if (!std::isnan(target)) std::snprintf(target_text, sizeof target_text, "%.4g", target);
    std::printf("{\"table\": \"%s\", \"case\": \"%s\", \"ours\": %.6g, \"reference\": %.6g, "
                "\"reference_name\": \"%s\", \"ratio\": %.4f, \"target\": %s, \"cores\": \"%s\"}\n",
                table, what.c_str(), a->second, b->second, reference_name, a->second / b->second,
                target_text, cpu_list().c_str());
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

// Registers the benchmarks, runs those the command line selects, then prints
// the summary from the fastest repetition of each.  `defaults` are flags read
// before the command line's, which overrides them.  Repetitions are
// interleaved in random order by default: on a shared machine a slow spell
// then touches every benchmark alike instead of all repetitions of one, which
// keeps the ratios of the summary steady.
inline int run(int argc, char** argv, void (*register_all)(),
               void (*print_summary)(const std::map<std::string, double>& best),
               std::vector<std::string> defaults = {"--benchmark_enable_random_interleaving=true"})
{
    const std::string program = argv[0];
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) wisdom_directory() = program.substr(0, slash);
    std::vector<char*> args{argv[0]};
    for (std::string& flag : defaults) args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&count, argv);
    if (benchmark::ReportUnrecognizedArguments(count, argv)) return 1;
    register_all();
    recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter.best);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#endif
