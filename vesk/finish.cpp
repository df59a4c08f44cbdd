// Finishing of a spectrum: fill the output arrays for the pass, then either
// scale them to the block's power ("raw") or smooth the bin magnitudes with a
// rational kernel, keeping each bin's phase, and scale to the same level.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "vesk/large_array.hpp"
#include "vesk/kernel_sums.hpp"
#include "vesk/precision.hpp"
#include "vesk/threads.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// Coefficients of the kernel weight 1 / (1 + c2 d^2 + c8 d^8), fixed by the
// weights 1/1.41 at d = alpha and 1/10 at d = beta.
struct kernel {
    double c2;
    double c8;
};

kernel make_kernel(double alpha, double beta)
{
    const double rho = (beta / alpha) * (beta / alpha);
    const double delta = ((rho * rho) * rho) - 1;
    double c2 = (((rho * 0.41) * rho) * rho) * rho - 9;
    c2 = c2 / alpha / alpha / rho / delta;
    double c8 = 9 - 0.41 * rho;
    c8 = c8 / alpha / alpha / rho / delta;
    for (int i = 0; i < 6; ++i) c8 = c8 / alpha;
    return {c2, c8};
}

// Denominator of the term at offset d; d^2 is formed exactly as an integer.
double kernel_denominator(const kernel& k, long long d)
{
    const double l = static_cast<double>(d * d);
    return (k.c8 * ((l * l) * (l * l))) + ((k.c2 * l) + 1);
}

// count consecutive bins of the raw power sum, and with `energy` as many
// samples of the block energy: two independent ordered chains.  With `copy`
// each bin is first copied from src.  Pointers that a run does not use may be
// null.
template <class T, bool copy, bool with_power, bool with_energy>
void power_run(T* out_re, T* out_im, const T* src_re, const T* src_im, const T* x, const T* y,
               std::size_t count, detail::pair_power& power, detail::pair_power& energy)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (with_power) {
            if (copy) {
                out_re[i] = src_re[i];
                out_im[i] = src_im[i];
            }
            power.add(out_re[i], out_im[i]);
        }
        if (with_energy) energy.add(x[i], y[i]);
    }
}

// a[i] = a[i] * factor for every element.
template <class T>
void scale_all(T* a, std::size_t count, double factor)
{
    for (std::size_t i = 0; i < count; ++i) a[i] *= factor;
}

// The same products two lanes at a time.
void scale_all(double* a, std::size_t count, double factor)
{
    const __m128d f = _mm_set1_pd(factor);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_pd(a + i, _mm_mul_pd(_mm_loadu_pd(a + i), f));
        _mm_storeu_pd(a + i + 2, _mm_mul_pd(_mm_loadu_pd(a + i + 2), f));
    }
    for (; i < count; ++i) a[i] *= factor;
}

}  // namespace

template <class T>
void vesk<T>::ensure_output(int length, fresh contents)
{
    if (length < 0)
        throw std::invalid_argument("output length " + std::to_string(length) +
                                    " is negative");
    const std::size_t size = static_cast<std::size_t>(length);
    if (!out_re && !out_im) {
        if (contents == fresh::zero) {
            out_re = new T[size]();
            out_im = new T[size]();
        } else {
            out_re = detail::new_array_to_fill<T>(size);
            out_im = detail::new_array_to_fill<T>(size);
        }
        out_size = size;
        return;
    }
    if (!out_re || !out_im)
        throw std::invalid_argument("only one of out_re and out_im exists; both or neither");
    if (out_size < size)
        throw std::invalid_argument("out_re and out_im hold " + std::to_string(out_size) +
                                    " entries, fewer than the " + std::to_string(length) +
                                    " required");
}

