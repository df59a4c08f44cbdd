// What a call would cost, worked out from its arguments with the same
// quantities the library forms, so that the drivers can skip the calls that
// are merely slow (long segment transforms, wide smoothing kernels) while
// every cheap call, refusals included, still runs.
#ifndef VESK4_FUZZ_WORK_BOUNDS_HPP
#define VESK4_FUZZ_WORK_BOUNDS_HPP

#include <cmath>
#include <cstdint>

namespace vesk4_fuzz {

// Longest transform (N or segment length L) and most work of one call.
constexpr long long max_length = 1 << 16;
constexpr double max_work = 1 << 19;

inline double transform_work(long long n)
{
    if (n < 1) return 0;
    return static_cast<double>(n) * (std::log2(static_cast<double>(n)) + 4);
}

// Kernel terms of the finishing smoothing over n bins: (n - 2K)(2K + 1), or
// 0 when the widths leave the output unsmoothed.
inline double smoothing_work(long long n, double pad_factor, double inner, double outer, bool raw)
{
    if (raw || n < 1) return 0;
    if (outer < 1.472 * inner || outer > 4.684 * inner) return 0;
    const double alpha = pad_factor * inner;
    const double beta = pad_factor * outer;
    if (!(std::isfinite(alpha) && alpha > 0.0 && std::isfinite(beta))) return 0;
    const double half = beta * 1.2;
    const long long k = half >= static_cast<double>(n) ? n : static_cast<long long>(half);
    if (2 * k >= n) return static_cast<double>(n);
    return static_cast<double>(n - 2 * k) * static_cast<double>(2 * k + 1) + 4.0 * n;
}

// A segmented call: its transform length L (0 when the library refuses the
// arguments before any work) and the work of its segments.
struct segment_cost {
    long long length;
    double work;
};

// Factors of fc, fx, fw (wide = false) and fe (wide = true).
inline segment_cost segmented_cost(bool fe, double freq, double sigma, double pad_factor, long long n)
{
    const double k1 = fe ? 5.0 : 6.4;
    const double k2 = fe ? 0.12 : 0.45;
    const double hop = sigma * k2;
    if (!(hop >= 1.0) || n < 0) return {0, 0};
    const double d = sigma * k1;
    const double scaled = d * pad_factor;
    if (!std::isfinite(scaled)) return {0, 0};
    const double exponent = std::log(scaled) / 0.6931471805599453 + 0.5;
    if (exponent >= 31.0) return {0, 0};
    const int f = exponent >= 1.0 ? static_cast<int>(exponent) : 0;
    const long long length = 1LL << f;
    if (d >= static_cast<double>(length) + 1.0) return {0, 0};
    const double offset = std::trunc((freq * static_cast<double>(length)) * 0.5 + 0.5);
    const long long half = length / 2;
    if (!(offset >= -static_cast<double>(half) &&
          offset <= static_cast<double>(length - 1 - half)))
        return {0, 0};

    // The positions the segment loop visits.
    const double last = static_cast<double>(n - 1) - hop;
    long long segments = 0;
    for (double p = std::trunc(hop); p < static_cast<double>(n) && p <= last;
         p = std::trunc(p + hop))
        ++segments;
    const double per_segment = transform_work(length) + 4.0 * static_cast<double>(length);
    return {length, static_cast<double>(segments) * per_segment + static_cast<double>(length)};
}

}  // namespace vesk4_fuzz

#endif
