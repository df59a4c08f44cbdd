// Finishing of a spectrum: fill the output arrays for the pass, then either
// scale them to the block's power ("raw") or smooth the bin magnitudes with a
// rational kernel, keeping each bin's phase, and scale to the same level.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "vesk/support/large_array.hpp"
#include "vesk/pipeline/mode.hpp"
#include "vesk/pipeline/pass.hpp"
#include "vesk/support/precision.hpp"
#include "vesk/finish/raw_scaling.hpp"
#include "vesk/finish/smoothing.hpp"
#include "vesk/support/instances.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

namespace {

// Bin i of the centred output comes from re[(i + shift) mod N]: shift N/2
// while the construction holds re/im in natural order, else 0.
std::size_t half_rotation(bool natural, int nfft)
{
    return natural && nfft > 0 ? static_cast<std::size_t>(nfft) / 2 : 0;
}

}  // namespace

template <class T>
void vesk<T>::ensure_output(int length, fresh contents)
{
    if (length < 0)
        throw std::invalid_argument("output length " + std::to_string(length) +
                                    " is negative");
    const std::size_t size = static_cast<std::size_t>(length);
    if (!out_re && !out_im) {
        // Both or neither: when the second allocation fails the first is
        // released, so the object keeps no output and can be used again.
        auto create = [&] {
            return contents == fresh::zero ? new T[size]() : detail::new_array_to_fill<T>(size);
        };
        std::unique_ptr<T[]> new_re(create());
        out_im = create();
        out_re = new_re.release();
        out_size = size;
        return;
    }
    if (!out_re || !out_im)
        throw std::invalid_argument("only one of out_re and out_im exists; both or neither");
    if (out_size < size)
        throw std::invalid_argument("out_re and out_im hold " + std::to_string(out_size) +
                                    " entries, fewer than the " + std::to_string(length) +
                                    " required");
}

// The finishing of a pass, top-down: fill, then raw scaling or smoothing.
template <class T>
void vesk<T>::finish(double inner_width, double outer_width, std::string tag)
{
    pass state;
    state.tag = detail::finish_tag(tag);
    state.pad_factor = pad_factor;
    if (state.tag == detail::tag::none) return;  // any other text changes nothing
    finish_pass(state, inner_width, outer_width);
}

template <class T>
void vesk<T>::finish_pass(pass& state, double inner_width, double outer_width)
{
    const int edge = fill_output(state);
    if (raw)
        scale_raw(state);
    else
        smooth_output(state, inner_width, outer_width, edge);
}

// Step one: "F0" copies the work arrays (with "raw" the copy runs in the
// power pass of scale_raw), the derivative tags run f1, f2 or f4, the
// segmented tags find the output in place.  Returns the edge width.
template <class T>
int vesk<T>::fill_output(const pass& state)
{
    using detail::tag;
    switch (state.tag) {
    case tag::f0: {
        if (!re || !im || nfft < 0 || work_size < static_cast<std::size_t>(nfft))
            throw std::invalid_argument("finish: re and im hold " + std::to_string(work_size) +
                                        " entries, fewer than nfft = " + std::to_string(nfft));
        ensure_output(nfft, fresh::written);  // every entry is copied
        if (raw) return 0;
        // two runs: bins 0 .. N - shift - 1 from re[shift ..], the rest from re[0 ..]
        const std::size_t size = static_cast<std::size_t>(nfft);
        const std::size_t shift = half_rotation(state.natural, nfft);
        std::copy(re + shift, re + size, out_re);
        std::copy(re, re + shift, out_re + (size - shift));
        std::copy(im + shift, im + size, out_im);
        std::copy(im, im + shift, out_im + (size - shift));
        return 0;
    }
    case tag::f1: f1(); return 4;
    case tag::f2: f2(); return 4;
    case tag::f4: f4(); return 5;
    default:
        if (!out_re || !out_im || nfft < 0 || out_size < static_cast<std::size_t>(nfft))
            throw std::invalid_argument(std::string("finish: tag ") + detail::tag_name(state.tag) +
                                        " needs out_re and out_im of nfft = " +
                                        std::to_string(nfft) + " entries");
        return 0;
    }
}

