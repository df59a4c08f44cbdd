// The stages of double elements and of complex elements of double parts
// (forms.hpp): the four-lane forms (lanes.hpp) fed from the plan's split
// tables, and the plain stages where the lanes take nothing (plans without
// four lanes, spans below 4, short transforms).  Same bits as plain_stages.
#ifndef VESK4_TRANSFORM_LANE_STAGES_HPP
#define VESK4_TRANSFORM_LANE_STAGES_HPP

#include <algorithm>
#include <cstddef>

#include "duon/duon.hpp"
#include "vesk/support/fast_forms.hpp"
#include "vesk/transform/lanes.hpp"
#include "vesk/transform/stages.hpp"
#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

template <class T>
struct lane_stages;

// The four-lane forms of one element type, on its arrays viewed as parts.
struct double_lanes {
    static constexpr std::size_t width = 1;  // doubles per element
    static double* parts(double* a) { return a; }
    // Eight lanes where the processor has them and the count allows.
    static void span(double* re, double* im, std::size_t span, std::size_t count,
                     const split_twiddles& tw, bool turned)
    {
        if (count % 8 == 0 && eight_lanes())
            span_avx512(re, im, span, count, tw, turned);
        else
            span_avx2(re, im, span, count, tw, turned);
    }
    static constexpr auto first_stages = first_stages_avx2;
    // The stage of span 4 over a whole leaf on eight lanes, where they run
    // and it is not the last stage; false (nothing done) otherwise.
    static bool span_four(double* re, double* im, std::size_t span, std::size_t length,
                          const plan_tables& tb)
    {
        if (span != 4 || tb.h == 4 || length % 16 != 0 || !eight_lanes()) return false;
        span_four_avx512(re, im, length, tb.by_stage[2]);
        return true;
    }
    static void last_reversed(double* re, double* im, std::size_t h, std::size_t j0,
                              std::size_t j1, const split_twiddles& quarter, bool natural)
    {
        if (j0 % 8 == 0 && j1 % 8 == 0 && eight_lanes())
            last_span_reversed_avx512(re, im, h, j0, j1, quarter, natural);
        else
            last_span_reversed_avx2(re, im, h, j0, j1, quarter, natural);
    }
};

struct pair_lanes {
    static constexpr std::size_t width = 2;
    static double* parts(duon4::duon<double>* a) { return reinterpret_cast<double*>(a); }
    // Eight lanes where the processor has them and the count allows.
    static void span(double* re, double* im, std::size_t span, std::size_t count,
                     const split_twiddles& tw, bool turned)
    {
        if (count % 4 == 0 && eight_lanes())
            span_pairs_avx512(re, im, span, count, tw, turned);
        else
            span_pairs_avx2(re, im, span, count, tw, turned);
    }
    static constexpr auto first_stages = first_stages_pairs_avx2;
    static bool span_four(double*, double*, std::size_t, std::size_t, const plan_tables&)
    {
        return false;
    }
    static constexpr auto last_reversed = last_span_reversed_pairs_avx2;
};

// plain_stages<T> with four lanes where the plan has them; j0, j1 and spans
// from 4 on are multiples of 4.
template <class T, class Lanes>
struct lane_form {
    static constexpr bool two_stage = false;

    static void span(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                     const plan_tables& tb)
    {
        if (tb.lanes && span >= 4)
            span_parts(Lanes::parts(re), Lanes::parts(im), span, j0, j1, tb);
        else
            plain_stages<T>::span(re, im, span, j0, j1, tb);
    }

    static void zero_upper(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                           const plan_tables& tb)
    {
        if (tb.lanes)
            zero_upper_parts(Lanes::parts(re), Lanes::parts(im), span, j0, j1, tb);
        else
            plain_stages<T>::span(re, im, span, j0, j1, tb);
    }

    static void leaf(T* re, T* im, std::size_t length, const plan_tables& tb)
    {
        if (!tb.lanes || length < 8) {
            plain_stages<T>::leaf(re, im, length, tb);
            return;
        }
        double* const r = Lanes::parts(re);
        double* const i = Lanes::parts(im);
        Lanes::first_stages(r, i, length);
        for (std::size_t span = 4; span < length; span *= 2) {
            if (Lanes::span_four(r, i, span, length, tb)) continue;
            if (span == tb.h) {  // the whole transform is one block
                span_parts(r, i, span, 0, span, tb);
                continue;
            }
            const split_twiddles& tw = tb.by_stage[static_cast<std::size_t>(log2_exact(span))];
            for (std::size_t b = 0; b < length; b += 2 * span)
                Lanes::span(r + b * Lanes::width, i + b * Lanes::width, span, span, tw, false);
        }
    }

