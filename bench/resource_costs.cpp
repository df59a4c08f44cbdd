// What a construction costs beyond the caller's sample arrays: peak memory
// per transform entry, by element type and mode, and the time of the
// magnitude smoothing, whose kernel sums take N x (2K + 1) divisions with
// K = 1.2 x pad_factor x outer width.
//
//   resource_costs memory [p]          bytes per entry at N = 2^p (default 22)
//   resource_costs smoothing [p ...]   100 samples "F0" (1.0, 1.5), four threads,
//                                      each element type (default p 16, 18, 20)
//
// Each memory figure comes from a child process of its own (this program run
// again), which reads its peak resident set (VmHWM) before and after one
// construction.  These are the figures of the front ends' cost estimate
// (frontend/budget/estimate.cpp).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "peak_memory.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/vesk.hpp"

namespace {

using cd = duon4::duon<double>;
using cld = duon4::duon<long double>;

long long peak_bytes() { return static_cast<long long>(bench::own_peak_kb()) * 1024; }

template <class T>
T sample(std::size_t j)
{
    const double v = static_cast<double>((j * 2654435761u) % 2001) / 1000.0 - 1.0;
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(v);
    else
        return T(v, -v);
}

// One construction of n = N samples; prints the growth of the peak per entry.
template <class T>
int measure(const char* mode, int p)
{
    const std::size_t n = std::size_t(1) << p;
    std::vector<T> x(n), y(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = sample<T>(j), y[j] = sample<T>(j + 7);
    const long long before = peak_bytes();
    {
        vesk4::vesk<T> a(x.data(), y.data(), static_cast<int>(n), p, mode, 1.0, 1.5);
        if (!a.out_re) return 1;
    }
    std::printf("%.1f\n", static_cast<double>(peak_bytes() - before) / static_cast<double>(n));
    return 0;
}

int child(const std::string& type, const char* mode, int p)
{
    if (type == "double") return measure<double>(mode, p);
    if (type == "long double") return measure<long double>(mode, p);
    if (type == "duon<double>") return measure<cd>(mode, p);
    if (type == "duon<long double>") return measure<cld>(mode, p);
    return 2;
}

std::string run_child(const char* self, const std::string& type, const char* mode, int p)
{
    const std::string command = std::string("'") + self + "' --child '" + type + "' '" + mode +
                                "' " + std::to_string(p);
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "?";
    char text[64] = "?";
    if (!std::fgets(text, sizeof text, pipe)) std::strcpy(text, "?");
    pclose(pipe);
    std::string s(text);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

int memory_table(const char* self, int p)
{
    const char* modes[] = {"F0 raw", "F0", "F4 raw", "F4", "F16 raw", "F16"};
    std::printf("peak bytes per transform entry, N = n = 2^%d, widths (1.0, 1.5)\n", p);
    std::printf("%-18s", "element type");
    for (const char* m : modes) std::printf(" %9s", (std::string("\"") + m + "\"").c_str());
    std::printf("\n");
    for (const char* type : {"double", "long double", "duon<double>", "duon<long double>"}) {
        std::printf("%-18s", type);
        for (const char* m : modes) std::printf(" %9s", run_child(self, type, m, p).c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

// Seconds of one smoothed construction of 100 samples at exponent p.
template <class T>
double smoothing_seconds(int p)
{
    const int n = 100;
    std::vector<T> x(n), y(n);
    for (int j = 0; j < n; ++j) x[j] = sample<T>(j), y[j] = sample<T>(j + 7);
    const auto start = std::chrono::steady_clock::now();
    { vesk4::vesk<T> a(x.data(), y.data(), n, p, "F0", 1.0, 1.5); }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int smoothing_times(const std::vector<int>& exponents)
{
    vesk4::detail::set_thread_count(4);
    std::printf("\"F0\" smoothing of 100 samples, widths (1.0, 1.5), 4 threads: seconds,\n"
                "and in brackets divisions per second and thread\n");
    std::printf("%3s %8s %10s %19s %19s %19s %19s\n", "p", "K", "N(2K+1)", "double",
                "long double", "duon<double>", "duon<long double>");
    for (int p : exponents) {
        const double N = static_cast<double>(1LL << p);
        const double K = static_cast<double>(static_cast<long long>(N / 100 * 1.5 * 1.2));
        const double divisions = N * (2 * K + 1);
        const double seconds[] = {smoothing_seconds<double>(p), smoothing_seconds<long double>(p),
                                  smoothing_seconds<cd>(p), smoothing_seconds<cld>(p)};
        std::printf("%3d %8.0f %10.3e", p, K, divisions);
        for (double s : seconds) std::printf(" %8.3f (%8.2e)", s, divisions / s / 4);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "--child" && argc == 5) return child(argv[2], argv[3], std::atoi(argv[4]));
    if (what == "memory") {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
        return memory_table(self, argc > 2 ? std::atoi(argv[2]) : 22);
    }
    if (what == "smoothing") {
        std::vector<int> exponents;
        for (int i = 2; i < argc; ++i) exponents.push_back(std::atoi(argv[i]));
        if (exponents.empty()) exponents = {16, 18, 20};
        return smoothing_times(exponents);
    }
    std::fprintf(stderr, "usage: %s memory [p] | smoothing [p ...]\n", argv[0]);
    return 2;
}