// Raw power over the bins in order, |out_re[i]|^2 and then |out_im[i]|^2, and
// every element scaled to the power nfft rms^2.  "F0" reads bin i from
// re[(i + shift) mod N] and fills the output in the scaling pass.
template <class T>
void vesk<T>::scale_raw(pass& state)
{
    const bool copy = state.tag == detail::tag::f0;
    const std::size_t bins = static_cast<std::size_t>(nfft);
    const std::size_t shift = half_rotation(state.natural, nfft);
    // The bins from `begin` up to the next cut, where the copy's source wraps.
    auto from_re = [&](std::size_t begin) -> const T* {
        if (!copy) return out_re + begin;
        return begin < bins - shift ? re + shift + begin : re + (begin - (bins - shift));
    };
    auto from_im = [&](std::size_t begin) -> const T* {
        if (!copy) return out_im + begin;
        return begin < bins - shift ? im + shift + begin : im + (begin - (bins - shift));
    };
    // A block energy still pending from construction is summed in the same
    // loop: two independent chains of additions that overlap.  The index
    // range is cut where the copy's source wraps around and where the bins or
    // the samples end, so that each run has no branches.
    const std::size_t samples = state.energy_pending ? state.energy_n : 0;
    std::size_t cuts[] = {bins - shift, bins, samples};
    std::sort(std::begin(cuts), std::end(cuts));
    detail::pair_power power, energy;
    const bool squares_apart = detail::squares_apart<T>(bins, samples);
    std::unique_ptr<double[]> bin_squares, sample_squares;
    if (squares_apart) {
        bin_squares.reset(new double[2 * bins]);
        sample_squares.reset(new double[2 * samples + 1]);
        for (std::size_t begin : {std::size_t(0), bins - shift})
            if (begin < bins) {
                const std::size_t end = begin == 0 ? bins - shift : bins;
                detail::squares(from_re(begin), from_im(begin), end - begin,
                                bin_squares.get() + 2 * begin);
            }
        detail::squares(state.energy_x, state.energy_y, samples, sample_squares.get());
    }
    const std::true_type yes;
    const std::false_type no;
    std::size_t begin = 0;
    for (const std::size_t end : cuts) {
        if (end <= begin) continue;
        const bool with_power = begin < bins, with_energy = begin < samples;
        const std::size_t count = end - begin;
        auto run = [&](auto with_p, auto with_e) {
            constexpr bool p = decltype(with_p)::value, e = decltype(with_e)::value;
            if (squares_apart)
                detail::sum_squares_run<p, e>(bin_squares.get() + 2 * begin,
                                              sample_squares.get() + 2 * begin, count,
                                              power.sum, energy.sum);
            else
                detail::sum_run<T, p, e>(p ? from_re(begin) : nullptr,
                                         p ? from_im(begin) : nullptr,
                                         e ? state.energy_x + begin : nullptr,
                                         e ? state.energy_y + begin : nullptr, count, power,
                                         energy);
        };
        if (with_power && with_energy)
            run(yes, yes);
        else if (with_power)
            run(yes, no);
        else
            run(no, yes);
        begin = end;
    }
    if (state.energy_pending) settle_level(state, energy.sum);
    const double raw_power = power.sum;
    // An all-zero output keeps its values rather than dividing by zero.
    const double factor =
        raw_power == 0.0 ? 1.0
                         : std::sqrt(((static_cast<double>(nfft) * rms) * rms) / raw_power);
    detail::parallel_chunks(bins, detail::raw_run, [&](std::size_t i0, std::size_t i1) {
        const std::size_t cut = std::min(std::max(i0, bins - shift), i1);
        detail::scaled_copy(out_re + i0, from_re(i0), cut - i0, factor);
        detail::scaled_copy(out_im + i0, from_im(i0), cut - i0, factor);
        if (cut < i1) {
            detail::scaled_copy(out_re + cut, from_re(cut), i1 - cut, factor);
            detail::scaled_copy(out_im + cut, from_im(cut), i1 - cut, factor);
        }
    });
}

// Smoothing, when the widths define a kernel; the output stays as it is
// otherwise.
template <class T>
void vesk<T>::smooth_output(pass& state, double inner_width, double outer_width, int edge)
{
    detail::kernel k;
    if (state.described) {
        if (!state.kernel) return;
        k = *state.kernel;
    } else if (!detail::make_kernel(state.pad_factor, inner_width, outer_width, nfft, k)) {
        return;
    }
    detail::smoothing<T> smoothed(out_re, out_im, nfft, k);
    smoothed.repair(edge);
    settle_level(state);
    smoothed.renormalise(out_re, out_im, edge, rms);
    detail::blank_edges(out_re, out_im, nfft, edge);
}

#define VESK4_FINISH_MEMBERS(T)                                                        \
    template void vesk<T>::ensure_output(int, vesk<T>::fresh);                         \
    template void vesk<T>::finish(double, double, std::string);                        \
    template void vesk<T>::finish_pass(vesk<T>::pass&, double, double);                \
    template int vesk<T>::fill_output(const vesk<T>::pass&);                           \
    template void vesk<T>::scale_raw(vesk<T>::pass&);                                  \
    template void vesk<T>::smooth_output(vesk<T>::pass&, double, double, int);
VESK4_FOR_EACH_ELEMENT(VESK4_FINISH_MEMBERS)

}  // namespace vesk4
