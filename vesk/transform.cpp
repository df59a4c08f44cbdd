// Radix-2 decimation-in-time transform with an extended-precision twiddle table.
//
// The butterflies use twiddle (j + 1) t instead of j t, which yields the
// transform with a positive exponent shifted by one bin; reversing the array
// turns that into the forward transform, and a half rotation centres it.
#include <cmath>
#include <memory>
#include <utility>
#include <stdexcept>
#include <string>

#include "vesk/precision.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// cos and sin of 2 pi k / N for k < N: one sincos seed, an extended recurrence
// up to N/4, the rest by exact negation and exchange.
void twiddle_table(long double* c, long double* s, std::size_t n)
{
    const double angle = 6.283185307179586 / static_cast<double>(n);
    double cs, sn;
    sincos(angle, &sn, &cs);  // glibc order: sine first
    c[0] = 1;
    s[0] = 0;
    if (n >= 2) {
        c[1] = cs;
        s[1] = sn;
    }
    const std::size_t q = n / 4, h = n / 2;
    for (std::size_t k = 2; k < q; ++k) {
        c[k] = c[k - 1] * cs - s[k - 1] * sn;
        s[k] = s[k - 1] * cs + c[k - 1] * sn;
    }
    for (std::size_t i = 0; i < q; ++i) {
        c[q + i] = -s[i];
        s[q + i] = c[i];
        c[h + i] = -c[i];
        s[h + i] = -s[i];
        c[3 * q + i] = s[i];
        s[3 * q + i] = -c[i];
    }
}

template <class T>
void bit_reverse(T* re, T* im, std::size_t n)
{
    if (n == 1) return;
    std::size_t r = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        std::size_t d = n / 2;
        while (d <= r) {
            r -= d;
            d >>= 1;
        }
        r += d;
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
}

// One butterfly: o + ip = (cw + i sw) b, formed wide and rounded once.
template <class T>
inline void butterfly(T& are, T& aim, T& bre, T& bim, long double cw, long double sw)
{
    const T o = detail::narrow<T>(cw * bre - sw * bim);
    const T p = detail::narrow<T>(sw * bre + cw * bim);
    bre = are - o;
    are = are + o;
    bim = aim - p;
    aim = aim + p;
}

template <class T>
void butterfly_stages(T* re, T* im, std::size_t n, const long double* c, const long double* s)
{
    const int stages = static_cast<int>(std::log(static_cast<double>(n)) / 0.6931471805599453 + 0.1);
    for (int stage = 0; stage < stages; ++stage) {
        const std::size_t span = std::size_t(1) << stage;
        const std::size_t step = (n / 2) / span;
        std::size_t w = 0;
        for (std::size_t j = 0; j < span; ++j) {
            w += step;
            const long double cw = c[w], sw = s[w];
            for (std::size_t idx = j; idx < n; idx += 2 * span)
                butterfly(re[idx], im[idx], re[idx + span], im[idx + span], cw, sw);
        }
    }
}

// New a[k] = old a[k + N/2] for k < N/2 and old a[k - N/2] above.
template <class T>
void centre(T* a, std::size_t n)
{
    const std::size_t h = n / 2;
    std::unique_ptr<T[]> buffer(new T[n]);
    for (std::size_t k = 0; k < h; ++k) buffer[k] = a[n - h + k];
    for (std::size_t k = h; k < n; ++k) buffer[k] = a[k - h];
    for (std::size_t k = 0; k < n; ++k) a[k] = buffer[k];
}

}  // namespace

template <class T>
void vesk<T>::cooley()
{
    if (nfft < 1 || (nfft & (nfft - 1)) != 0)
        throw std::invalid_argument("cooley: nfft = " + std::to_string(nfft) +
                                    " is not a power of two of at least 1");
    const std::size_t n = static_cast<std::size_t>(nfft);
    if (!re || !im || work_size < n)
        throw std::invalid_argument("cooley: re and im hold " + std::to_string(work_size) +
                                    " entries, fewer than nfft = " + std::to_string(nfft));

    {
        std::unique_ptr<long double[]> c(new long double[n]);
        std::unique_ptr<long double[]> s(new long double[n]);
        twiddle_table(c.get(), s.get(), n);
        bit_reverse(re, im, n);
        butterfly_stages(re, im, n, c.get(), s.get());
    }

    for (std::size_t i = 0; i < n / 2; ++i) {
        std::swap(re[i], re[n - 1 - i]);
        std::swap(im[i], im[n - 1 - i]);
    }
    centre(re, n);
    centre(im, n);
}

template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;

}  // namespace vesk4
