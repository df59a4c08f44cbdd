// The four-lane forms of the transform (AVX2 and FMA), for double elements and
// for complex elements of double parts.  Each gives the bits of the plain
// form: butterflies as butterfly.hpp defines them, tiles moved unchanged.
//
// A lane's twiddle product is formed exactly to about 2^-100 with error-free
// double arithmetic (fused multiply-add), and the lane is proved when every
// value within reach of the extended roundings rounds to the same double; a
// lane that cannot be proved (a result near a rounding boundary, heavy
// cancellation, zero, tiny, huge or not finite) is settled with the extended
// product of butterfly.hpp, so every lane is exact.  Twiddles come in split
// form (butterfly.hpp).
//
// Only for processors that run them: lane_forms() (fast_forms.hpp).
#ifndef VESK4_TRANSFORM_LANES_HPP
#define VESK4_TRANSFORM_LANES_HPP

#include <cstddef>

#include "vesk/transform/butterfly.hpp"

namespace vesk4 {
namespace detail {

// --- double elements ---------------------------------------------------------

// Butterflies j = 0 .. count-1: the entries (re[j], im[j]) and (re[j+span],
// im[j+span]) with twiddle j of tw.  count % 4 == 0.
// Turned: the butterflies use entries N/4 + w = (-S[w], C[w]) for the
// entries w that tw holds.
void span_avx2(double* re, double* im, std::size_t span, std::size_t count,
               const split_twiddles& tw, bool turned = false);

// span_avx2 on eight lanes (AVX-512 F and DQ: eight_lanes()); count % 8 == 0.
void span_avx512(double* re, double* im, std::size_t span, std::size_t count,
                 const split_twiddles& tw, bool turned = false);

// The last stage (span h = N/2) for the offsets j0 .. j1-1 below N/4 and their
// mirrors h-1-j (j0 and j1 multiples of 4), its results stored so that each
// half ends reversed: new a[k] = stage result at k ^ (h - 1) (natural: the
// whole result reversed).  `quarter` holds entries 1 .. N/4.
void last_span_reversed_avx2(double* re, double* im, std::size_t h, std::size_t j0,
                             std::size_t j1, const split_twiddles& quarter, bool natural);

// The stage of span 4 over a block of `length` entries (length % 16 == 0)
// on eight lanes (eight_lanes()): twiddles 0 .. 3 of tw in every group of
// eight entries.
void span_four_avx512(double* re, double* im, std::size_t length, const split_twiddles& tw);

// last_span_reversed_avx2 on eight lanes (eight_lanes()); j0 and j1
// multiples of 8.
void last_span_reversed_avx512(double* re, double* im, std::size_t h, std::size_t j0,
                               std::size_t j1, const split_twiddles& quarter, bool natural);

// The first two stages over a block of `length` entries (length % 8 == 0):
// span 1 with twiddle (-1, -0), then span 2 with twiddles (-0, 1), (-1, -0).
void first_stages_avx2(double* re, double* im, std::size_t length);

// --- complex elements of double parts -----------------------------------------

// The same with both parts of an element under its twiddle, re and im viewed
// as arrays of parts.  span, count, h, j0 and j1 count elements; count, j0 and
// j1 are even, length a multiple of 4.
void span_pairs_avx2(double* re, double* im, std::size_t span, std::size_t count,
                     const split_twiddles& tw, bool turned = false);
// span_pairs_avx2 on eight lanes (eight_lanes()), four elements a group;
// count % 4 == 0.
void span_pairs_avx512(double* re, double* im, std::size_t span, std::size_t count,
                       const split_twiddles& tw, bool turned = false);
void last_span_reversed_pairs_avx2(double* re, double* im, std::size_t h, std::size_t j0,
                                   std::size_t j1, const split_twiddles& quarter, bool natural);
void first_stages_pairs_avx2(double* re, double* im, std::size_t length);

// --- tables and tiles ----------------------------------------------------------

// Split tables: entries q + i = (-S[i], C[i]) of `to` from entries i of
// `from`, i = 0 .. count-1; and a stage's table as every second entry (the
// odd ones) of the stage above, count entries.
void quarter_turn_avx2(const split_twiddles& from, double* ch, double* cl, double* sh, double* sl,
                       std::size_t count);
void every_second_avx2(const split_twiddles& from, double* ch, double* cl, double* sh, double* sl,
                       std::size_t count);

// A 16 x 16 tile with its row and column indices bit-reversed and exchanged:
// to[reverse(c)][reverse(r)] = from[r][c] (4-bit reversal; rows `from_stride`
// and `to_stride` entries apart).
void reverse_tile_avx2(const double* from, std::size_t from_stride, double* to,
                       std::size_t to_stride);

}  // namespace detail
}  // namespace vesk4

#endif
