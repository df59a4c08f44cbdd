// The stages of elements of long double parts (forms.hpp): the plain stages,
// with blocks that fit in cache, the joins of larger ones and the last two
// stages taken two stages per pass in the x87 registers (x87_two_stage.cpp)
// when the plan allows it.  Same bits as
// plain_stages: every butterfly keeps its operands, table entry and order.
#ifndef VESK4_TRANSFORM_EXTENDED_STAGES_HPP
#define VESK4_TRANSFORM_EXTENDED_STAGES_HPP

#include <cstddef>

#include "duon/duon.hpp"
#include "vesk/transform/stages.hpp"
#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

// Stages of spans `span` and 2 span over a block of `length` entries of
// `width` long double parts each (1, or 2 for duon<long double>), for the
// offsets j0 .. j1-1 (at most span) of each group of 4 span entries.
void two_stages_x87(long double* re, long double* im, std::size_t width, std::size_t length,
                    std::size_t span, const plan_tables& tb, std::size_t j0, std::size_t j1);

// The last two stages (spans N/4 and N/2) for offsets j0 .. j1-1 (j1 <= N/8)
// and their mirrors N/4 - 1 - j, results stored as plain_stages::last_reversed
// stores them (centred or natural order).
void last_stages_x87(long double* re, long double* im, std::size_t width, std::size_t j0,
                     std::size_t j1, const plan_tables& tb, bool natural);

template <class T>
struct extended_stages : plain_stages<T> {
    static constexpr std::size_t width = sizeof(T) / sizeof(long double);
    static constexpr bool two_stage = true;

    // The stages of spans `span` and 2 span over a whole block of 4 span
    // entries (two-stage plans only).
    static void two_spans(T* re, T* im, std::size_t span, const plan_tables& tb)
    {
        two_spans(re, im, span, 0, span, tb);
    }

    // The same for the offsets j0 .. j1-1 only.
    static void two_spans(T* re, T* im, std::size_t span, std::size_t j0, std::size_t j1,
                          const plan_tables& tb)
    {
        two_stages_x87(reinterpret_cast<long double*>(re), reinterpret_cast<long double*>(im),
                       width, 4 * span, span, tb, j0, j1);
    }

    // The last two stages over the whole array, stored reversed (two-stage plans
    // only).
    static void last_two_reversed(T* re, T* im, std::size_t j0, std::size_t j1,
                                  const plan_tables& tb, bool natural)
    {
        last_stages_x87(reinterpret_cast<long double*>(re), reinterpret_cast<long double*>(im),
                        width, j0, j1, tb, natural);
    }

    static void leaf(T* re, T* im, std::size_t length, const plan_tables& tb)
    {
        if (!tb.two_stage) {
            plain_stages<T>::leaf(re, im, length, tb);
            return;
        }
        long double* const r = reinterpret_cast<long double*>(re);
        long double* const i = reinterpret_cast<long double*>(im);
        std::size_t span = 1;
        for (; 4 * span <= length; span *= 4) two_stages_x87(r, i, width, length, span, tb, 0, span);
        if (span < length) plain_stages<T>::one_stage(re, im, length, span, tb);
    }
};

}  // namespace detail
}  // namespace vesk4

#endif
