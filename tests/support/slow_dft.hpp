// A slow forward DFT in long double, natural order, for checking transforms of
// any length: roots of unity from exactly reduced angles, and each output bin
// a direct sum (all bins, or a chosen few for long lengths).
#ifndef VESK4_TESTS_SLOW_DFT_HPP
#define VESK4_TESTS_SLOW_DFT_HPP

#include <cmath>
#include <cstddef>
#include <vector>

namespace testref {

struct slow_dft {
    std::size_t n;
    std::vector<long double> c, s;  // cos, sin of 2 pi r / n

    explicit slow_dft(std::size_t length) : n(length), c(length), s(length)
    {
        const long double two_pi = 6.283185307179586476925286766559005768L;
        for (std::size_t r = 0; r < n; ++r) {
            const long double t = two_pi * static_cast<long double>(r) / static_cast<long double>(n);
            c[r] = cosl(t);
            s[r] = sinl(t);
        }
    }

    // Bin k of x = xr + i xi (n entries each).
    template <class R>
    void bin(std::size_t k, const R* xr, const R* xi, long double& yr, long double& yi) const
    {
        long double sr = 0, si = 0;
        std::size_t r = 0;  // j k mod n
        for (std::size_t j = 0; j < n; ++j) {
            sr += c[r] * xr[j] + s[r] * xi[j];
            si += c[r] * xi[j] - s[r] * xr[j];
            r += k;
            if (r >= n) r -= n;
        }
        yr = sr;
        yi = si;
    }
};

// Relative errors of a transform's bins against the slow DFT: the RMS of the
// error moduli over the RMS of the reference moduli, and the largest error
// modulus over the same RMS.
struct bin_errors {
    long double rms = 0, max = 0;
};

template <class R>
bin_errors errors_at(const slow_dft& ref, const std::vector<std::size_t>& bins, const R* xr,
                     const R* xi, const R* yr, const R* yi)
{
    long double err2 = 0, ref2 = 0, worst = 0;
    for (const std::size_t k : bins) {
        long double zr, zi;
        ref.bin(k, xr, xi, zr, zi);
        const long double er = static_cast<long double>(yr[k]) - zr;
        const long double ei = static_cast<long double>(yi[k]) - zi;
        const long double e2 = er * er + ei * ei;
        err2 += e2;
        ref2 += zr * zr + zi * zi;
        if (e2 > worst) worst = e2;
    }
    const long double count = static_cast<long double>(bins.size());
    const long double ref_rms = std::sqrt(ref2 / count);
    return {std::sqrt(err2 / count) / ref_rms, std::sqrt(worst) / ref_rms};
}

// Every bin for short lengths, else bins whose sums read the root table in a
// few sequential streams (cache-friendly): the first and last eight, and pairs
// near n/4, n/3, n/2, 2n/3 and 3n/4.
inline std::vector<std::size_t> bins_to_check(std::size_t n)
{
    std::vector<std::size_t> bins;
    if (n <= 4096) {
        for (std::size_t k = 0; k < n; ++k) bins.push_back(k);
        return bins;
    }
    for (std::size_t k = 0; k < 8; ++k) {
        bins.push_back(k);
        bins.push_back(n - 1 - k);
    }
    for (const std::size_t d : {4, 3, 2})
        for (std::size_t a = 1; a < d; ++a)
            for (std::size_t o = 0; o < 2; ++o) bins.push_back(n * a / d + o);
    return bins;
}

}  // namespace testref

#endif
