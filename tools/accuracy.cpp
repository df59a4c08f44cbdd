// Accuracy of the analyzer's transform: the relative RMS error of re/im after
// an "F0 raw" construction, N = 2^10 ... 2^max, for each element type, against
// a long double radix-2 FFT whose twiddles come straight from cosl/sinl of
// exact angles (error about 1e-19; checked here against a direct O(N^2) long
// double DFT at N = 2^10).  Beside them, the same textbook FFT in double, the
// accuracy that such a transform keeps.  Prints a Markdown table.
// Usage: accuracy [max exponent, 10 ... 22, default 20]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vesk/vesk.hpp"

namespace {

using cd = duon4::duon<double>;
using cld = duon4::duon<long double>;

const long double two_pi = 6.283185307179586476925286766559005768L;

// A signal as two arrays of real parts (the complex types split in two).
template <class R>
struct signal {
    std::vector<R> re, im;
};

// exp(-2 pi i k / n) for k < count, from the exact angle k / n (a power of two).
template <class R>
void twiddles(std::size_t n, std::size_t count, std::vector<R>& c, std::vector<R>& s)
{
    c.resize(count);
    s.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const R angle = static_cast<R>(two_pi) * (static_cast<R>(k) / static_cast<R>(n));
        c[k] = std::cos(angle);
        s[k] = -std::sin(angle);
    }
}

// Textbook iterative radix-2 forward FFT in R, natural order, in place.
template <class R>
void fft(signal<R>& x)
{
    const std::size_t n = x.re.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(x.re[i], x.re[j]);
            std::swap(x.im[i], x.im[j]);
        }
    }
    std::vector<R> c, s;
    twiddles(n, n / 2, c, s);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2, step = n / len;
        for (std::size_t start = 0; start < n; start += len)
            for (std::size_t j = 0; j < half; ++j) {
                const std::size_t a = start + j, b = a + half;
                const R wr = c[j * step], wi = s[j * step];
                const R tr = x.re[b] * wr - x.im[b] * wi;
                const R ti = x.re[b] * wi + x.im[b] * wr;
                x.re[b] = x.re[a] - tr;
                x.im[b] = x.im[a] - ti;
                x.re[a] += tr;
                x.im[a] += ti;
            }
    }
}

// Direct O(n^2) DFT in long double, the check of the reference FFT.
signal<long double> dft(const signal<long double>& x)
{
    const std::size_t n = x.re.size();
    std::vector<long double> c, s;
    twiddles(n, n, c, s);
    signal<long double> out{std::vector<long double>(n), std::vector<long double>(n)};
    for (std::size_t k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t t = j * k % n;
            sr += x.re[j] * c[t] - x.im[j] * s[t];
            si += x.re[j] * s[t] + x.im[j] * c[t];
        }
        out.re[k] = sr;
        out.im[k] = si;
    }
    return out;
}

// Accumulates |value - reference|^2 and |reference|^2 over any number of arrays.
struct rms_error {
    long double error = 0, power = 0;
    template <class A>
    void add(const A& values, const std::vector<long double>& reference)
    {
        for (std::size_t k = 0; k < reference.size(); ++k) {
            const long double d = static_cast<long double>(values[k]) - reference[k];
            error += d * d;
            power += reference[k] * reference[k];
        }
    }
    double relative() const { return static_cast<double>(std::sqrt(error / power)); }
};

// Deterministic samples in [-1, 1) with every bit of R's significand used.
struct samples {
    std::uint64_t state;
    template <class R>
    R next()
    {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        if (sizeof(R) == sizeof(double)) return static_cast<R>((z >> 11) * 0x1p-52 - 1.0);
        return static_cast<R>(static_cast<long double>(z) * 0x1p-63L - 1.0L);
    }
};

template <class R>
signal<R> random_signal(std::size_t n, std::uint64_t seed)
{
    samples g{seed};
    signal<R> x{std::vector<R>(n), std::vector<R>(n)};
    for (std::size_t j = 0; j < n; ++j) {
        x.re[j] = g.next<R>();
        x.im[j] = g.next<R>();
    }
    return x;
}

template <class R>
signal<long double> widened(const signal<R>& x)
{
    return {std::vector<long double>(x.re.begin(), x.re.end()),
            std::vector<long double>(x.im.begin(), x.im.end())};
}

signal<long double> reference(const signal<long double>& x)
{
    signal<long double> y = x;
    fft(y);
    return y;
}

