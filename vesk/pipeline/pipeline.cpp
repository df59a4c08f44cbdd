// The analyzer's construction pipeline: level, length, mode, staging, one
// processing branch, finishing, and the final half-length rotation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "vesk/describe.hpp"
#include "vesk/pipeline/construction.hpp"
#include "vesk/pipeline/mode.hpp"
#include "vesk/pipeline/pass.hpp"
#include "vesk/support/large_array.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/transform/permutations.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/support/precision.hpp"
#include "vesk/support/stop_point.hpp"
#include "vesk/vesk.hpp"
#include "vesk/spectra/windows.hpp"

namespace vesk4 {

namespace {

// From this length on the plan is made beside the staging copy (threads).
constexpr std::size_t overlapped_plan_length = std::size_t(1) << 16;

// Samples into the work arrays: copy, zero padding to `size`, or folding of a
// longer block (entry k sums samples k, k + size, ... in that order).  Every
// entry is written: real arrays arrive unset, complex ones as zero elements.
template <class T>
void stage(T* re, T* im, std::size_t size, const T* x, const T* y, int n)
{
    const std::size_t count = static_cast<std::size_t>(n);
    if (count <= size) {
        std::copy(x, x + count, re);
        std::copy(y, y + count, im);
        if constexpr (std::is_arithmetic_v<T>) {
            std::fill(re + count, re + size, T(0));
            std::fill(im + count, im + size, T(0));
        }
        return;
    }
    if constexpr (std::is_arithmetic_v<T>) {
        std::fill(re, re + size, T(0));
        std::fill(im, im + size, T(0));
    }
    for (std::size_t j = 0; j < count; ++j) {
        re[j % size] += x[j];
        im[j % size] += y[j];
    }
}

// The windows check the cancellation flag once every this many samples.
constexpr int check_every = 1 << 16;

// Weighted samples w_j x_j, w_j y_j.  A block longer than the arrays is
// weighted over all n samples and then folded exactly as the unwindowed staging folds.
template <class T, class Weight>
void apply_window(T* re, T* im, std::size_t size, const T* x, const T* y, int n, Weight weight)
{
    const std::size_t count = static_cast<std::size_t>(n);
    if (count <= size) {
        for (int j = 0; j < n; ++j) {
            if (j % check_every == 0) detail::stop_point();
            const double w = weight(j);
            re[j] = x[j] * w;
            im[j] = y[j] * w;
        }
        return;
    }
    for (std::size_t k = 0; k < size; ++k) re[k] = im[k] = T(0);
    for (int j = 0; j < n; ++j) {
        if (j % check_every == 0) detail::stop_point();
        const double w = weight(j);
        re[static_cast<std::size_t>(j) % size] += x[j] * w;
        im[static_cast<std::size_t>(j) % size] += y[j] * w;
    }
}

// New a[i] = old a[(i + h) mod size] with h = size / 2, in place: for an even
// size an exchange of the two halves.
template <class T>
void rotate_half(T* a, std::size_t size)
{
    const std::size_t h = size / 2;
    if (size % 2 == 0)
        std::swap_ranges(a, a + h, a + h);
    else
        std::rotate(a, a + h, a + size);
}

}  // namespace

template <class T>
vesk<T>::vesk() noexcept
    : re(nullptr), im(nullptr), out_re(nullptr), out_im(nullptr), nfft(0), pad_factor(0.0),
      rms(0.0), raw(false), work_size(0), out_size(0)
{
}

// The block energy E: (E + |x_j|^2) + |y_j|^2 in double over the samples in order.
template <class T>
void vesk<T>::settle_level(pass& state)
{
    if (!state.energy_pending) return;
    detail::pair_power energy;
    for (std::size_t j = 0; j < state.energy_n; ++j) energy.add(state.energy_x[j], state.energy_y[j]);
    settle_level(state, energy.sum);
}

template <class T>
void vesk<T>::settle_level(pass& state, double energy)
{
    const double n = static_cast<double>(state.energy_n);
    rms = std::sqrt((energy / n) / n);
    state.energy_pending = false;
}

// Each public form delegates to the empty object first, so that an exception
// thrown by the pipeline runs the destructor and releases what was created.
template <class T>
vesk<T>::vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2)
    : vesk()
{
    build(x, y, n, p, std::move(mode), {par1, par2, 0.0, 0.0});
}

template <class T>
vesk<T>::vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2,
              double par3)
    : vesk()
{
    build(x, y, n, p, std::move(mode), {par1, par2, par3, 0.0});
}

template <class T>
vesk<T>::vesk(const T* x, const T* y, int n, int p, std::string mode, double par1, double par2,
              double par3, double par4)
    : vesk()
{
    build(x, y, n, p, std::move(mode), {par1, par2, par3, par4});
}

