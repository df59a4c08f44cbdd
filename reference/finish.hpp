// The level treatment of the finishing stage written the plain way, term by
// term: raw scaling, or the kernel smoothing with its repair, renormalisation
// and blanking, with the library's policies for widths that define no kernel,
// half-widths that cover the array and zero power sums.  An independent
// reference for finish on whatever values a test or a fuzz input leaves in the
// output.
#ifndef VESK4_REFERENCE_FINISH_HPP
#define VESK4_REFERENCE_FINISH_HPP

#include <cmath>
#include <cstddef>
#include <vector>

#include "duon/duon.hpp"

namespace vesk4_reference {

// |x| as a double (bin magnitudes, raw power) and as a long double at the
// element's own precision (renormalisation power).
inline double magnitude_of(double x) { return std::fabs(x); }
inline double magnitude_of(long double x) { return std::fabs(static_cast<double>(x)); }
inline double magnitude_of(const duon4::duon<double>& z) { return duon4::fabs(z); }
inline double magnitude_of(const duon4::duon<long double>& z)
{
    return static_cast<double>(duon4::fabs(z));
}
inline long double modulus_of(double x) { return std::fabs(x); }
inline long double modulus_of(long double x) { return std::fabs(static_cast<double>(x)); }
inline long double modulus_of(const duon4::duon<double>& z) { return duon4::fabs(z); }
inline long double modulus_of(const duon4::duon<long double>& z) { return duon4::fabs(z); }

// Scales or smooths out_re/out_im (n bins) in place, as finish does after its
// first stage.
template <class T>
void reference_level(std::vector<T>& out_re, std::vector<T>& out_im, int edge, bool raw,
                     double rms, double pad_factor, double inner, double outer)
{
    const int n = static_cast<int>(out_re.size());
    if (raw) {
        double power = 0.0;
        for (int i = 0; i < n; ++i) {
            const double a = magnitude_of(out_re[i]);
            power = power + a * a;
            const double b = magnitude_of(out_im[i]);
            power = power + b * b;
        }
        const double factor =
            power == 0.0 ? 1.0 : std::sqrt(((static_cast<double>(n) * rms) * rms) / power);
        for (int i = 0; i < n; ++i) {
            out_re[i] *= factor;
            out_im[i] *= factor;
        }
        return;
    }

    if (outer < 1.472 * inner || outer > 4.684 * inner) return;
    const double alpha = pad_factor * inner;
    const double beta = pad_factor * outer;
    if (!(std::isfinite(alpha) && alpha > 0.0 && std::isfinite(beta))) return;
    const double rho = (beta / alpha) * (beta / alpha);
    const double delta = ((rho * rho) * rho) - 1;
    const double c2 = (((((rho * 0.41) * rho) * rho) * rho - 9) / alpha / alpha / rho) / delta;
    double c8 = (9 - 0.41 * rho) / alpha / alpha / rho / delta;
    for (int i = 0; i < 6; ++i) c8 = c8 / alpha;
    if (!(std::isfinite(c2) && std::isfinite(c8))) return;
    const double half = beta * 1.2;
    const long long K = half >= static_cast<double>(n) ? n : static_cast<long long>(half);

    std::vector<T> smooth_re(static_cast<std::size_t>(n)), smooth_im(static_cast<std::size_t>(n));
    std::vector<double> mag(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = magnitude_of(out_re[i]);
        const double b = magnitude_of(out_im[i]);
        mag[i] = std::sqrt(a * a + b * b);
    }
    for (long long j = K; j < n - K; ++j) {
        double s = 0.0;
        for (long long d = -K; d <= K; ++d) {
            const double l = static_cast<double>(d * d);
            s += mag[j + d] / ((c8 * ((l * l) * (l * l))) + ((c2 * l) + 1));
        }
        if (mag[j] < 1e-20) {
            smooth_re[j] = T(0);
            smooth_im[j] = T(0);
        } else {
            smooth_re[j] = (out_re[j] * s) / mag[j];
            smooth_im[j] = (out_im[j] * s) / mag[j];
        }
    }
    for (int l = edge; l <= n - edge - 1; ++l) {
        if (mag[l] != 0.0) continue;
        if (l == 0 || l == n - 1) {
            if (n < 2) continue;
            smooth_re[l] = smooth_re[l == 0 ? 1 : n - 2];
            smooth_im[l] = smooth_im[l == 0 ? 1 : n - 2];
        } else {
            smooth_re[l] = (smooth_re[l + 1] + smooth_re[l - 1]) * 0.5;
            smooth_im[l] = (smooth_im[l + 1] + smooth_im[l - 1]) * 0.5;
        }
    }
    long double power = 0.0L;
    for (int l = edge; l < n - edge; ++l) {
        const long double a = modulus_of(smooth_re[l]);
        power += a * a;
        const long double b = modulus_of(smooth_im[l]);
        power += b * b;
    }
    const double target = static_cast<double>(n - 2 * edge) * (rms * rms);
    const double factor =
        power == 0.0L ? 1.0
                      : std::sqrt(static_cast<double>(static_cast<long double>(target) / power));
    const long double wide = factor;
    for (int l = edge; l < n - edge; ++l) {
        out_re[l] = static_cast<T>(wide * smooth_re[l]);
        out_im[l] = static_cast<T>(wide * smooth_im[l]);
    }
    for (int e = 0; e < edge; ++e) {
        out_re[e] = out_im[e] = T(0);
        out_re[n - 1 - e] = out_im[n - 1 - e] = T(0);
    }
}

}  // namespace vesk4_reference

#endif