// One part of a complex element array: p(z) for every element.
template <class R, class Part>
std::vector<R> parts(const duon4::duon<R>* z, std::size_t n, Part p)
{
    std::vector<R> out(n);
    for (std::size_t k = 0; k < n; ++k) out[k] = p(z[k]);
    return out;
}

// The analyzer's re/im for real elements, against the reference of the same samples.
template <class R>
double real_error(int p, std::uint64_t seed)
{
    const std::size_t n = std::size_t(1) << p;
    const signal<R> x = random_signal<R>(n, seed);
    const vesk4::vesk<R> a(x.re.data(), x.im.data(), static_cast<int>(n), p, "F0 raw", 0.0, 0.0);
    const signal<long double> r = reference(widened(x));
    rms_error e;
    e.add(a.re, r.re);
    e.add(a.im, r.im);
    return e.relative();
}

// Complex elements: the transform acts on the first parts of all elements and
// on the second parts independently; each has its reference.
template <class R>
double complex_error(int p, std::uint64_t seed)
{
    using C = duon4::duon<R>;
    const std::size_t n = std::size_t(1) << p;
    const signal<R> first = random_signal<R>(n, seed), second = random_signal<R>(n, seed + 1);
    std::vector<C> x(n), y(n);
    for (std::size_t j = 0; j < n; ++j) {
        x[j] = C(first.re[j], second.re[j]);
        y[j] = C(first.im[j], second.im[j]);
    }
    const vesk4::vesk<C> a(x.data(), y.data(), static_cast<int>(n), p, "F0 raw", 0.0, 0.0);
    const signal<long double> r1 = reference(widened(first)), r2 = reference(widened(second));
    auto part1 = [](const C& z) { return z.re; };
    auto part2 = [](const C& z) { return z.im; };
    rms_error e;
    e.add(parts<R>(a.re, n, part1), r1.re);
    e.add(parts<R>(a.im, n, part1), r1.im);
    e.add(parts<R>(a.re, n, part2), r2.re);
    e.add(parts<R>(a.im, n, part2), r2.im);
    return e.relative();
}

// The textbook FFT in double on the same kind of samples.
double textbook_error(int p, std::uint64_t seed)
{
    const std::size_t n = std::size_t(1) << p;
    signal<double> x = random_signal<double>(n, seed);
    const signal<long double> r = reference(widened(x));
    fft(x);
    rms_error e;
    e.add(x.re, r.re);
    e.add(x.im, r.im);
    return e.relative();
}

// Reference FFT against the direct DFT; returns the relative RMS difference.
double reference_check(int p)
{
    const signal<long double> x = widened(random_signal<long double>(std::size_t(1) << p, 7));
    const signal<long double> fast = reference(x), direct = dft(x);
    rms_error e;
    e.add(fast.re, direct.re);
    e.add(fast.im, direct.im);
    return e.relative();
}

}  // namespace

int main(int argc, char** argv)
{
    const int max_exponent = argc > 1 ? std::atoi(argv[1]) : 20;
    if (argc > 2 || max_exponent < 10 || max_exponent > 22) {
        std::fprintf(stderr, "usage: accuracy [max exponent, 10 ... 22, default 20]\n");
        return 2;
    }
    // Far below any error of a double transform; a reference that misses it is wrong.
    const double reference_bound = 1e-17;
    // A transform this far off is wrong, not inaccurate.
    const double sanity_bound = 1e-8;

    const double check = reference_check(10);
    std::printf("Reference: long double FFT, twiddles from cosl/sinl of exact angles; against a "
                "direct long double DFT at N = 2^10 it differs by %.1e (relative RMS).\n\n",
                check);
    bool ok = check < reference_bound;

    std::printf("| N | double | long double | duon<double> | duon<long double> | textbook double "
                "FFT |\n|---|---|---|---|---|---|\n");
    for (int p = 10; p <= max_exponent; ++p) {
        const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(p);
        const double errors[] = {real_error<double>(p, seed), real_error<long double>(p, seed),
                                 complex_error<double>(p, seed),
                                 complex_error<long double>(p, seed)};
        std::printf("| 2^%d |", p);
        for (double e : errors) {
            std::printf(" %.1e |", e);
            ok = ok && e < sanity_bound;
        }
        std::printf(" %.1e |\n", textbook_error(p, seed));
    }
    if (!ok) std::fprintf(stderr, "accuracy: an error is out of bounds\n");
    return ok ? 0 : 1;
}
