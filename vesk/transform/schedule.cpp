// The order in which the stages run (schedule.hpp).
//
// The butterflies of one stage are independent, and each reads only the two
// entries it writes, so the stages are taken depth first in blocks that stay
// in cache: a block's lower stages all run before the stage that joins it to
// its neighbour.  Every butterfly keeps its operands and its table entry, so
// the result is the same as stage by stage over the whole array.  The reversal
// and the half rotation together reverse each half in place; the last stage
// stores its results there directly.  Long transforms share the stages among
// worker threads by blocks and runs of butterflies, which changes no operand.
#include "vesk/transform/schedule.hpp"

#include "duon/duon.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/forms.hpp"
#include "vesk/transform/permutations.hpp"

namespace vesk4 {
namespace detail {

namespace {

// Entries per block that the stages take whole: both arrays in 32 KB, and for
// forms that take two stages per pass a power of 4 (an even stage count).
template <class T>
constexpr std::size_t leaf_length()
{
    std::size_t length = 16384 / sizeof(T) < 8 ? 8 : 16384 / sizeof(T);
    if (stages_of<T>::two_stage)
        while ((length & 0x5555555555555555ull) == 0) length /= 2;
    return length;
}

// The stages, depth first.  Blocks that hold only +0 stay +0 and are skipped:
// after the permutation, block b of length 2^s holds the inputs whose low
// bits - s bits, reversed, are b, so it holds data when reverse(b) < filled.
template <class T>
struct stage_runner {
    using stages = stages_of<T>;

    T* re;
    T* im;
    const plan_tables& tb;
    std::size_t filled;
    bool natural;  // results in natural order rather than centred

    bool has_data(std::size_t offset, std::size_t length) const
    {
        if (filled >= tb.n) return true;
        const int top = tb.bits - log2_exact(length);
        return reverse_bits(offset / length, top) < filled;
    }

    // Whether every entry of the block can hold data: its last entry holds
    // input reverse(offset / length) + N - N / length.
    bool dense(std::size_t offset, std::size_t length) const
    {
        if (filled >= tb.n) return true;
        const int top = tb.bits - log2_exact(length);
        const std::size_t first = reverse_bits(offset / length, top);
        return first + tb.n - (std::size_t(1) << top) < filled;
    }

    void block(std::size_t offset, std::size_t length) const
    {
        if (!has_data(offset, length)) return;
        if (length <= leaf_length<T>()) {
            if (dense(offset, length)) {
                stages::leaf(re + offset, im + offset, length, tb);
                return;
            }
            auto holds_data = [&](std::size_t u, std::size_t c) { return has_data(offset + u, c); };
            if (stages::sparse_leaf(re + offset, im + offset, length, tb, holds_data)) return;
        }
        if (length == 1) return;
        stop_point();  // between the blocks that do not fit in cache
        if constexpr (stages::two_stage) {
            // Four blocks, then the two stages that join them in one pass.
            if (tb.two_stage && length >= 4 * leaf_length<T>() && dense(offset, length)) {
                const std::size_t quarter = length / 4;
                for (std::size_t k = 0; k < 4; ++k) block(offset + k * quarter, quarter);
                stages::two_spans(re + offset, im + offset, quarter, tb);
                return;
            }
        }
        const std::size_t half = length / 2;
        block(offset, half);
        block(offset + half, half);
        if (has_data(offset + half, half))
            stages::span(re + offset, im + offset, half, 0, half, tb);
        else
            stages::zero_upper(re + offset, im + offset, half, 0, half, tb);
    }

    // The same with threads: sixteen blocks side by side, then the stages that
    // join them, each cut into runs of butterflies.
    // The last stage takes the reversal of each half along, except for
    // lengths too short for it.
    bool fused_last() const
    {
        if (tb.lanes) return tb.n >= 64;
        return tb.n >= 4;
    }

    // Whether the last two stages run in one pass (two stages per pass).
    bool last_two_in_one_pass() const { return tb.two_stage && tb.n >= 16 && dense(0, tb.n); }

    void last_stage(std::size_t j0, std::size_t j1) const
    {
        stages::last_reversed(re, im, j0, j1, tb, natural);
    }

