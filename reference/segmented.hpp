// The segmented, phase-coherent sum written the plain way, segment by
// segment: window, transform, unit phasor of the reference bin, absolute-time
// turn and accumulation.  An independent reference for fc, fx, fe and fw on
// whatever samples a test or a fuzz input leaves in the object; it expects arguments
// the library accepts (the driver calls it only for accepted calls).
#ifndef VESK4_REFERENCE_SEGMENTED_HPP
#define VESK4_REFERENCE_SEGMENTED_HPP

#include <cmath>
#include <cstdint>
#include <vector>

#include "duon/duon.hpp"
#include "reference/finish.hpp"
#include "reference/transform.hpp"

namespace vesk4_reference {

enum class segment_window { none, gauss, exponential, welch };

// Adds the turned segment spectra of the n samples x, y into out_re/out_im,
// which hold L entries.
template <class T>
void reference_segmented(const T* x, const T* y, int n, double pad_factor, double freq,
                         double sigma, segment_window kind, std::vector<T>& out_re,
                         std::vector<T>& out_im)
{
    const bool fe = kind == segment_window::exponential;
    const double k1 = fe ? 5.0 : 6.4, k2 = fe ? 0.12 : 0.45, k3 = fe ? 2.5 : 3.2;
    const double d_len = sigma * k1;
    const double f_real = std::log(d_len * pad_factor) / 0.6931471805599453 + 0.5;
    const int f = f_real >= 1.0 ? static_cast<int>(f_real) : 0;
    int length = 1;
    for (int i = 0; i < f; ++i) length *= 2;
    const int M = static_cast<int>(d_len);
    const double hop = sigma * k2;
    const int t = length / 2 + static_cast<int>(std::trunc(freq * length * 0.5 + 0.5));
    const double last = static_cast<double>(n - 1) - hop;

    std::vector<T> a(static_cast<std::size_t>(length)), b(static_cast<std::size_t>(length));
    for (double position = std::trunc(hop); position < n && position <= last;
         position = std::trunc(position + hop)) {
        const int p = static_cast<int>(position);
        const int s = static_cast<int>(std::trunc(p - sigma * k3));
        const int j0 = s > 0 ? s : 0;
        int j1 = j0 + M, h = M;
        if (j1 > n) {
            j1 = n;
            h = n - j0;
        }
        for (int j = j0; j < j1; ++j) {
            double w = 1.0;
            const double d = j - p;
            if (kind == segment_window::gauss) w = std::exp((((-d) * d) * 0.5) / sigma / sigma);
            if (kind == segment_window::exponential) w = std::exp(d / sigma);
            if (kind == segment_window::welch) {
                const double g = 1 - (2 * static_cast<double>(j - s)) / static_cast<double>(M - 1);
                w = 1 - g * g;
            }
            if (kind == segment_window::none) {
                a[j - j0] = x[j];
                b[j - j0] = y[j];
            } else {
                a[j - j0] = x[j] * w;
                b[j - j0] = y[j] * w;
            }
        }
        for (int i = h; i < length; ++i) a[i] = b[i] = T();
        reference_transform(a.data(), b.data(), static_cast<std::size_t>(length));

        // Unit phasor of the reference bin z: Smith's reciprocal over its modulus.
        const T z_re = a[t], z_im = b[t];
        T w_re, w_im;
        if (modulus_of(z_im) >= modulus_of(z_re)) {
            if (modulus_of(z_im) < 1e-15) continue;
            const T q = 1.0 / z_im;
            const T r = z_re * q;
            const T g = 1.0 / (r * z_re + z_im);
            w_re = (g * z_re) * q;
            w_im = -g;
        } else {
            if (modulus_of(z_re) < 1e-15) continue;
            const T q = 1.0 / z_re;
            const T r = z_im * q;
            const T g = 1.0 / (r * z_im + z_re);
            w_re = g;
            w_im = ((-g) * z_im) * q;
        }
        const long double m_re = modulus_of(w_re), m_im = modulus_of(w_im);
        const double m = std::sqrt(static_cast<double>(m_re * m_re + m_im * m_im));
        const long double scale = 1.0 / m;
        const T u_re = static_cast<T>(w_re * scale);
        const T u_im = static_cast<T>(w_im * scale);

        // Bin k turned by 2 pi (t - k) s / L, with (t - k) s in 32-bit wrap-around.
        std::uint32_t turn = static_cast<std::uint32_t>(t) * static_cast<std::uint32_t>(s);
        for (int k = 0; k < length; ++k) {
            const long double q = static_cast<long double>(static_cast<std::int32_t>(turn)) /
                                  static_cast<long double>(length);
            const double theta = static_cast<double>(((q - std::trunc(q)) * 2) * duon4::PI);
            double sn, cs;
            sincos(theta, &sn, &cs);
            const long double c = cs, si = sn;
            const T y_re = a[k] * u_re - b[k] * u_im;
            const T y_im = a[k] * u_im + b[k] * u_re;
            out_re[k] = static_cast<T>((out_re[k] + y_re * c) - y_im * si);
            out_im[k] = static_cast<T>((out_im[k] + y_im * c) + y_re * si);
            turn -= static_cast<std::uint32_t>(s);
        }
    }
}

}  // namespace vesk4_reference

#endif
