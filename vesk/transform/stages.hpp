// The plain stages of the transform: butterflies (butterfly.hpp) with entries
// of the extended table, one at a time, for every element type.  Stage s has
// span c = 2^s: the butterflies at offset j of each block of 2c entries use
// entry (j + 1) N / (2c).
#ifndef VESK4_TRANSFORM_STAGES_HPP
#define VESK4_TRANSFORM_STAGES_HPP

#include <cstddef>

#include "vesk/transform/butterfly.hpp"
#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

template <class T>
struct plain_stages {
    // Whether two_spans exists (extended_stages.hpp).
    static constexpr bool two_stage = false;
    // Butterflies j0 .. j1-1 of the block at re/im whose halves are `span` apart.
    static void span(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                     const plan_tables& tb)
    {
        const std::size_t step = tb.h / span;
        for (std::size_t j = j0; j < j1; ++j) {
            const twiddle e = tb.at((j + 1) * step);
            butterfly(re[j], im[j], re[j + span], im[j + span], e.c, e.s);
        }
    }

    // The same where the upper half holds only +0 (a zero-padded block).
    static void zero_upper(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                           const plan_tables& tb)
    {
        plain_stages::span(re, im, span, j0, j1, tb);
    }

    // All stages of one block of `length` entries that fits in cache, stage by
    // stage, each table entry loaded once per stage.
    static void leaf(T* re, T* im, std::size_t length, const plan_tables& tb)
    {
        for (std::size_t span = 1; span < length; span *= 2) one_stage(re, im, length, span, tb);
    }

    // The stage of span `span` over a block of `length` entries.
    static void one_stage(T* re, T* im, std::size_t length, std::size_t span,
                          const plan_tables& tb)
    {
        const std::size_t step = tb.h / span;
        for (std::size_t j = 0; j < span; ++j) {
            const twiddle e = tb.at((j + 1) * step);
            for (std::size_t idx = j; idx < length; idx += 2 * span)
                butterfly(re[idx], im[idx], re[idx + span], im[idx + span], e.c, e.s);
        }
    }

    // The plain stages take a zero-padded block apart instead (schedule.cpp).
    template <class HasData>
    static bool sparse_leaf(T*, T*, std::size_t, const plan_tables&, HasData)
    {
        return false;
    }

    // The last stage for offsets j0 .. j1-1 (j1 <= N/4) and their mirrors
    // h-1-j, results stored so that each half ends reversed (the reversal and
    // the half rotation of cooley): new a[k] = result at k ^ (h - 1).  In
    // natural order the whole array ends reversed: new a[k] = result at
    // N - 1 - k (the reversal alone).
    static void last_reversed(T* re, T* im, std::size_t j0, std::size_t j1, const plan_tables& tb,
                              bool natural)
    {
        const std::size_t h = tb.h, top = natural ? h : 0, bottom = natural ? 0 : h;
        for (std::size_t j = j0; j < j1; ++j) {
            const std::size_t m = h - 1 - j;
            T a_re = re[j], a_im = im[j], a_bre = re[j + h], a_bim = im[j + h];
            T b_re = re[m], b_im = im[m], b_bre = re[m + h], b_bim = im[m + h];
            const twiddle ej = tb.at(j + 1), em = tb.at(m + 1);
            butterfly(a_re, a_im, a_bre, a_bim, ej.c, ej.s);
            butterfly(b_re, b_im, b_bre, b_bim, em.c, em.s);
            re[m + top] = a_re;
            im[m + top] = a_im;
            re[m + bottom] = a_bre;
            im[m + bottom] = a_bim;
            re[j + top] = b_re;
            im[j + top] = b_im;
            re[j + bottom] = b_bre;
            im[j + bottom] = b_bim;
        }
    }
};

}  // namespace detail
}  // namespace vesk4

#endif