    // leaf() for a zero-padded block, where has_data(u, c) tells whether the
    // c entries from u can hold data: spans 1 and 2 over the whole block (the
    // four-lane first stages, exact on +0 as on any value), then per stage
    // the sub-blocks with data in both halves on four lanes, those
    // with data below only as signed-zero products, those without data not
    // at all (+0 stays +0).  False, and nothing done, where the lanes take
    // nothing: the caller then takes the block apart.
    template <class HasData>
    static bool sparse_leaf(T* re, T* im, std::size_t length, const plan_tables& tb,
                            HasData has_data)
    {
        if (!tb.lanes || length < 8) return false;
        constexpr std::size_t w = Lanes::width;
        double* const r = Lanes::parts(re);
        double* const i = Lanes::parts(im);
        Lanes::first_stages(r, i, length);
        for (std::size_t span = 4; span < length; span *= 2) {
            const split_twiddles& tw = span == tb.h ? tb.quarter_table
                                                    : tb.by_stage[static_cast<std::size_t>(log2_exact(span))];
            for (std::size_t u = 0; u < length; u += 2 * span) {
                if (!has_data(u, 2 * span)) continue;
                if (!has_data(u + span, span))
                    zero_upper_parts(r + u * w, i + u * w, span, 0, span, tb);
                else if (span == tb.h)
                    span_parts(r, i, span, 0, span, tb);
                else
                    Lanes::span(r + u * w, i + u * w, span, span, tw, false);
            }
        }
        return true;
    }

    static void last_reversed(T* re, T* im, std::size_t j0, std::size_t j1, const plan_tables& tb,
                              bool natural)
    {
        if (tb.lanes && tb.n >= 64)
            Lanes::last_reversed(Lanes::parts(re), Lanes::parts(im), tb.h, j0, j1,
                                 tb.quarter_table, natural);
        else
            plain_stages<T>::last_reversed(re, im, j0, j1, tb, natural);
    }

private:
    // Four-lane butterflies j0 .. j1-1 of a span: the last stage reads the
    // quarter table, as it is below N/4 and turned above.
    static void span_parts(double* re, double* im, std::size_t span, std::size_t j0,
                           std::size_t j1, const plan_tables& tb)
    {
        auto run = [&](std::size_t a, std::size_t b, const split_twiddles& tw, std::size_t entry,
                       bool turned) {
            if (a >= b) return;
            const split_twiddles from{tw.ch + entry, tw.cl + entry, tw.sh + entry, tw.sl + entry};
            Lanes::span(re + a * Lanes::width, im + a * Lanes::width, span, b - a, from, turned);
        };
        if (span == tb.h) {
            const std::size_t q = tb.q;
            run(j0, std::min(j1, q), tb.quarter_table, j0, false);
            run(std::max(j0, q), j1, tb.quarter_table, std::max(j0, q) - q, true);
            return;
        }
        run(j0, j1, tb.by_stage[static_cast<std::size_t>(log2_exact(span))], j0, false);
    }

    // Butterflies whose second input b is +0: the products are signed zeros,
    // exact in any precision, so they are formed in double from the split
    // tables' high parts (the last stage's upper half turned), or for spans 1
    // and 2 from the exact entries N/4 = (-0, 1) and N/2 = (-1, -0).
    static void zero_upper_parts(double* re, double* im, std::size_t span, std::size_t j0,
                                 std::size_t j1, const plan_tables& tb)
    {
        const std::size_t width = Lanes::width;
        const bool last = span == tb.h;
        const split_twiddles* tw =
            last ? &tb.quarter_table
                 : span >= 4 ? &tb.by_stage[static_cast<std::size_t>(log2_exact(span))] : nullptr;
        for (std::size_t j = j0; j < j1; ++j) {
            double c = -1.0, s = -0.0;
            if (last && j >= tb.q) {
                c = -tw->sh[j - tb.q];
                s = tw->ch[j - tb.q];
            } else if (tw) {
                c = tw->ch[j];
                s = tw->sh[j];
            } else if (span == 2 && j == 0) {
                c = -0.0;
                s = 1.0;
            }
            const double zero = 0.0;
            const double o = c * zero - s * zero;  // the signs of c and s decide
            const double p = s * zero + c * zero;
            for (std::size_t k = j * width; k < (j + 1) * width; ++k) {
                double& are = re[k];
                double& aim = im[k];
                re[k + span * width] = are - o;
                are = are + o;
                im[k + span * width] = aim - p;
                aim = aim + p;
            }
        }
    }
};

template <>
struct lane_stages<double> : lane_form<double, double_lanes> {};

template <>
struct lane_stages<duon4::duon<double>> : lane_form<duon4::duon<double>, pair_lanes> {};

}  // namespace detail
}  // namespace vesk4

#endif
