// A loop of "F0 raw" constructions of one length for a profiler to sample:
//   f0_profile P SECONDS [THREADS] [TYPE] [FORMS] [KEEP]
// TYPE: double (default), long_double, duon_double, duon_long_double.
// FORMS: fast (default: what the processor runs), four (lanes), plain.
// KEEP: keep (default: the plan cache's bound), small (plans of up to 4 MiB).
// Prints the mean time of one construction.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "duon/duon.hpp"
#include "vesk/support/fast_forms.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/vesk.hpp"

namespace {

template <class T>
std::vector<T> samples_of(std::size_t n, unsigned long long seed)
{
    std::vector<T> v(n);
    unsigned long long s = seed;
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * 0x1p-52 - 1.0;
    };
    for (auto& x : v) {
        if constexpr (std::is_floating_point_v<T>) {
            x = static_cast<T>(next());
        } else {
            const double a = next(), b = next();
            x = T(a, b);
        }
    }
    return v;
}

template <class T>
int loop(int p, double seconds)
{
    const int n = 1 << p;
    const std::vector<T> x = samples_of<T>(n, 1), y = samples_of<T>(n, 2);
    using clock = std::chrono::steady_clock;
    { vesk4::vesk<T> warm(x.data(), y.data(), n, p, "F0 raw", 0.0, 0.0); }
    const auto start = clock::now();
    long count = 0;
    double elapsed = 0;
    do {
        vesk4::vesk<T> a(x.data(), y.data(), n, p, "F0 raw", 0.0, 0.0);
        ++count;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    std::printf("2^%d: %ld constructions, %.3f us each\n", p, count, elapsed / count * 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: f0_profile P SECONDS [THREADS] [TYPE]\n");
        return 2;
    }
    const int p = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    vesk4::detail::set_thread_count(argc > 3 ? std::atoi(argv[3]) : 1);
    const std::string type = argc > 4 ? argv[4] : "double";
    const std::string forms = argc > 5 ? argv[5] : "fast";
    vesk4::detail::set_fast_forms(forms != "plain");
    vesk4::detail::set_eight_lanes(forms == "fast");
    if (argc > 6 && std::string(argv[6]) == "small")
        vesk4::detail::set_plan_cache_bound({16, std::size_t(64) << 20, std::size_t(4) << 20});
    if (type == "long_double") return loop<long double>(p, seconds);
    if (type == "duon_double") return loop<duon4::duon<double>>(p, seconds);
    if (type == "duon_long_double") return loop<duon4::duon<long double>>(p, seconds);
    return loop<double>(p, seconds);
}