template <class T>
void vesk<T>::finish(double inner_width, double outer_width, std::string tag)
{
    using detail::magnitude;
    using detail::modulus;

    int edge;
    // "F0" copies the work arrays; with "raw" the copy runs in the power pass.
    // Bin i comes from re[i], or from re[(i + N/2) mod N] while construction
    // holds them in natural order.
    bool copy_in_power_pass = false;
    const std::size_t shift = work_natural && nfft > 0 ? static_cast<std::size_t>(nfft) / 2 : 0;
    auto source = [&](std::size_t i) {
        const std::size_t k = i + shift;
        return k >= static_cast<std::size_t>(nfft) ? k - static_cast<std::size_t>(nfft) : k;
    };
    if (tag == "F0") {
        if (!re || !im || nfft < 0 || work_size < static_cast<std::size_t>(nfft))
            throw std::invalid_argument("finish: re and im hold " + std::to_string(work_size) +
                                        " entries, fewer than nfft = " + std::to_string(nfft));
        const std::size_t size = static_cast<std::size_t>(nfft);
        ensure_output(nfft, fresh::written);  // every entry is copied
        if (raw) {
            copy_in_power_pass = true;
        } else {
            // two runs: bins 0 .. N - shift - 1 from re[shift ..], the rest from re[0 ..]
            std::copy(re + shift, re + size, out_re);
            std::copy(re, re + shift, out_re + (size - shift));
            std::copy(im + shift, im + size, out_im);
            std::copy(im, im + shift, out_im + (size - shift));
        }
        edge = 0;
    } else if (tag == "F1") {
        f1();
        edge = 4;
    } else if (tag == "F2") {
        f2();
        edge = 4;
    } else if (tag == "F4") {
        f4();
        edge = 5;
    } else if (tag == "FC" || tag == "FX" || tag == "FE" || tag == "FW") {
        if (!out_re || !out_im || nfft < 0 || out_size < static_cast<std::size_t>(nfft))
            throw std::invalid_argument("finish: tag " + tag +
                                        " needs out_re and out_im of nfft = " +
                                        std::to_string(nfft) + " entries");
        edge = 0;
    } else {
        return;
    }
    const int n = nfft;

    if (raw) {
        // Raw power over the bins in order, |out_re[i]|^2 and then |out_im[i]|^2.
        // A block energy still pending from construction is summed in the same
        // loop: two independent chains of additions that overlap.
        // The index range is cut where the copy's source wraps around and
        // where the bins or the samples end, so that each run has no branches.
        const std::size_t bins = static_cast<std::size_t>(n);
        const std::size_t samples = energy_pending ? energy_n : 0;
        detail::pair_power power, energy;
        std::size_t cuts[] = {bins - shift, bins, samples};
        std::sort(std::begin(cuts), std::end(cuts));
        std::size_t begin = 0;
        for (const std::size_t end : cuts) {
            if (end <= begin) continue;
            const bool with_power = begin < bins, with_energy = begin < samples;
            T* const o_re = with_power ? out_re + begin : nullptr;
            T* const o_im = with_power ? out_im + begin : nullptr;
            const T* const s_re = with_power && copy_in_power_pass ? re + source(begin) : nullptr;
            const T* const s_im = with_power && copy_in_power_pass ? im + source(begin) : nullptr;
            const T* const x = with_energy ? energy_x + begin : nullptr;
            const T* const y = with_energy ? energy_y + begin : nullptr;
            auto run = [&](auto copy, auto with_p, auto with_e) {
                power_run<T, decltype(copy)::value, decltype(with_p)::value,
                          decltype(with_e)::value>(o_re, o_im, s_re, s_im, x, y, end - begin,
                                                   power, energy);
            };
            const std::true_type yes;
            const std::false_type no;
            if (with_power && with_energy)
                copy_in_power_pass ? run(yes, yes, yes) : run(no, yes, yes);
            else if (with_power)
                copy_in_power_pass ? run(yes, yes, no) : run(no, yes, no);
            else
                run(no, no, yes);
            begin = end;
        }
        if (energy_pending) settle_level(energy.sum);
        const double raw_power = power.sum;
        // An all-zero output keeps its values rather than dividing by zero.
        const double factor =
            raw_power == 0.0 ? 1.0
                             : std::sqrt(((static_cast<double>(n) * rms) * rms) / raw_power);
        scale_all(out_re, bins, factor);
        scale_all(out_im, bins, factor);
        return;
    }

    if (outer_width < 1.472 * inner_width || outer_width > 4.684 * inner_width) return;
    const double alpha = pad_factor * inner_width;
    const double beta = pad_factor * outer_width;
    // Widths that define no kernel (zero, NaN, infinite) leave the output as it is.
    if (!(std::isfinite(alpha) && alpha > 0.0 && std::isfinite(beta))) return;
    const kernel k = make_kernel(alpha, beta);
    // An inner width of a few 1e-39 bins or less overflows c8 (divided by alpha
    // eight times); the term at d = 0 would be inf * 0.  No kernel: leave it.
    if (!(std::isfinite(k.c2) && std::isfinite(k.c8))) return;

    // Half-width; when 2K reaches the length every bin is a margin bin, so
    // K is clamped to the length before it is converted.
    const double half = beta * 1.2;
    const long long K = half >= static_cast<double>(n) ? n : static_cast<long long>(half);

    // Every bin of the work arrays is written below: the margins here, the
    // bins between them by the smoothing.
    const std::size_t size = static_cast<std::size_t>(n);
    std::unique_ptr<T[]> smooth_re(new T[size]);
    std::unique_ptr<T[]> smooth_im(new T[size]);
    std::unique_ptr<double[]> mag(new double[size]);
    const std::size_t margin = static_cast<std::size_t>(K);
    for (std::size_t i = 0; i < margin; ++i) {
        smooth_re[i] = smooth_im[i] = T(0);
        smooth_re[size - 1 - i] = smooth_im[size - 1 - i] = T(0);
    }

    // Bin-wise passes are split over threads in runs of at least this many bins.
    const std::size_t min_run = std::size_t(1) << 17;
    detail::parallel_chunks(size, min_run, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const double a = magnitude(out_re[i]);
            const double b = magnitude(out_im[i]);
            mag[i] = std::sqrt(a * a + b * b);
        }
    });

    if (2 * K < n) {
        const std::size_t terms = static_cast<std::size_t>(2 * K + 1);
        std::vector<double> denominator(terms);
        for (long long d = -K; d <= K; ++d) denominator[d + K] = kernel_denominator(k, d);
        // Bins j = K .. n - K - 1 are independent: threads take contiguous
        // runs of them, and each run is summed a block of bins at a time.
        const std::size_t bins = static_cast<std::size_t>(n - 2 * K);
        const std::size_t min_bins = std::max<std::size_t>(1, (std::size_t(1) << 18) / terms);
        detail::parallel_chunks(bins, min_bins, [&](std::size_t begin, std::size_t end) {
            constexpr std::size_t block = 256;
            double sums[block];
            for (std::size_t b = begin; b < end; b += block) {
                const std::size_t count = std::min(block, end - b);
                // sums[i] belongs to bin j = K + b + i, whose terms start at mag[b + i].
                detail::kernel_sums(mag.get() + b, denominator.data(), terms, count, sums);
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

    // Empty bins take the mean of their smoothed neighbours; an end bin of the
    // whole array has one neighbour and takes its value.
    for (int l = edge; l <= n - edge - 1; ++l) {
        if (mag[l] != 0.0) continue;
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

    settle_level();
    long double power = 0.0L;
    for (int l = edge; l < n - edge; ++l) {
        const long double a = modulus(smooth_re[l]);
        power += a * a;
        const long double b = modulus(smooth_im[l]);
        power += b * b;
    }
    const double target = static_cast<double>(n - 2 * edge) * (rms * rms);
    const double factor =
        power == 0.0L ? 1.0 : std::sqrt(static_cast<double>(static_cast<long double>(target) / power));
    const long double wide_factor = factor;
    const std::size_t first = static_cast<std::size_t>(edge);
    const std::size_t inner_bins = size > 2 * first ? size - 2 * first : 0;
    detail::parallel_chunks(inner_bins, min_run, [&](std::size_t begin, std::size_t end) {
        for (std::size_t l = first + begin; l < first + end; ++l) {
            out_re[l] = detail::narrow<T>(wide_factor * smooth_re[l]);
            out_im[l] = detail::narrow<T>(wide_factor * smooth_im[l]);
        }
    });

    for (int e = 0; e < edge; ++e) {
        out_re[e] = out_im[e] = T(0);
        out_re[n - 1 - e] = out_im[n - 1 - e] = T(0);
    }
}

template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;

}  // namespace vesk4