namespace {

// The refusals of a description, as the constructor throws them; the count
// and the sample arrays are checked first, in that order.
template <class T>
void refuse_described(const description& d, int n, const T* x, const T* y)
{
    if (d.refused == refusal::negative_count) throw std::bad_array_new_length();
    // Sample arrays are read only when there are samples to read.
    if (n > 0 && !x)
        throw std::invalid_argument("vesk: x is null with n = " + std::to_string(n) + " samples");
    if (n > 0 && !y)
        throw std::invalid_argument("vesk: y is null with n = " + std::to_string(n) + " samples");
    switch (d.refused) {
    case refusal::none:
    case refusal::negative_count: return;
    case refusal::exponent_too_large:
    case refusal::derivative_length: throw std::invalid_argument(d.refusal_text);
    case refusal::sigma_too_large: std::fputs("VESK4: reduce sigma !", stdout); break;
    case refusal::segments: break;
    }
    throw std::runtime_error(d.refusal_text);
}

}  // namespace

// The pipeline follows the description of the construction: its lengths,
// its tag, its finishing widths and kernel, its segments.
template <class T>
void vesk<T>::build(const T* x, const T* y, int n, int p, std::string mode,
                    const double (&par)[4])
{
    const detail::construction plan = detail::plan_construction<T>(n, p, mode, par);
    const description& d = plan.about;
    refuse_described(d, n, x, y);
    detail::stop_point();  // a flag raised already stops the construction before it starts

    nfft = d.transform_length;
    raw = d.mode.raw;
    using detail::tag;
    const tag chosen = plan.chosen;
    pad_factor = d.finish_pad_factor;

    // Segmented modes keep the n samples; the requested length is their
    // segments' padding factor.
    const std::size_t size = d.work_length;
    re = detail::new_array_to_fill<T>(size);
    im = detail::new_array_to_fill<T>(size);
    work_size = size;
    // Tags that transform the staged block as it is take it straight into
    // the transform's bit-reversed input order (not a folded block).
    const bool unwindowed = d.mode.family == mode_family::plain ||
                            d.mode.family == mode_family::derivative;
    const std::size_t count = static_cast<std::size_t>(n);
    const bool staged_reversed = unwindowed && !d.folded;
    // The plan of these tags' transform, kept for the process (plan_cache.hpp).
    // Its table (one long recurrence) does not depend on the samples: long
    // transforms not yet kept make it beside the staging copy when there are
    // threads for both.
    detail::plan_handle<T> transform;
    auto make_plan = [&] { transform = detail::shared_plan<T>(size); };
    if (staged_reversed)
        detail::side_by_side(
            size >= overlapped_plan_length, [&] { detail::bit_reverse_copy(re, im, x, y, count, size); },
            make_plan);
    else
        stage(re, im, size, x, y, n);

    // The finishing call: the block energy (sqrt(E) / n in rms until the level
    // step below) is summed when finish first needs it, or at the latest after
    // the branch.
    pass state;
    state.tag = plan.finish_tag;
    state.pad_factor = d.finish_pad_factor;
    state.energy_pending = true;
    state.energy_x = x;
    state.energy_y = y;
    state.energy_n = count;
    state.described = true;
    state.kernel = d.smooths ? &plan.smoothing_kernel : nullptr;

    // Spectra finished as "F0" are copied out of the work arrays once: the
    // transform leaves them in natural order (the order they end in) and the
    // copy reads them rotated, so no separate rotation pass is needed.
    if (unwindowed) {
        if (!staged_reversed) detail::bit_reverse(re, im, size, size);
        if (!transform) make_plan();
        state.natural = chosen == tag::f0;
        transform->run_permuted(re, im, staged_reversed ? count : size, state.natural);
        // A table the cache does not keep goes before the output arrays come:
        // a heap that holds both at once is trimmed after every construction
        // and faulted in again at the next.
        transform.reset();
        finish_pass(state, d.finish_inner, d.finish_outer);
    } else if (d.mode.family == mode_family::windowed || d.mode.family == mode_family::gaussian) {
        if (chosen == tag::f8)
            apply_window(re, im, size, x, y, n, [n](int j) { return detail::w8_weight(j, n); });
        else if (chosen == tag::f16)
            apply_window(re, im, size, x, y, n, [n](int j) { return detail::w16_weight(j, n); });
        else
            apply_window(re, im, size, x, y, n,
                         [n, &d](int j) { return detail::gauss_weight(j, n, d.gauss_width); });
        const std::size_t filled = std::min(count, size);
        detail::bit_reverse(re, im, size, filled);
        state.natural = true;
        cooley_permuted(filled, true);
        finish_pass(state, d.finish_inner, d.finish_outer);
    } else if (d.mode.family == mode_family::segmented) {
        const taper by_tag = chosen == tag::fc   ? taper::none
                             : chosen == tag::fx ? taper::gauss
                             : chosen == tag::fe ? taper::exponential
                                               : taper::welch;
        segmented(d.sigma, by_tag, n, plan.segments);
        finish_pass(state, d.finish_inner, d.finish_outer);
    }
    pad_factor = d.pad_factor;

    settle_level(state);
    rms = rms * std::sqrt(static_cast<double>(n));

    // Back to natural order.  A segment transform longer than the block leaves
    // the staged samples as they are: there are not nfft of them to rotate.
    const std::size_t length = static_cast<std::size_t>(nfft);
    if (!state.natural && length <= work_size) {
        rotate_half(re, length);
        rotate_half(im, length);
    }
}

// The one instantiation of the whole class: the members defined here and in
// the public header.  The sources that define the others instantiate those
// members alone (support/instances.hpp).
template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;

}  // namespace vesk4
