// The latency-bound floors of the construction's true dependency chains on
// this processor, and what a plan costs to make:
//   chain_floors [P ...]
// For each 2^P (default 10 12 16 20): the N/4 - 2 steps of the extended
// twiddle recurrence (each step two extended products and a sum on the
// previous step's values), the 2 x 2N additions of the two ordered power sums
// (raw power and block energy, one dependent double addition each), and the
// time to make the transform's plan (its tables) for double elements.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vesk/transform/plan.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The fastest of `rounds` timings of fn().
template <class Fn>
double fastest(int rounds, Fn fn)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = clock_type::now();
        fn();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

volatile long double sink_ld;
volatile double sink_d;

// steps of the recurrence c' = c cs - s sn, s' = s cs + c sn in long double.
void recurrence(std::size_t steps)
{
    const double a = 6.283185307179586 / 1048576.0;
    const long double cs = std::cos(a), sn = std::sin(a);
    long double c = cs, s = sn;
    for (std::size_t k = 0; k < steps; ++k) {
        const long double c1 = c * cs - s * sn;
        s = s * cs + c * sn;
        c = c1;
    }
    sink_ld = c + s;
}

// One chain of dependent double additions.
void additions(const std::vector<double>& terms)
{
    double sum = 0;
    for (double t : terms) sum = sum + t;
    sink_d = sum;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> exponents;
    for (int i = 1; i < argc; ++i) exponents.push_back(std::atoi(argv[i]));
    if (exponents.empty()) exponents = {10, 12, 16, 20};
    std::printf("%-6s %14s %14s %14s\n", "N", "recurrence us", "sums us", "plan us");
    for (int p : exponents) {
        const std::size_t n = std::size_t(1) << p;
        const int rounds = p >= 20 ? 5 : 50;
        const double rec = fastest(rounds, [&] { recurrence(n / 4 - 2); });
        // two chains of 2N additions each, one after the other (their floor
        // when they overlap is half of this)
        const std::vector<double> terms(2 * n, 1e-3);
        const double sums = 2 * fastest(rounds, [&] { additions(terms); });
        const double plan = fastest(rounds, [&] { vesk4::detail::transform_plan<double> t(n); });
        std::printf("2^%-4d %14.2f %14.2f %14.2f\n", p, rec * 1e6, sums * 1e6, plan * 1e6);
    }
    return 0;
}
