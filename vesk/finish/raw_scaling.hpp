// Pieces of the raw scaling (finish.cpp): the ordered power sums, and the
// scaled copy that fills the output in the same pass as it scales it.
//
// The sums are ordered chains, (sum + |a_i|^2) + |b_i|^2 in double, so they
// run on one thread; only the squares may be formed beforehand, by several
// threads, where the magnitude is costly (complex elements: a modulus each).
// The scaling itself is an independent product per element.
#ifndef VESK4_FINISH_RAW_SCALING_HPP
#define VESK4_FINISH_RAW_SCALING_HPP

#include <emmintrin.h>

#include <cstddef>
#include <memory>
#include <type_traits>

#include "duon/duon.hpp"
#include "vesk/finish/ordered_power.hpp"
#include "vesk/support/moduli.hpp"
#include "vesk/support/precision.hpp"
#include "vesk/support/threads.hpp"

namespace vesk4 {
namespace detail {

// Runs of at least this many elements per thread in the passes below.
constexpr std::size_t raw_run = std::size_t(1) << 15;

// Whether the squares are worth forming apart from their sums.
template <class T>
constexpr bool costly_magnitude = !std::is_arithmetic_v<T>;

// Whether the squares of `bins` output bins and `samples` block samples are
// formed apart, by several threads, into scratch of squares_bytes().
template <class T>
bool squares_apart(std::size_t bins, std::size_t samples)
{
    return costly_magnitude<T> && thread_count() > 1 && bins + samples >= raw_run;
}

// The scratch of the squares: two per bin, two per sample and one spare.
inline std::size_t squares_bytes(std::size_t bins, std::size_t samples)
{
    return (2 * bins + 2 * samples + 1) * sizeof(double);
}

// count pairs (a_i, b_i) of the power sum and, with `energy`, as many pairs
// (x_i, y_i) of the block energy: two independent chains that overlap.
// Pointers that a run does not use may be null.
template <class T, bool with_power, bool with_energy>
void sum_run(const T* a, const T* b, const T* x, const T* y, std::size_t count, pair_power& power,
             pair_power& energy)
{
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, duon4::duon<double>>) {
        // Each chain in lanes where they give its bits (ordered_power.hpp).
        if (with_power) power.sum = ordered_power(a, b, count, power.sum);
        if (with_energy) energy.sum = ordered_power(x, y, count, energy.sum);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (with_power) power.add(a[i], b[i]);
        if (with_energy) energy.add(x[i], y[i]);
    }
}

// The same sums from squares formed beforehand: sq[2i] = |a_i|^2 and
// sq[2i + 1] = |b_i|^2, each the very product add() forms.
template <bool with_power, bool with_energy>
void sum_squares_run(const double* p, const double* e, std::size_t count, double& power,
                     double& energy)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (with_power) {
            power = power + p[2 * i];
            power = power + p[2 * i + 1];
        }
        if (with_energy) {
            energy = energy + e[2 * i];
            energy = energy + e[2 * i + 1];
        }
    }
}

// sq[2i] = |a_i|^2, sq[2i + 1] = |b_i|^2 for i < count, by several threads.
template <class T>
void squares(const T* a, const T* b, std::size_t count, double* sq)
{
    if constexpr (std::is_same_v<T, duon4::duon<double>>) {
        // the moduli in lanes (support/moduli.hpp)
        parallel_chunks(count, raw_run / 8, [&](std::size_t i0, std::size_t i1) {
            constexpr std::size_t block = 256;
            double ma[block], mb[block];
            for (std::size_t i = i0; i < i1; i += block) {
                const std::size_t n = i1 - i < block ? i1 - i : block;
                moduli(a + i, n, ma);
                moduli(b + i, n, mb);
                for (std::size_t k = 0; k < n; ++k) {
                    sq[2 * (i + k)] = ma[k] * ma[k];
                    sq[2 * (i + k) + 1] = mb[k] * mb[k];
                }
            }
        });
        return;
    }
    parallel_chunks(count, raw_run / 8, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i) {
            const double x = magnitude(a[i]);
            sq[2 * i] = x * x;
            const double y = magnitude(b[i]);
            sq[2 * i + 1] = y * y;
        }
    });
}

// out[i] = src[i], then out[i] *= factor, for i < count.
template <class T>
void scaled_copy(T* out, const T* src, std::size_t count, double factor)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = src[i];
        out[i] *= factor;
    }
}

// The same products two lanes at a time.
inline void scaled_copy(double* out, const double* src, std::size_t count, double factor)
{
    const __m128d f = _mm_set1_pd(factor);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_pd(out + i, _mm_mul_pd(_mm_loadu_pd(src + i), f));
        _mm_storeu_pd(out + i + 2, _mm_mul_pd(_mm_loadu_pd(src + i + 2), f));
    }
    for (; i < count; ++i) out[i] = src[i] * factor;
}

}  // namespace detail
}  // namespace vesk4

#endif