    void all() const
    {
        const std::size_t n = tb.n, h = tb.h;
        const bool threads = thread_count() > 1 && n >= parallel_length;
        if (!fused_last() || !has_data(h, h)) {
            // short lengths, or an empty upper half: the stages, then the reversal
            if (threads)
                stages_parallel(n);
            else
                block(0, n);
            if (natural)
                reverse_order(re, im, n);
            else
                reverse_each_half(re, im, n);
            return;
        }
        if (!threads) {
            if constexpr (stages::two_stage) {
                if (last_two_in_one_pass()) {
                    // four quarters, then the last two stages in one pass
                    for (std::size_t k = 0; k < 4; ++k) block(k * tb.q, tb.q);
                    stages::last_two_reversed(re, im, 0, tb.q / 2, tb, natural);
                    return;
                }
            }
            block(0, h);
            block(h, h);
            last_stage(0, h / 2);
            return;
        }
        if constexpr (stages::two_stage) {
            if (last_two_in_one_pass() && n / 16 >= leaf_length<T>()) {
                two_stage_parallel();
                return;
            }
        }
        stages_parallel(h);
        const std::size_t run = 1024;  // divides N/4
        parallel_chunks(h / 2 / run, 4, [&](std::size_t u0, std::size_t u1) {
            last_stage(u0 * run, u1 * run);
        });
    }

    // The stages of span below `top`, with threads: sixteen blocks side by
    // side, then the stages that join them, each cut into runs of butterflies.
    void stages_parallel(std::size_t top) const
    {
        const std::size_t n = tb.n;
        const std::size_t parts = 16, length = n / parts;
        parallel_chunks(parts, 1, [&](std::size_t b0, std::size_t b1) {
            for (std::size_t b = b0; b < b1; ++b) block(b * length, length);
        });
        for (std::size_t span = length; span < top; span *= 2) {
            stop_point();
            const std::size_t run = 1024;  // divides span
            parallel_chunks(n / 2 / run, 4, [&](std::size_t u0, std::size_t u1) {
                for (std::size_t u = u0; u < u1; ++u) {
                    const std::size_t first = u * run;
                    const std::size_t offset = first / span * 2 * span, j0 = first % span;
                    if (!has_data(offset, 2 * span)) continue;
                    if (has_data(offset + span, span))
                        stages::span(re + offset, im + offset, span, j0, j0 + run, tb);
                    else
                        stages::zero_upper(re + offset, im + offset, span, j0, j0 + run, tb);
                }
            });
        }
    }

    // The same two stages per pass: sixteen blocks side by side, the two
    // stages that join them by fours, then the last two stages.
    void two_stage_parallel() const
    {
        const std::size_t n = tb.n, span = n / 16, run = 1024;  // run divides span and N/8
        parallel_chunks(16, 1, [&](std::size_t b0, std::size_t b1) {
            for (std::size_t b = b0; b < b1; ++b) block(b * span, span);
        });
        // units of `run` offsets j of the four blocks of 4 span entries
        parallel_chunks(n / 4 / run, 1, [&](std::size_t u0, std::size_t u1) {
            for (std::size_t u = u0; u < u1; ++u) {
                const std::size_t first = u * run, offset = first / span * 4 * span;
                stages::two_spans(re + offset, im + offset, span, first % span,
                                  first % span + run, tb);
            }
        });
        parallel_chunks(n / 8 / run, 1, [&](std::size_t u0, std::size_t u1) {
            stages::last_two_reversed(re, im, u0 * run, u1 * run, tb, natural);
        });
    }

    // Below this length starting the workers costs more than they save.
    static constexpr std::size_t parallel_length = std::size_t(1) << 15;
};

}  // namespace

template <class T>
void run_stages(T* re, T* im, const plan_tables& tb, std::size_t filled, bool natural)
{
    stage_runner<T>{re, im, tb, filled, natural}.all();
}

template void run_stages(double*, double*, const plan_tables&, std::size_t, bool);
template void run_stages(long double*, long double*, const plan_tables&, std::size_t, bool);
template void run_stages(duon4::duon<double>*, duon4::duon<double>*, const plan_tables&,
                         std::size_t, bool);
template void run_stages(duon4::duon<long double>*, duon4::duon<long double>*,
                         const plan_tables&, std::size_t, bool);

}  // namespace detail
}  // namespace vesk4
