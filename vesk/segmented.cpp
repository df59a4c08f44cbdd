// Segmented, phase-coherent spectra: short overlapping segments of the block,
// each windowed, transformed at a power-of-two length L, referred to absolute
// sample time, turned so that a reference bin has zero phase, and summed.
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "vesk/precision.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// Length, hop and half-length factors of a segment, in units of sigma.
struct segment_factors {
    const char* name;
    double length;
    double hop;
    double half;
};

template <class Kind>
segment_factors factors_of(Kind kind)
{
    switch (kind) {
    case Kind::none: return {"fc", 6.4, 0.45, 3.2};
    case Kind::gauss: return {"fx", 6.4, 0.45, 3.2};
    case Kind::exponential: return {"fe", 5.0, 0.12, 2.5};
    case Kind::welch: break;
    }
    return {"fw", 6.4, 0.45, 3.2};
}

std::string text(double x)
{
    std::ostringstream out;
    out.precision(10);
    out << x;
    return out.str();
}

[[noreturn]] void refuse(const char* name, const std::string& what)
{
    throw std::runtime_error(std::string(name) + ": " + what);
}

// Everything one call needs that depends only on its arguments.
struct segment_plan {
    double hop;      // h
    double half;     // sigma * K3, the distance from a position back to its start
    int length;      // L
    int samples;     // M
    int reference;   // t
    double last;     // p_last
};

// The quantities of one call, refusing (before anything changes) every value
// for which the segments would not fit, never advance or address a bin outside
// the transform.  Each value is range-checked as a double before it is converted.
segment_plan plan_segments(const segment_factors& k, double freq, double sigma,
                           double pad_factor, int n)
{
    segment_plan plan;
    plan.hop = sigma * k.hop;
    if (!(plan.hop >= 1.0))
        refuse(k.name, "hop h = sigma * " + text(k.hop) + " = " + text(plan.hop) +
                           " must be at least 1 sample");

    const double D = sigma * k.length;
    const double scaled = D * pad_factor;
    if (!std::isfinite(scaled))
        refuse(k.name, "D * pad_factor = " + text(scaled) + " must be finite");

    // Base-2 logarithm rounded to the nearest integer; at most 0 means L = 1.
    const double exponent = std::log(scaled) / 0.6931471805599453 + 0.5;
    if (exponent >= 31.0)
        refuse(k.name, "segment length exponent f = " + text(std::trunc(exponent)) +
                           " exceeds the limit 30");
    const int f = exponent >= 1.0 ? static_cast<int>(exponent) : 0;
    plan.length = 1;
    for (int i = 0; i < f; ++i) plan.length *= 2;

    const int L = plan.length;
    if (D >= static_cast<double>(L) + 1.0)
        refuse(k.name, "segment of M = " + text(std::trunc(D)) +
                           " samples exceeds its transform length L = " + std::to_string(L));
    plan.samples = static_cast<int>(D);

    const double offset = std::trunc((freq * static_cast<double>(L)) * 0.5 + 0.5);
    const int half_length = L / 2;
    if (!(offset >= -static_cast<double>(half_length) &&
          offset <= static_cast<double>(L - 1 - half_length)))
        refuse(k.name, "reference bin t = " + text(static_cast<double>(half_length) + offset) +
                           " lies outside 0 ... " + std::to_string(L - 1) +
                           " (freq = " + text(freq) + ")");
    plan.reference = half_length + static_cast<int>(offset);

    plan.half = sigma * k.half;
    plan.last = static_cast<double>(n - 1) - plan.hop;
    return plan;
}

// Unit phasor that turns the reference bin z = (a, b) onto the positive real
// axis: the reciprocal by Smith's method, divided by its modulus.  Returns
// false when the larger component is below 1e-15 (no phase to lock to).
template <class T>
bool unit_phasor(const T& a, const T& b, T& u_re, T& u_im)
{
    using detail::modulus;
    T w_re, w_im;
    if (modulus(b) >= modulus(a)) {
        if (modulus(b) < 1e-15) return false;
        const T q = 1.0 / b;
        const T r = a * q;
        const T den = r * a + b;
        const T g = 1.0 / den;
        w_re = (g * a) * q;
        w_im = -g;
    } else {
        if (modulus(a) < 1e-15) return false;
        const T q = 1.0 / a;
        const T r = b * q;
        const T den = r * b + a;
        const T g = 1.0 / den;
        w_re = g;
        w_im = ((-g) * b) * q;
    }
    const long double m_re = modulus(w_re), m_im = modulus(w_im);
    const double m = std::sqrt(static_cast<double>(m_re * m_re + m_im * m_im));
    const long double scale = 1.0 / m;
    u_re = detail::narrow<T>(w_re * scale);
    u_im = detail::narrow<T>(w_im * scale);
    return true;
}

}  // namespace

