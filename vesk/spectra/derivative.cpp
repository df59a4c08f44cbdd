// Derivative spectra: the spectrum of the block weighted by a polynomial in
// time, formed from the centred spectrum with central finite differences in
// frequency (a derivative in frequency is a multiplication by time).
#include <stdexcept>
#include <string>

#include "vesk/support/precision.hpp"
#include "vesk/spectra/derivative_length.hpp"
#include "vesk/support/instances.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// Central differences: coefficients from the lowest offset up, and the divisor.
const int a1[9] = {3, -32, 168, -672, 0, 672, -168, 32, -3};
const int a2[9] = {-9, 128, -1008, 8064, -14350, 8064, -1008, 128, -9};
const int b1[11] = {-2, 25, -150, 600, -2100, 0, 2100, -600, 150, -25, 2};
const int b2[11] = {8, -125, 1000, -6000, 42000, -73766, 42000, -6000, 1000, -125, 8};
const int b3[11] = {205, -2522, 14607, -52428, 70098, 0, -70098, 52428, -14607, 2522, -205};
const int b4[11] = {-82, 1261, -9738, 52428, -140196, 192654, -140196, 52428, -9738, 1261, -82};

// Sum of c[k] x[k - W/2] from the lowest offset up, zero coefficients skipped,
// divided by the divisor; x points at the centre position.
template <class T, int W>
T stencil(const T* x, const int (&c)[W], int divisor)
{
    const int half = W / 2;
    T sum = c[0] * x[-half];
    for (int k = 1; k < W; ++k)
        if (c[k] != 0) sum = sum + c[k] * x[k - half];
    return sum / divisor;
}

// The cancellation flag is checked once every this many positions.
constexpr int check_every = 1 << 16;

// Factors that depend only on the length and the padding factor.
struct factors {
    double e;  // -2 pi / P
    double s;  // N / P, the number of samples behind the spectrum
    double j;  // 1 - 1/S
};

factors make_factors(int n, double pad_factor)
{
    factors f;
    f.e = -6.283185307179586 / pad_factor;
    f.s = static_cast<double>(n) / pad_factor;
    f.j = 1 - 1 / f.s;
    return f;
}

// The outermost computed value copied outward over the `edge` positions at
// each end, in both output arrays.
template <class T>
void fill_edges(T* out_re, T* out_im, int n, int edge)
{
    for (T* a : {out_re, out_im}) {
        for (int i = edge - 1; i >= 0; --i) a[i] = a[i + 1];
        for (int i = n - edge; i < n; ++i) a[i] = a[i - 1];
    }
}

// Checks shared by the three methods: the length and the input arrays.
void require_length(const char* method, const char* mode, int nfft, int minimum,
                    std::size_t work_size, bool arrays)
{
    if (nfft < minimum)
        throw std::invalid_argument(detail::derivative_length_refusal(method, mode, nfft, minimum));
    if (!arrays || work_size < static_cast<std::size_t>(nfft))
        throw std::invalid_argument(std::string(method) + ": re and im hold " +
                                    std::to_string(work_size) + " entries, fewer than nfft = " +
                                    std::to_string(nfft));
}

}  // namespace

template <class T>
void vesk<T>::start_derivative(const char* method, const char* mode, int minimum)
{
    require_length(method, mode, nfft, minimum, work_size, re && im);
    ensure_output(nfft, fresh::written);  // every position is written
}

template <class T>
void vesk<T>::f1()
{
    start_derivative("f1", "F1", detail::derivative_minimum(detail::tag::f1));
    const int n = nfft;
    const factors f = make_factors(n, pad_factor);
    const double c = -2 / f.j;
    for (int i = 4; i <= n - 5; ++i) {
        if (i % check_every == 0) detail::stop_point();
        const T r = re[i], q = im[i];
        out_re[i] = (stencil(im + i, a1, 840) / f.e - f.j * r) * c;
        out_im[i] = (-stencil(re + i, a1, 840) / f.e - f.j * q) * c;
    }
    fill_edges(out_re, out_im, n, 4);
}

