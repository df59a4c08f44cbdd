// Butterflies of double elements on four lanes at once, with the same results
// as the extended-precision form
//   o = (double)(cw*b.re - sw*b.im),  p = (double)(sw*b.re + cw*b.im)
// (each product and the sum rounded to 64 bits, then once to double).
//
// Each lane forms the exact value of the twiddle product to about 2^-100 with
// error-free double arithmetic (fused multiply-add) and proves that every
// value within the extended roundings' reach rounds to the same double; then
// that double is the extended result.  A lane that cannot be proved (a result
// near a rounding boundary, heavy cancellation, zero, tiny, huge or not finite)
// is recomputed in extended precision, so every lane is exact.
//
// A twiddle w (long double) is given in split form w = hi + lo, both doubles
// (lo carries the sign of hi when zero, so that hi + lo in extended precision
// is w itself, signed zeros included).
#ifndef VESK4_BUTTERFLY_AVX2_HPP
#define VESK4_BUTTERFLY_AVX2_HPP

#include <cstddef>

namespace vesk4 {
namespace detail {

// Twiddles of consecutive butterflies, cos = ch + cl, sin = sh + sl.
struct split_twiddles {
    const double* ch;
    const double* cl;
    const double* sh;
    const double* sl;
};

// Whether the processor runs the four-lane butterflies (AVX2 and FMA).
bool avx2_butterflies();

// Butterflies j = 0 .. count-1: the pair (re[j], im[j]), (re[j+span],
// im[j+span]) with twiddle j of tw.  count % 4 == 0.
// Turned: the butterflies use entries N/4 + w = (-S[w], C[w]) for the
// entries w that tw holds.
void span_avx2(double* re, double* im, std::size_t span, std::size_t count,
               const split_twiddles& tw, bool turned = false);

// The last stage (span h = N/2) for the offsets j0 .. j1-1 and their mirrors
// h-1-j (j1 <= h/2, j0 and j1 multiples of 4), its results stored so that
// each half ends reversed: new a[k] = stage result at k ^ (h - 1).
// The last stage for offsets j0 .. j1-1 below N/4 and their mirrors, each
// half of the result reversed (natural: the whole result reversed);
// `quarter` holds entries 1 .. N/4.
void last_span_reversed_avx2(double* re, double* im, std::size_t h, std::size_t j0,
                             std::size_t j1, const split_twiddles& quarter, bool natural);

// The first two stages over a block of `length` entries (length % 8 == 0):
// span 1 with twiddle (-1, -0), then span 2 with twiddles (-0, 1), (-1, -0).
void first_stages_avx2(double* re, double* im, std::size_t length);

// Split tables: entries q + i = (-S[i], C[i]) of `to` from entries i of
// `from`, i = 0 .. count-1; and a stage's table as every second entry (the
// odd ones) of the stage above, count entries.
void quarter_turn_avx2(const split_twiddles& from, double* ch, double* cl, double* sh, double* sl,
                       std::size_t count);
void every_second_avx2(const split_twiddles& from, double* ch, double* cl, double* sh, double* sl,
                       std::size_t count);

// The same for complex elements (two parts of double each, both parts of an
// element with its twiddle), re and im viewed as arrays of parts.  span,
// count, h, j0 and j1 count elements; count, j0 and j1 are even, length a
// multiple of 4.
void span_pairs_avx2(double* re, double* im, std::size_t span, std::size_t count,
                     const split_twiddles& tw, bool turned = false);
void last_span_reversed_pairs_avx2(double* re, double* im, std::size_t h, std::size_t j0,
                                   std::size_t j1, const split_twiddles& quarter, bool natural);
void first_stages_pairs_avx2(double* re, double* im, std::size_t length);

}  // namespace detail
}  // namespace vesk4

#endif
