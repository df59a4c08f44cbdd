// The permutations of the transform (permutations.hpp): the bit reversal of
// its input, in place or as a copy, in 16 x 16 tiles for long arrays, and the
// index reversals of its output.
#include "vesk/transform/permutations.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "duon/duon.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/forms.hpp"
#include "vesk/transform/lanes.hpp"
#include "vesk/transform/tables.hpp"
#include "vesk/support/fast_forms.hpp"

namespace vesk4 {
namespace detail {

namespace {

// From this length on the permutations are shared among the worker threads.
constexpr std::size_t parallel_permutation_length = std::size_t(1) << 15;

// Entries move as bytes: an extended value assigned goes through an 80-bit
// load and store, several times the cost of a plain 16-byte move.
template <class T>
inline void move_entry(T& to, const T& from)
{
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(T));
}

template <class T>
inline void swap_entries(T& a, T& b)
{
    alignas(T) unsigned char held[sizeof(T)];
    std::memcpy(held, static_cast<const void*>(&a), sizeof(T));
    move_entry(a, b);
    std::memcpy(static_cast<void*>(&b), held, sizeof(T));
}

// A 16 x 16 tile with its row and column indices bit-reversed and exchanged:
// to[rev[c]][rev[r]] = from[r][c], rows `from_stride` and `to_stride` apart.
template <class T>
void reverse_tile(const T* from, std::size_t from_stride, T* to, std::size_t to_stride,
                  const std::size_t (&rev)[16])
{
    if constexpr (std::is_same_v<T, double> && lane_forms_built<T>) {
        if (lane_forms()) {
            reverse_tile_avx2(from, from_stride, to, to_stride);
            return;
        }
    }
    for (std::size_t r = 0; r < 16; ++r)
        for (std::size_t c = 0; c < 16; ++c)
            move_entry(to[r * to_stride + c], from[rev[c] * from_stride + rev[r]]);
}

// Bit-reversal permutation of both arrays: new a[i] = old a[reverse(i)].
template <class T>
void bit_reverse_in_place(T* re, T* im, std::size_t n, std::size_t filled)
{
    const int bits = log2_exact(n);
    if (n <= 2) return;
    if (filled < n || bits < 8) {
        // Short lengths, and padded blocks: only the entries below `filled`
        // can differ from +0, so only they need to move.
        for (std::size_t i = 0; i < filled; ++i) {
            const std::size_t r = reverse_bits(i, bits);
            if (r > i) {
                swap_entries(re[i], re[r]);
                swap_entries(im[i], im[r]);
            }
        }
        return;
    }
    // Index = (a, b, c) with a the top 4 bits, c the low 4 bits and b the
    // middle: reverse(a, b, c) = (rev c, rev b, rev a).  Tiles b and rev b
    // (16 rows of 16 consecutive entries) exchange as wholes through buffers.
    const int k = 4;
    const std::size_t side = std::size_t(1) << k;
    const int middle = bits - 2 * k;
    const std::size_t row_stride = std::size_t(1) << (bits - k);
    std::size_t rev[16];
    for (std::size_t i = 0; i < side; ++i) rev[i] = reverse_bits(i, k);
    const std::size_t tiles = std::size_t(1) << middle;
    auto body = [&](std::size_t t0, std::size_t t1) {
        std::vector<T> bx(side * side), by(side * side);
        for (std::size_t b = t0; b < t1; ++b) {
            const std::size_t rb = reverse_bits(b, middle);
            if (rb < b) continue;
            for (T* a : {re, im}) {
                T* x = a + (b << k);
                T* y = a + (rb << k);
                for (std::size_t r = 0; r < side; ++r)
                    for (std::size_t c = 0; c < side; ++c) {
                        move_entry(bx[r * side + c], x[r * row_stride + c]);
                        move_entry(by[r * side + c], y[r * row_stride + c]);
                    }
                reverse_tile(by.data(), side, x, row_stride, rev);
                reverse_tile(bx.data(), side, y, row_stride, rev);
            }
        }
    };
    if (n >= parallel_permutation_length)
        parallel_chunks(tiles, 64, body);
    else
        body(0, tiles);
}

// Source tiles of 16 x 16 entries that bit_reverse_copy() holds at once: 32 KB.
template <class T>
constexpr std::size_t tiles_per_visit()
{
    return 32768 / (16 * 16 * sizeof(T)) > 0 ? 32768 / (16 * 16 * sizeof(T)) : 1;
}

// dst[reverse(i)] = src[i] for i < count, +0 (or the zero element) for the
// rest: a staging copy, the zero padding and the permutation in one pass.
template <class T>
void reverse_copy_tiles(T* re, T* im, const T* x, const T* y, std::size_t count, std::size_t n)
{
    const int bits = log2_exact(n);
    // Short lengths, and blocks padded to 8 times their length or more: the
    // zeros first, then each sample to its place.
    if (bits < 8 || count < n / 8) {
        std::fill(re, re + n, T{});
        std::fill(im, im + n, T{});
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t r = reverse_bits(i, bits);
            move_entry(re[r], x[i]);
            move_entry(im[r], y[i]);
        }
        return;
    }
    // Index (a, b, c) as in bit_reverse_in_place: tile b of the source (16 rows of 16
    // consecutive entries) becomes tile reverse(b) of the destination, row
    // reverse(c) taking column reverse(a).  Neighbouring source tiles are read
    // together (32 KB of them), in longer runs than one tile's rows.  Source
    // entries from `count` on are zeros in the buffer; a band of zeros alone
    // becomes rows of zeros in the destination.
    const int k = 4;
    const std::size_t side = std::size_t(1) << k;
    const int middle = bits - 2 * k;
    const std::size_t row_stride = std::size_t(1) << (bits - k);
    const std::size_t tiles = std::size_t(1) << middle;
    const std::size_t group = std::min(tiles_per_visit<T>(), tiles);
    std::size_t rev[16];
    for (std::size_t i = 0; i < side; ++i) rev[i] = reverse_bits(i, k);
    const std::size_t band = side * group;  // entries per row of the source band
    auto body = [&](std::size_t g0, std::size_t g1) {
        T buffer[tiles_per_visit<T>() * 16 * 16];
        for (std::size_t g = g0; g < g1; ++g) {
            const std::size_t b0 = g * group;
            // entries of row r of the band that are samples
            auto samples_in_row = [&](std::size_t r) {
                const std::size_t start = r * row_stride + (b0 << k);
                return count <= start ? 0 : std::min(band, count - start);
            };
            for (int part = 0; part < 2; ++part) {
                T* const to = part == 0 ? re : im;
                if (samples_in_row(0) == 0) {
                    for (std::size_t t = 0; t < group; ++t)
                        for (std::size_t r = 0; r < side; ++r) {
                            T* row = to + (reverse_bits(b0 + t, middle) << k) + r * row_stride;
                            std::fill(row, row + side, T{});
                        }
                    continue;
                }
                const T* from = (part == 0 ? x : y) + (b0 << k);
                for (std::size_t r = 0; r < side; ++r) {
                    const std::size_t valid = samples_in_row(r);
                    std::copy(from + r * row_stride, from + r * row_stride + valid, buffer + r * band);
                    std::fill(buffer + r * band + valid, buffer + (r + 1) * band, T{});
                }
                for (std::size_t t = 0; t < group; ++t)
                    reverse_tile(buffer + t * side, band,
                                 to + (reverse_bits(b0 + t, middle) << k), row_stride, rev);
            }
        }
    };
    if (n >= parallel_permutation_length)
        parallel_chunks(tiles / group, 4, body);
    else
        body(0, tiles / group);
}

}  // namespace