template <class T>
void vesk<T>::segmented(double freq, double sigma, taper kind)
{
    const segment_factors k = factors_of(kind);
    const int n = nfft;
    if (!re || !im || n < 0 || work_size < static_cast<std::size_t>(n))
        throw std::invalid_argument(std::string(k.name) + ": re and im hold " +
                                    std::to_string(work_size) + " entries, fewer than nfft = " +
                                    std::to_string(n));
    const segment_plan plan = plan_segments(k, freq, sigma, pad_factor, n);
    const int L = plan.length, M = plan.samples;
    const std::size_t size = static_cast<std::size_t>(L);

    std::unique_ptr<T[]> seg_re(new T[size]());
    std::unique_ptr<T[]> seg_im(new T[size]());
    ensure_output(L);

    // While segments are transformed re/im name the segment buffers; they name
    // the samples again on every way out, and a failed call keeps nfft = n.
    struct redirect {
        vesk& v;
        T* const samples_re;
        T* const samples_im;
        const std::size_t samples_size;
        const int samples_n;
        bool done = false;
        ~redirect()
        {
            v.re = samples_re;
            v.im = samples_im;
            v.work_size = samples_size;
            if (!done) v.nfft = samples_n;
        }
    } restore{*this, re, im, work_size, n};
    const T* const x = re;
    const T* const y = im;
    nfft = L;

    const long double wide_length = static_cast<long double>(L);
    const std::uint32_t t = static_cast<std::uint32_t>(plan.reference);

    double position = std::trunc(plan.hop);
    while (position < static_cast<double>(n) && position <= plan.last) {
        const int p = static_cast<int>(position);
        const int s = static_cast<int>(std::trunc(static_cast<double>(p) - plan.half));
        const int j0 = s > 0 ? s : 0;
        const long long end = static_cast<long long>(j0) + M;
        const int j1 = end > n ? n : static_cast<int>(end);
        const int H = j1 - j0;

        T* const a = seg_re.get();
        T* const b = seg_im.get();
        switch (kind) {
        case taper::none:
            for (int j = j0; j < j1; ++j) {
                a[j - j0] = x[j];
                b[j - j0] = y[j];
            }
            break;
        case taper::gauss:
            for (int j = j0; j < j1; ++j) {
                const double d = static_cast<double>(j - p);
                const double w = std::exp((((-d) * d) * 0.5) / sigma / sigma);
                a[j - j0] = x[j] * w;
                b[j - j0] = y[j] * w;
            }
            break;
        case taper::exponential:
            for (int j = j0; j < j1; ++j) {
                const double d = static_cast<double>(j - p);
                const double w = std::exp(d / sigma);
                a[j - j0] = x[j] * w;
                b[j - j0] = y[j] * w;
            }
            break;
        case taper::welch: {
            const double span = static_cast<double>(M - 1);
            for (int j = j0; j < j1; ++j) {
                const double from_start = static_cast<double>(static_cast<long long>(j) - s);
                const double g = 1 - (2 * from_start) / span;
                const double w = 1 - g * g;
                a[j - j0] = x[j] * w;
                b[j - j0] = y[j] * w;
            }
            break;
        }
        }
        for (int i = H; i < L; ++i) a[i] = b[i] = T();

        re = a;
        im = b;
        work_size = size;
        cooley();

        T u_re, u_im;
        if (unit_phasor(a[plan.reference], b[plan.reference], u_re, u_im)) {
            // W_k = (t - k) s modulo 2^32; only W_k modulo L enters the phase.
            const std::uint32_t step = static_cast<std::uint32_t>(s);
            std::uint32_t turn = t * step;
            for (int i = 0; i < L; ++i, turn -= step) {
                const long double q = static_cast<long double>(static_cast<std::int32_t>(turn)) /
                                      wide_length;
                const double theta = static_cast<double>(((q - truncl(q)) * 2) * duon4::PI);
                double sn, cs;
                sincos(theta, &sn, &cs);  // glibc order: sine first
                const long double c = cs, si = sn;
                const T y_re = a[i] * u_re - b[i] * u_im;
                const T y_im = a[i] * u_im + b[i] * u_re;
                out_re[i] = detail::narrow<T>((out_re[i] + y_re * c) - y_im * si);
                out_im[i] = detail::narrow<T>((out_im[i] + y_im * c) + y_re * si);
            }
        }

        position = std::trunc(static_cast<double>(p) + plan.hop);
    }
    restore.done = true;
}

template <class T>
void vesk<T>::fc(double freq, double sigma) { segmented(freq, sigma, taper::none); }

template <class T>
void vesk<T>::fx(double freq, double sigma) { segmented(freq, sigma, taper::gauss); }

template <class T>
void vesk<T>::fe(double freq, double sigma) { segmented(freq, sigma, taper::exponential); }

template <class T>
void vesk<T>::fw(double freq, double sigma) { segmented(freq, sigma, taper::welch); }

template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;

}  // namespace vesk4
