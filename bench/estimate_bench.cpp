// The front ends' time estimate (frontend/budget/estimate.cpp) beside the
// time a construction takes, on the threads this process may run on: run it
// under `taskset -c 2` and `taskset -c 2-5` (the library's default thread
// count follows the affinity).  One JSON line a case: "ours" the measured
// seconds (the fastest of three), "reference" the estimate, "ratio"
// measured / estimate.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "duon/duon.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/spectra/construct.hpp"
#include "frontend/spectra/mode.hpp"
#include "vesk/parallel.hpp"

namespace {

using namespace vesk4;

template <class T>
double measured(const std::string& mode, const std::vector<double>& values, int n, int p)
{
    std::vector<T> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) x[j] = T(static_cast<double>((j * 2654435761u) % 2001) / 1000.0 - 1.0);
    double best = 1e30;
    for (int r = 0; r < 3; ++r) {
        const auto start = std::chrono::steady_clock::now();
        frontend::construct<T>(x.data(), y.data(), n, p, mode, values);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

template <class T>
void one_case(frontend::element type, const std::string& mode, std::vector<double> values, int n, int p,
              const std::string& cores)
{
    const frontend::mode_choice choice = frontend::check_mode(mode);
    const frontend::analysis_plan plan =
        frontend::plan_analysis(choice, frontend::named_values(choice, values), n, p, type);
    const double estimate = frontend::estimate_cost(type, plan).seconds;
    const double actual = measured<T>(mode, frontend::constructor_values(choice, frontend::named_values(choice, values)), n, p);
    std::printf("{\"table\": \"time estimate\", \"case\": \"%s %s n=%d p=%d threads=%d\", \"ours\": %.4g, "
                "\"reference\": %.4g, \"reference_name\": \"estimate\", \"ratio\": %.3g, \"target\": null, "
                "\"cores\": \"%s\"}\n",
                frontend::element_name(type), mode.c_str(), n, p, thread_count(), actual, estimate,
                actual / estimate, cores.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string cores = argc > 1 ? argv[1] : "";
    using E = frontend::element;
    one_case<double>(E::real, "F0 raw", {}, 1 << 20, 20, cores);
    one_case<double>(E::real, "F0 raw", {}, 1 << 22, 22, cores);
    one_case<double>(E::real, "F0", {1.0, 1.5}, 2000, 20, cores);
    one_case<long double>(E::extended, "F0 raw", {}, 1 << 20, 20, cores);
    one_case<long double>(E::extended, "F0", {1.0, 1.5}, 2000, 18, cores);
    one_case<duon4::duon<double>>(E::complex, "F0 raw", {}, 1 << 20, 20, cores);
    one_case<duon4::duon<long double>>(E::complex_extended, "F0 raw", {}, 1 << 18, 18, cores);
    return 0;
}