template <class T>
void bit_reverse(T* re, T* im, std::size_t n, std::size_t filled)
{
    bit_reverse_in_place(re, im, n, std::min(filled, n));
}

template <class T>
void bit_reverse_copy(T* re, T* im, const T* x, const T* y, std::size_t count, std::size_t n)
{
    reverse_copy_tiles(re, im, x, y, std::min(count, n), n);
}

template <class T>
void reverse_each_half(T* re, T* im, std::size_t n)
{
    const std::size_t h = n / 2, quarter = h / 2;
    auto body = [&](std::size_t i0, std::size_t i1) {
        for (T* a : {re, im})
            for (std::size_t base = 0; base < n; base += h)
                for (std::size_t i = i0; i < i1; ++i) swap_entries(a[base + i], a[base + h - 1 - i]);
    };
    if (n >= parallel_permutation_length)
        parallel_chunks(quarter, 4096, body);
    else
        body(0, quarter);
}

template <class T>
void reverse_order(T* re, T* im, std::size_t n)
{
    auto body = [&](std::size_t i0, std::size_t i1) {
        for (T* a : {re, im})
            for (std::size_t i = i0; i < i1; ++i) swap_entries(a[i], a[n - 1 - i]);
    };
    if (n >= parallel_permutation_length)
        parallel_chunks(n / 2, 4096, body);
    else
        body(0, n / 2);
}

#define VESK4_PERMUTATIONS(T)                                                         \
    template void bit_reverse(T*, T*, std::size_t, std::size_t);                      \
    template void bit_reverse_copy(T*, T*, const T*, const T*, std::size_t, std::size_t); \
    template void reverse_each_half(T*, T*, std::size_t);                             \
    template void reverse_order(T*, T*, std::size_t);
VESK4_PERMUTATIONS(double)
VESK4_PERMUTATIONS(long double)
VESK4_PERMUTATIONS(duon4::duon<double>)
VESK4_PERMUTATIONS(duon4::duon<long double>)
#undef VESK4_PERMUTATIONS

}  // namespace detail
}  // namespace vesk4
