// Accuracy of vesk4::dft at lengths of every route, beside the power-of-two
// transform of the next length (the library's own): the RMS and the largest
// error modulus over the bins checked, each relative to the RMS modulus of the
// exact bins.  The exact bins come from a direct sum over roots of exactly
// reduced angles, in long double for double elements and in __float128 for
// long double ones; every bin for n <= 4096, else a spread of `few` bins.
// Input: real and imaginary parts uniform in [-1, 1), all bits of the element
// type.  Prints a Markdown table.
// Usage: dft_accuracy [double|long] (default: both)
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "vesk/dft.hpp"

namespace {

struct generator {
    std::uint64_t state;
    long double unit()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<long double>(z) * 0x1p-63L - 1.0L;
    }
};

// Exact bins in Q (long double or __float128).
template <class Q>
Q cos_of(Q t);
template <>
long double cos_of(long double t) { return cosl(t); }
template <>
__float128 cos_of(__float128 t) { return cosq(t); }
template <class Q>
Q sin_of(Q t);
template <>
long double sin_of(long double t) { return sinl(t); }
template <>
__float128 sin_of(__float128 t) { return sinq(t); }

template <class Q>
Q pi_of();
template <>
long double pi_of() { return 3.14159265358979323846264338327950288L; }
template <>
__float128 pi_of() { return strtoflt128("3.14159265358979323846264338327950288419716939937510", nullptr); }

template <class Q>
struct direct_dft {
    std::size_t n;
    std::vector<Q> c, s;
    explicit direct_dft(std::size_t length) : n(length), c(length), s(length)
    {
        const Q two_pi = Q(2) * pi_of<Q>();
        for (std::size_t r = 0; r < n; ++r) {
            const Q t = two_pi * Q(static_cast<long double>(r)) / Q(static_cast<long double>(n));
            c[r] = cos_of(t);
            s[r] = sin_of(t);
        }
    }
    template <class R>
    void bin(std::size_t k, const R* xr, const R* xi, Q& yr, Q& yi) const
    {
        Q sr = 0, si = 0;
        std::size_t r = 0;
        for (std::size_t j = 0; j < n; ++j) {
            sr += c[r] * Q(xr[j]) + s[r] * Q(xi[j]);
            si += c[r] * Q(xi[j]) - s[r] * Q(xr[j]);
            r += k;
            if (r >= n) r -= n;
        }
        yr = sr;
        yi = si;
    }
};

struct errors {
    double rms, max;
};

template <class R, class Q>
errors measure(std::size_t n, std::size_t few)
{
    generator g{12345 + n};
    std::vector<R> xr(n), xi(n), yr(n), yi(n);
    for (std::size_t j = 0; j < n; ++j) {
        xr[j] = static_cast<R>(g.unit());
        xi[j] = static_cast<R>(g.unit());
    }
    vesk4::dft<R>(n, xr.data(), xi.data(), yr.data(), yi.data());
    const direct_dft<Q> exact(n);
    std::vector<std::size_t> bins;
    if (n <= 4096)
        for (std::size_t k = 0; k < n; ++k) bins.push_back(k);
    else
        for (std::size_t i = 0; i < few; ++i) bins.push_back((i * 7919 * (n / few + 1) + 3 * i) % n);
    Q err2 = 0, ref2 = 0, worst = 0;
    for (const std::size_t k : bins) {
        Q zr, zi;
        exact.bin(k, xr.data(), xi.data(), zr, zi);
        const Q er = Q(yr[k]) - zr, ei = Q(yi[k]) - zi;
        const Q e2 = er * er + ei * ei;
        err2 += e2;
        ref2 += zr * zr + zi * zi;
        if (e2 > worst) worst = e2;
    }
    const double count = static_cast<double>(bins.size());
    const double ref = std::sqrt(static_cast<double>(ref2) / count);
    return {std::sqrt(static_cast<double>(err2) / count) / ref, std::sqrt(static_cast<double>(worst)) / ref};
}

const char* route(std::size_t n)
{
    if ((n & (n - 1)) == 0) return "power of two";
    std::size_t m = n;
    for (std::size_t p = 2; p <= 61; ++p)
        while (m % p == 0) m /= p;
    return m == 1 ? "mixed radix" : "chirp";
}

template <class R, class Q>
void table(const char* name, const std::vector<std::size_t>& lengths, std::size_t few)
{
    std::printf("\n%s elements (exact bins in %s)\n\n", name,
                sizeof(Q) == 16 && !std::is_same<Q, long double>::value ? "__float128" : "long double");
    std::printf("| n | route | rms | max | next 2^p | rms there | max there | rms ratio | max ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const std::size_t n : lengths) {
        std::size_t m = 1;
        while (m < n) m *= 2;
        const errors e = measure<R, Q>(n, few), p = measure<R, Q>(m, few);
        std::printf("| %zu | %s | %.2e | %.2e | %zu | %.2e | %.2e | %.2f | %.2f |\n", n, route(n), e.rms,
                    e.max, m, p.rms, p.max, e.rms / p.rms, e.max / p.max);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string which = argc > 1 ? argv[1] : "both";
    const std::vector<std::size_t> lengths = {12,   97,   257,   1000,  1001,  1009,    2187,
                                              2401, 3125, 10007, 44100, 65537, 1048575, 1048577};
    if (which != "long") table<double, long double>("double", lengths, 32);
    if (which != "double") table<long double, __float128>("long double", lengths, 8);
    return 0;
}
