// The magnitude smoothing of the finishing stage (smoothing.hpp).
#include "vesk/finish/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vesk/finish/kernel_sums.hpp"
#include "vesk/support/precision.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/support/threads.hpp"

namespace vesk4 {
namespace detail {

namespace {

// Denominator of the term at offset d; d^2 is formed exactly as an integer.
double kernel_denominator(const kernel& k, long long d)
{
    const double l = static_cast<double>(d * d);
    return (k.c8 * ((l * l) * (l * l))) + ((k.c2 * l) + 1);
}

// Bin-wise passes are split over threads in runs of at least this many bins.
constexpr std::size_t min_run = std::size_t(1) << 17;

}  // namespace

// Coefficients fixed by the weights 1/1.41 at d = alpha and 1/10 at d = beta.
bool make_kernel(double pad_factor, double inner_width, double outer_width, int n, kernel& k)
{
    if (!widths_pass_ratio(inner_width, outer_width)) return false;
    const double alpha = pad_factor * inner_width;
    const double beta = pad_factor * outer_width;
    if (!(std::isfinite(alpha) && alpha > 0.0 && std::isfinite(beta))) return false;
    const double rho = (beta / alpha) * (beta / alpha);
    const double delta = ((rho * rho) * rho) - 1;
    double c2 = (((rho * 0.41) * rho) * rho) * rho - 9;
    c2 = c2 / alpha / alpha / rho / delta;
    double c8 = 9 - 0.41 * rho;
    c8 = c8 / alpha / alpha / rho / delta;
    for (int i = 0; i < 6; ++i) c8 = c8 / alpha;
    // An inner width of a few 1e-39 bins or less overflows c8 (divided by
    // alpha eight times); the term at d = 0 would be inf * 0.
    if (!(std::isfinite(c2) && std::isfinite(c8))) return false;
    // When 2K reaches the length every bin is a margin bin, so K is clamped
    // to the length before it is converted.
    const double half = beta * 1.2;
    k = {c2, c8, half >= static_cast<double>(n) ? n : static_cast<long long>(half)};
    return true;
}

template <class T>
smoothing<T>::smoothing(const T* out_re, const T* out_im, int n, const kernel& k)
    : n_(n),
      re_(new T[static_cast<std::size_t>(n)]),
      im_(new T[static_cast<std::size_t>(n)]),
      magnitude_(new double[static_cast<std::size_t>(n)])
{
    const long long K = k.half_width;
    const std::size_t size = static_cast<std::size_t>(n);
    T* const smooth_re = re_.get();
    T* const smooth_im = im_.get();
    double* const mag = magnitude_.get();
    // Every bin is written: the margins here, the bins between them below.
    const std::size_t margin = static_cast<std::size_t>(K);
    for (std::size_t i = 0; i < margin; ++i) {
        smooth_re[i] = smooth_im[i] = T(0);
        smooth_re[size - 1 - i] = smooth_im[size - 1 - i] = T(0);
    }

    parallel_chunks(size, min_run, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const double a = magnitude(out_re[i]);
            const double b = magnitude(out_im[i]);
            mag[i] = std::sqrt(a * a + b * b);
        }
    });
    if (2 * K >= n) return;

    const std::size_t terms = static_cast<std::size_t>(2 * K + 1);
    std::vector<double> denominator(terms);
    for (long long d = -K; d <= K; ++d) denominator[d + K] = kernel_denominator(k, d);
    // Bins j = K .. n - K - 1 are independent: threads take contiguous runs of
    // them, and each run is summed a block of bins at a time.
    const std::size_t bins = static_cast<std::size_t>(n - 2 * K);
    const std::size_t min_bins = std::max<std::size_t>(1, (std::size_t(1) << 18) / terms);
    parallel_chunks(bins, min_bins, [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t block = 256;
        double sums[block];
        for (std::size_t b = begin; b < end; b += block) {
            stop_point();
            const std::size_t count = std::min(block, end - b);
            // sums[i] belongs to bin j = K + b + i, whose terms start at mag[b + i].
            kernel_sums(mag + b, denominator.data(), terms, count, sums);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t j = static_cast<std::size_t>(K) + b + i;
                const double s = sums[i];
                if (mag[j] < 1e-20) {
                    smooth_re[j] = T(0);
                    smooth_im[j] = T(0);
                } else {
                    smooth_re[j] = (out_re[j] * s) / mag[j];
                    smooth_im[j] = (out_im[j] * s) / mag[j];
                }
            }
        }
    });
}

template <class T>
void smoothing<T>::repair(int edge)
{
    const int n = n_;
    T* const smooth_re = re_.get();
    T* const smooth_im = im_.get();
    for (int l = edge; l <= n - edge - 1; ++l) {
        if (magnitude_[l] != 0.0) continue;
        if (l == 0 || l == n - 1) {
            if (n < 2) continue;
            const int neighbour = l == 0 ? 1 : n - 2;
            smooth_re[l] = smooth_re[neighbour];
            smooth_im[l] = smooth_im[neighbour];
        } else {
            smooth_re[l] = (smooth_re[l + 1] + smooth_re[l - 1]) * 0.5;
            smooth_im[l] = (smooth_im[l + 1] + smooth_im[l - 1]) * 0.5;
        }
    }
}

// The power sum |re|^2 then |im|^2 per bin in long double; a zero sum keeps
// the values (factor 1) rather than dividing by zero.
template <class T>
void smoothing<T>::renormalise(T* out_re, T* out_im, int edge, double rms) const
{
    const int n = n_;
    const T* const smooth_re = re_.get();
    const T* const smooth_im = im_.get();
    long double power = 0.0L;
    for (int l = edge; l < n - edge; ++l) {
        const long double a = modulus(smooth_re[l]);
        power += a * a;
        const long double b = modulus(smooth_im[l]);
        power += b * b;
    }
    const double target = static_cast<double>(n - 2 * edge) * (rms * rms);
    const double factor =
        power == 0.0L ? 1.0
                      : std::sqrt(static_cast<double>(static_cast<long double>(target) / power));
    const long double wide_factor = factor;
    const std::size_t size = static_cast<std::size_t>(n);
    const std::size_t first = static_cast<std::size_t>(edge);
    const std::size_t inner_bins = size > 2 * first ? size - 2 * first : 0;
    parallel_chunks(inner_bins, min_run, [&](std::size_t begin, std::size_t end) {
        for (std::size_t l = first + begin; l < first + end; ++l) {
            out_re[l] = narrow<T>(wide_factor * smooth_re[l]);
            out_im[l] = narrow<T>(wide_factor * smooth_im[l]);
        }
    });
}

template <class T>
void blank_edges(T* out_re, T* out_im, int n, int edge)
{
    for (int e = 0; e < edge; ++e) {
        out_re[e] = out_im[e] = T(0);
        out_re[n - 1 - e] = out_im[n - 1 - e] = T(0);
    }
}

template class smoothing<double>;
template class smoothing<long double>;
template class smoothing<duon4::duon<double>>;
template class smoothing<duon4::duon<long double>>;
template void blank_edges(double*, double*, int, int);
template void blank_edges(long double*, long double*, int, int);
template void blank_edges(duon4::duon<double>*, duon4::duon<double>*, int, int);
template void blank_edges(duon4::duon<long double>*, duon4::duon<long double>*, int, int);

}  // namespace detail
}  // namespace vesk4
