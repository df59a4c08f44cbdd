// What a call would cost, worked out from its arguments by the library's own
// description of it (vesk/describe.hpp), so that the drivers can skip the
// calls that are merely slow (long segment transforms, wide smoothing
// kernels) while every cheap call, refusals included, still runs.
#ifndef VESK4_FUZZ_WORK_BOUNDS_HPP
#define VESK4_FUZZ_WORK_BOUNDS_HPP

#include <cmath>
#include <cstdint>
#include <string>

#include "vesk/describe.hpp"

namespace vesk4_fuzz {

// Longest transform (N or segment length L) and most work of one call.
constexpr long long max_length = 1 << 16;
constexpr double max_work = 1 << 19;

inline double transform_work(long long n)
{
    if (n < 1) return 0;
    return static_cast<double>(n) * (std::log2(static_cast<double>(n)) + 4);
}

// Kernel terms of a smoothing of n bins with half-width K: (n - 2K)(2K + 1),
// n when the kernel blanks every bin, 0 when it does not smooth.
inline double kernel_work(long long n, const vesk4::finish_description& f)
{
    if (f.finish != vesk4::finishing::smoothed || n < 1) return 0;
    if (f.blanks_every_bin) return static_cast<double>(n);
    const long long k = f.half_width;
    return static_cast<double>(n - 2 * k) * static_cast<double>(2 * k + 1) + 4.0 * n;
}

// The smoothing of a finish() call over n bins.
inline double smoothing_work(long long n, double pad_factor, double inner, double outer, bool raw)
{
    if (n < 1 || n > max_length) return n < 1 ? 0 : HUGE_VAL;
    return kernel_work(n, vesk4::describe_finish(static_cast<int>(n), pad_factor, inner, outer,
                                                 raw));
}

// A segmented call: its transform length L (0 when the library refuses the
// arguments before any work) and the work of its segments.
struct segment_cost {
    long long length;
    double work;
};

inline segment_cost segmented_cost(const std::string& tag, double freq, double sigma,
                                   double pad_factor, long long n)
{
    if (n < 0 || n > (1LL << 31) - 1) return {0, 0};
    const vesk4::segments_description s =
        vesk4::describe_segments(tag, freq, sigma, pad_factor, static_cast<int>(n));
    if (!s.formed) return {0, 0};
    const double length = static_cast<double>(s.length);
    const double per_segment = transform_work(s.length) + 4.0 * length;
    return {s.length, static_cast<double>(s.count) * per_segment + length};
}

// The constructor's cost; false when the input is merely too slow to be
// worth running.  What the constructor refuses costs nothing.
inline bool construction_affordable(int n, int p, const std::string& mode, const double (&par)[4])
{
    if (p > 16 && p <= 30) return false;
    const vesk4::description d =
        vesk4::describe(vesk4::element_type::real, n, p, mode, par[0], par[1], par[2], par[3]);
    if (d.refused != vesk4::refusal::none || d.mode.family == vesk4::mode_family::none)
        return true;
    const long long length = d.nfft;
    if (length > max_length) return false;
    vesk4::finish_description f;
    f.finish = d.finish;
    f.half_width = d.half_width;
    f.blanks_every_bin = d.blanks_every_bin;
    double work = kernel_work(length, f);
    if (d.mode.family == vesk4::mode_family::segmented)
        work += static_cast<double>(d.segment_count) *
                    (transform_work(length) + 4.0 * static_cast<double>(length)) +
                static_cast<double>(length);
    else
        work += transform_work(length);
    return work <= max_work;
}

}  // namespace vesk4_fuzz

#endif
