// Constructions of one length from many threads at once, the way a
// spectrogram's frames or the slices of an N-D array come: the time per
// construction over all threads (throughput), with the plan cache and with
// a plan made for every construction (the cache bound at zero), the time of
// one plan request, and the page faults per construction (a kept plan must
// not leave the work arrays to be faulted in again at every call).
//
//   plan_cache_bench [n ...]     lengths (default 16 512 4096 65536), "F0 raw",
//                                the library's loops on one thread each
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "vesk/parallel.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/vesk.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

long page_faults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// Seconds per call of `call` over `threads` threads together (fastest of
// three), and the page faults per call.
template <class Call>
double per_call(int threads, long calls, Call call, double* faults = nullptr)
{
    double best = 1e30;
    const long faults_before = page_faults();
    long made = 0;
    for (int round = 0; round < 3; ++round) {
        const long each = calls / threads + 1;
        const auto start = clock_type::now();
        std::vector<std::thread> users;
        for (int t = 0; t < threads; ++t)
            users.emplace_back([&] {
                for (long i = 0; i < each; ++i) call();
            });
        for (std::thread& u : users) u.join();
        const double s = std::chrono::duration<double>(clock_type::now() - start).count();
        best = std::min(best, s / static_cast<double>(each * threads));
        made += each * threads;
    }
    if (faults) *faults = static_cast<double>(page_faults() - faults_before) / static_cast<double>(made);
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::atoi(argv[i]));
    if (lengths.empty()) lengths = {16, 512, 4096, 65536};
    vesk4::set_thread_count(1);
    const int counts[] = {1, 2, 4, 8};

    std::printf("%7s %8s %14s %14s %12s %13s %13s\n", "n", "threads", "kept (us)", "made (us)",
                "request (ns)", "faults kept", "faults made");
    for (int n : lengths) {
        int p = 0;
        while ((1 << p) < n) ++p;
        std::vector<double> x(static_cast<std::size_t>(n)), y(x.size(), 0.0);
        for (std::size_t j = 0; j < x.size(); ++j) x[j] = static_cast<double>(j * 7919 % 1000) / 1000;
        const long calls = 4000000 / n + 200;
        auto construct = [&] { vesk4::vesk<double> a(x.data(), y.data(), n, p, "F0 raw", 0, 0); };
        auto request = [&] { (void)vesk4::detail::shared_plan<double>(static_cast<std::size_t>(n)); };
        for (int threads : counts) {
            vesk4::detail::set_plan_cache_bound(vesk4::detail::default_plan_cache_bound());
            double kept_faults = 0, made_faults = 0;
            const double kept = per_call(threads, calls, construct, &kept_faults);
            const double asked = per_call(threads, 2000000, request);
            vesk4::detail::set_plan_cache_bound({0, 0});
            const double made = per_call(threads, calls, construct, &made_faults);
            std::printf("%7d %8d %14.3f %14.3f %12.1f %13.1f %13.1f\n", n, threads, kept * 1e6,
                        made * 1e6, asked * 1e9, kept_faults, made_faults);
        }
    }
    return 0;
}
