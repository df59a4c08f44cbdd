// The figures behind the front ends' cost estimate (frontend/estimate.cpp):
// peak resident memory per transform entry of large constructions of each
// element type, raw and smoothed, and the rate of the smoothing divisions.
// Each case runs in a child process of its own, so that one high-water mark
// does not hide the next.  Usage: cost_probe [exponent]  (default 22)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "peak_memory.hpp"
#include "duon/duon.hpp"
#include "vesk/vesk.hpp"

namespace {

using bench::own_peak_kb;

// One construction of n = 100 samples at exponent p; prints bytes per entry
// above the peak before it, and its time.
template <class T>
void construct(int p, const char* mode)
{
    const int n = 100;
    std::vector<T> x(n), y(n);
    for (int j = 0; j < n; ++j) x[j] = T(j % 7 - 3), y[j] = T(j % 5 - 2);
    const long before = own_peak_kb();
    const auto start = std::chrono::steady_clock::now();
    {
        vesk4::vesk<T> a(x.data(), y.data(), n, p, mode, 1.0, 2.0);
        if (a.nfft != 1 << p) std::abort();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double per_entry = (own_peak_kb() - before) * 1024.0 / static_cast<double>(1 << p);
    std::printf("%6.1f bytes/entry  %8.3f s", per_entry, seconds);
}

int child(const std::string& type, int p, const char* mode)
{
    if (type == "double") construct<double>(p, mode);
    else if (type == "long-double") construct<long double>(p, mode);
    else if (type == "complex") construct<duon4::duon<double>>(p, mode);
    else construct<duon4::duon<long double>>(p, mode);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child") return child(argv[2], std::atoi(argv[3]), argv[4]);
    const std::string p = argc > 1 ? argv[1] : "22";
    // Smoothing divisions of "F0" with widths 1, 2 on 100 samples: N (2K + 1).
    const double N = static_cast<double>(1 << std::atoi(p.c_str()));
    const long K = static_cast<long>(N / 100 * 2 * 1.2);
    std::printf("exponent %s, n = 100; smoothed: \"F0\", widths 1, 2 (K = %ld, %.3g divisions)\n",
                p.c_str(), K, (N - 2 * K) * (2 * K + 1));
    for (const char* type : {"double", "long-double", "complex", "complex-long-double"})
        for (const char* mode : {"F0 raw", "F0"}) {
            std::printf("%-20s %-7s ", type, mode);
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                execl("/proc/self/exe", argv[0], "--child", type, p.c_str(), mode, nullptr);
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            std::printf("\n");
        }
    return 0;
}