template <class T>
void vesk<T>::f2()
{
    start_derivative("f2", "F2", detail::derivative_minimum(detail::tag::f2));
    const int n = nfft;
    const factors f = make_factors(n, pad_factor);
    const double h = (6 / f.j) / (4 / f.s + 1);
    const double a2f = 2 - 3 / f.s;
    const double l = f.j * f.j;
    const double e2 = f.e * f.e;
    for (int i = 4; i <= n - 5; ++i) {
        if (i % check_every == 0) detail::stop_point();
        const T r = re[i], q = im[i];
        const T g = stencil(im + i, a1, 840) / f.e - f.j * r;
        out_re[i] = (((l * r + stencil(re + i, a2, 5040) / e2) + g * a2f) - f.j * g) * h;
        const T k = -stencil(re + i, a1, 840) / f.e - f.j * q;
        out_im[i] = (((l * q + stencil(im + i, a2, 5040) / e2) + k * a2f) - f.j * k) * h;
    }
    fill_edges(out_re, out_im, n, 4);
}

template <class T>
void vesk<T>::f4()
{
    start_derivative("f4", "F4", detail::derivative_minimum(detail::tag::f4));
    const int n = nfft;
    const factors f = make_factors(n, pad_factor);
    const double s = f.s, j = f.j, e = f.e;
    const double l = j * j;
    const double e2 = e * e;
    const double a2f = 2 - 3 / s;
    const double a3f = 3 - 6 / s;
    const double a4f = 4 - 10 / s;
    const double b3f = 3 - 9 / s + 7 / s / s;
    const double b4f = 4 - 18 / s + 28 / s / s - 15 / s / s / s;
    const double c4f = 6 - 24 / s + 25 / s / s;
    const double u = (1 + 1 / s) * j;
    const double v = (-30 / u) / (1 - 19 / s / s);
    const double jl = j * l, ll = l * l, e4 = e2 * e2, j2 = 2 * j;
    for (int i = 5; i <= n - 6; ++i) {
        if (i % check_every == 0) detail::stop_point();
        const T r = re[i], q = im[i];
        const T b1r = stencil(re + i, b1, 2520), b1q = stencil(im + i, b1, 2520);
        const T b2r = stencil(re + i, b2, 25200), b2q = stencil(im + i, b2, 25200);
        const T b3r = stencil(re + i, b3, 30240), b3q = stencil(im + i, b3, 30240);
        const T b4r = stencil(re + i, b4, 15120), b4q = stencil(im + i, b4, 15120);

        const T z1 = b1q / e - j * r;
        const T z2 = z1 * a2f + (l * r + b2r / e2);
        const T z3 = z2 * a3f + ((-b3q / e / e2 - jl * r) - z1 * b3f);
        const T z4 = z3 * a4f + ((z1 * b4f + (ll * r - b4r / e4)) - z2 * c4f);
        out_re[i] = (((z4 - j2 * z3) + z2 * u) - (z1 * u) / s) * v;

        const T w1 = -b1r / e - j * q;
        const T w2 = w1 * a2f + (l * q + b2q / e2);
        const T w3 = w2 * a3f + ((b3r / e / e2 - jl * q) - w1 * b3f);
        const T w4 = w3 * a4f + ((w1 * b4f + (ll * q - b4q / e4)) - w2 * c4f);
        out_im[i] = (((w4 - j2 * w3) + w2 * u) - (w1 * u) / s) * v;
    }
    fill_edges(out_re, out_im, n, 5);
}

#define VESK4_DERIVATIVE_MEMBERS(T)                                             \
    template void vesk<T>::start_derivative(const char*, const char*, int); \
    template void vesk<T>::f1();                                            \
    template void vesk<T>::f2();                                            \
    template void vesk<T>::f4();
VESK4_FOR_EACH_ELEMENT(VESK4_DERIVATIVE_MEMBERS)

}  // namespace vesk4
