// The radix-2 transform written the plain way, step by step: the whole
// extended table, the counter bit reversal, stage after stage over the whole
// array with the defined butterfly, the reversal and the half rotation.  A
// reference for cooley on whatever values a test or a fuzz input leaves in
// re/im (NaN, infinities, subnormal and huge values included), bit for bit.
#ifndef VESK4_REFERENCE_TRANSFORM_HPP
#define VESK4_REFERENCE_TRANSFORM_HPP

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "duon/duon.hpp"
#include "vesk/transform/butterfly.hpp"

namespace vesk4_reference {

// Forward transform of n (a power of two) values in place, left in centred order.
template <class T>
void reference_transform(T* re, T* im, std::size_t n)
{
    const int stages = static_cast<int>(std::log(static_cast<double>(n)) / 0.6931471805599453 + 0.1);
    std::vector<long double> c(n), s(n);
    const double angle = 6.283185307179586 / static_cast<double>(n);
    double cs, sn;
    sincos(angle, &sn, &cs);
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
    if (n > 1) {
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
    for (int stage = 0; stage < stages; ++stage) {
        const std::size_t span = std::size_t(1) << stage;
        const std::size_t step = (n / 2) / span;
        std::size_t w = 0;
        for (std::size_t j = 0; j < span; ++j) {
            w += step;
            const long double cw = c[w], sw = s[w];
            for (std::size_t idx = j; idx < n; idx += 2 * span)
                vesk4::detail::butterfly(re[idx], im[idx], re[idx + span], im[idx + span], cw, sw);
        }
    }
    if (n > 1)
        for (std::size_t i = 0; i < n / 2; ++i) {
            std::swap(re[i], re[n - 1 - i]);
            std::swap(im[i], im[n - 1 - i]);
        }
    for (T* a : {re, im}) {
        std::vector<T> buffer(n);
        for (std::size_t k = 0; k < h; ++k) buffer[k] = a[n - h + k];
        for (std::size_t k = h; k < n; ++k) buffer[k] = a[k - h];
        for (std::size_t k = 0; k < n; ++k) a[k] = buffer[k];
    }
}

}  // namespace vesk4_reference

#endif
