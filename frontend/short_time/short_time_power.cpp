// The frames' values in blocks on the library's threads (short_time_power.hpp).
#include "frontend/short_time/short_time_power.hpp"

#include <algorithm>
#include <complex>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/spectra/axis.hpp"
#include "frontend/short_time/frame_mean.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/spectra/plan.hpp"
#include "vesk/cancel.hpp"

namespace vesk4 {
namespace frontend {

// Computes per-frame spectra of a short-time analysis and reduces them to a mean or median, with
// estimates of the memory and time this takes. Both public paths check their inputs, build one
// periodogram_plan and run blocks of frames through frame_into, where the value kind picks the
// plan's method and the stop flag is polled. Blocks share the plan but own their work buffers and
// write to separate ranges, so the only shared mutable state is the atomic progress counter. A
// mean keeps block sums and combines them after the threads have finished; a median first stores
// every frame.
frame_average average_from_name(const std::string& name)
{
    if (name == "mean") return frame_average::mean;
    if (name == "median") return frame_average::median;
    throw std::invalid_argument("average \"" + name + "\" is not one of mean, median");
}

double median_bias(std::size_t frames)
{
    double sum = 0;
    // The guard keeps frames - 1 from wrapping at zero. One or two frames give no terms and a bias
    // of 1; five give two terms, 1 + (1/3 - 1/2) + (1/5 - 1/4) = 0.7833.
    for (std::size_t i = 1; i <= (frames > 0 ? (frames - 1) / 2 : 0); ++i) {
        const double even = 2.0 * static_cast<double>(i);
        sum += 1.0 / (even + 1.0) - 1.0 / even;
    }
    return 1.0 + sum;
}

std::size_t frame_width(frame_value v, const periodogram_settings& s)
{
    // Counts real numbers, not complex ones: with 129 bins a power frame takes 129 values, a cross
    // or spectrum frame 258 and a joint frame 516. Output offsets and buffer sizes here are
    // multiples of this width.
    return (v == frame_value::power ? 1 : v == frame_value::joint ? 4 : 2) * periodogram_bins(s);
}

void check_short_time(const frame_cut& cut, const periodogram_settings& s)
{
    check_periodogram(s);
    const std::size_t length = periodogram_length(s);
    // A transform longer than the frame is accepted; a shorter one would not hold all its samples.
    // The message depends on which setting fixed the length, nfft or the exponent, so that it
    // names the one to change.
    if (length >= cut.length) return;
    if (s.nfft)
        throw std::invalid_argument("nfft = " + std::to_string(length) + " is less than nperseg = " +
                                    std::to_string(cut.length));
    throw std::invalid_argument("transform exponent p = " + std::to_string(s.exponent) + " gives 2^p = " +
                                std::to_string(length) + " entries, fewer than nperseg = " +
                                std::to_string(cut.length) + ": p must be at least " +
                                std::to_string(default_exponent(static_cast<long long>(cut.length))));
}

namespace {

// The transform of one frame, as the estimate plans a construction of the
// next power of two (the mode's own when no weights are given).
analysis_plan frame_plan(element type, const frame_cut& cut, const periodogram_settings& s)
{
    // Explicit weights take the place of the mode, so the plan then uses F0 with no mode values,
    // and s.mode and s.values are not read.
    mode_choice mode = check_mode(s.weights.empty() ? s.mode : "F0");
    mode.raw = true;  // the periodogram's construction
    const int exponent = default_exponent(static_cast<long long>(periodogram_length(s)));
    return plan_analysis(mode, named_values(mode, s.weights.empty() ? s.values : std::vector<double>()),
                         static_cast<long long>(cut.length), exponent, type);
}

}  // namespace

double short_time_work_bytes(element type, const frame_cut& cut, const periodogram_settings& s,
                             bool average)
{
    const double element = static_cast<double>(element_bytes(type));
    const double n = static_cast<double>(cut.length), bins = static_cast<double>(periodogram_bins(s));
    const double length = static_cast<double>(periodogram_length(s));
    // Per thread at work: frame_work (six arrays of nfft, the transform's own
    // tables, the window), and the pages a worker's own malloc arena and stack
    // touch beyond them (the arena's top pad of 128 KiB, and as much again of
    // stack and arena headers).
    constexpr double thread_touched_bytes = 256.0 * 1024;
    const double at_work = estimate_cost(type, frame_plan(type, cut, s)).bytes + 8 * n + 6 * length * element +
                           2 * bins * element + thread_touched_bytes;
    // No more threads can be busy than there are blocks: 40 frames make 2 blocks, so at most two
    // sets of buffers are counted even on a machine with many cores.
    const double threads = static_cast<double>(
        std::min<std::size_t>(static_cast<std::size_t>(vesk4::thread_count()), frame_blocks(cut.frames)));
    // A mean stores one row per whole block and one per frame of a partial last block. The tail is
    // counted at a full block's size: 100 frames count as 4 + 32 = 36 rows, where a mean of powers
    // holds 3 + 4 = 7.
    const double sums = average ? static_cast<double>(frame_blocks(cut.frames) + frames_per_block) * bins * element
                                : 0.0;
    // The frame loop's place for each block's exception.
    const double faults = static_cast<double>(frame_blocks(cut.frames)) * sizeof(std::exception_ptr);
    return threads * at_work + sums + faults;
}

double short_time_seconds(element type, const frame_cut& cut, const periodogram_settings& s)
{
    // The frame loop runs its blocks side by side, a frame on one thread.
    const double frame = 2 * one_thread_seconds(type, frame_plan(type, cut, s));
    // Both lower bounds of 1 keep the divisor from being zero, also for a layout without frames,
    // which then takes 0 seconds.
    const double threads = static_cast<double>(std::max<std::size_t>(
        1, std::min<std::size_t>(static_cast<std::size_t>(std::max(1, vesk4::thread_count())), frame_blocks(cut.frames))));
    return static_cast<double>(cut.frames) * frame / threads;
}

namespace {

void count(std::atomic<std::size_t>* done, std::size_t frames)
{
    // Relaxed order is enough because the counter only reports progress; no reader may take it as
    // a sign that the frames' output is visible.
    if (done) done->fetch_add(frames, std::memory_order_relaxed);
}

// Frame i's value v into out.
template <class R>
void frame_into(const periodogram_plan<R>& plan, const sample_view<R>& a, const sample_view<R>* b,
                const frame_cut& cut, frame_value v, std::size_t i, frame_work<R>& w, R* out,
                const std::atomic<bool>* stop)
{
    // Polled before each frame, so a raised flag lets the current frame finish. The exception
    // leaves the block's body, and the frame loop then skips blocks not yet started.
    if (stop && stop->load(std::memory_order_relaxed)) throw vesk4::cancelled();
    // Frame starts are in samples and the pointers in array elements, hence the stride: frame 3
    // with a step of 128 and stride 2 begins at element 768 of both x and y.
    const std::size_t at = cut.start(i) * a.stride;
    const R* x = a.x + at;
    const R* y = a.y ? a.y + at : nullptr;
    switch (v) {
    case frame_value::power: plan.power(x, y, a.stride, w, out); return;
    case frame_value::spectrum: plan.spectrum(x, y, a.stride, w, out); return;
    case frame_value::cross:
    case frame_value::joint: {
        const std::size_t bt = cut.start(i) * b->stride;
        // The plan's two-signal methods take a single stride for both signals, so differing
        // strides cannot be expressed.
        if (b->stride != a.stride) throw std::invalid_argument("cross spectrum: the signals' strides differ");
        if (v == frame_value::cross)
            plan.cross(x, y, b->x + bt, b->y ? b->y + bt : nullptr, a.stride, w, out);
        else
            plan.joint(x, y, b->x + bt, b->y ? b->y + bt : nullptr, a.stride, w, out);
        return;
    }
    }
}

template <class R>
void check_inputs(const sample_view<R>* b, frame_value v)
{
    // Requires b exactly when the value needs it. frame_into dereferences b for cross and joint
    // without a test of its own, so this must run before any frame does.
    if ((v == frame_value::cross || v == frame_value::joint) != (b != nullptr))
        throw std::invalid_argument("a cross spectrum takes two signals, the other values one");
}

}  // namespace

template <class R>
void short_time_frames(const sample_view<R>& a, const sample_view<R>* b, const frame_cut& cut,
                       const periodogram_settings& s, frame_value v, R* out, std::atomic<std::size_t>* done,
                       const std::atomic<bool>* stop)
{
    check_inputs(b, v);
    check_short_time(cut, s);
    const periodogram_plan<R> plan(s, cut.length);
    const std::size_t width = frame_width(v, s);
    for_each_frame_block(cut.frames, [&](std::size_t, std::size_t first, std::size_t end) {
        // The buffers belong to the block because blocks run at the same time; within a block the
        // frames reuse them one after another.
        frame_work<R> w = plan.work();
        // Frame i owns out[i * width] up to the next multiple of width, so the threads need no
        // lock and the output order is the frame order.
        for (std::size_t i = first; i < end; ++i) frame_into(plan, a, b, cut, v, i, w, out + i * width, stop);
        // Progress moves a block at a time, and a block that throws adds nothing.
        count(done, end - first);
    });
}

namespace {

// The mean in frame_mean's order: whole blocks summed on the threads and
// added as blocks; a last, partial block's frames added one by one.
template <class T, class R>
void mean_of_frames(const periodogram_plan<R>& plan, const sample_view<R>& a, const sample_view<R>* b,
                    const frame_cut& cut, frame_value v, R* out, std::atomic<std::size_t>* done,
                    const std::atomic<bool>* stop)
{
    const std::size_t width = frame_width(v, plan.settings());
    // Counts elements of T. For a cross spectrum T is complex, so each element covers two of the
    // width's reals; for powers and joint values T is R and the two counts agree.
    const std::size_t values = v == frame_value::cross ? width / 2 : width;
    // With 70 frames, whole is 2 and tail is 6: blocks 0 and 1 are summed, and block 2 equals
    // whole and keeps its frames apart. With 64 frames the tail is empty and no block has index 2.
    const std::size_t whole = cut.frames / frames_per_block;
    const std::size_t tail = cut.frames - whole * frames_per_block;
    std::vector<R> sums(whole * width), last(tail * width);
    for_each_frame_block(cut.frames, [&](std::size_t block, std::size_t first, std::size_t end) {
        frame_work<R> w = plan.work();
        if (block == whole) {
            for (std::size_t i = first; i < end; ++i)
                frame_into(plan, a, b, cut, v, i, w, last.data() + (i - first) * width, stop);
        } else {
            R* sum = sums.data() + block * width;
            // The first frame is written straight into the block's row as the starting sum, so the
            // loop below begins at first + 1.
            frame_into(plan, a, b, cut, v, first, w, sum, stop);
            std::vector<R> frame(width);
            for (std::size_t i = first + 1; i < end; ++i) {
                frame_into(plan, a, b, cut, v, i, w, frame.data(), stop);
                T* into = reinterpret_cast<T*>(sum);
                const T* add = reinterpret_cast<const T*>(frame.data());
                for (std::size_t k = 0; k < values; ++k) into[k] = into[k] + add[k];
            }
        }
        count(done, end - first);
    });
    // This runs on the calling thread after all blocks are done. Floating-point addition depends
    // on its order, so adding whole blocks by index and then the tail by frame gives the same bits
    // whichever thread finished first.
    frame_mean<T> mean(values);
    for (std::size_t block = 0; block < whole; ++block)
        mean.add_block(reinterpret_cast<const T*>(sums.data() + block * width), frames_per_block);
    for (std::size_t i = 0; i < tail; ++i) mean.add(reinterpret_cast<const T*>(last.data() + i * width));
    mean.mean(reinterpret_cast<T*>(out));
}

// Each value's median over the frames (frames[i * width + k]), numpy.median's:
// the middle value, or the mean of the two middle values.
template <class R>
void median_of_frames(const std::vector<R>& frames, std::size_t count, std::size_t width, R* out)
{
    const R bias = static_cast<R>(median_bias(count));
    std::vector<R> column(count);
    for (std::size_t k = 0; k < width; ++k) {
        for (std::size_t i = 0; i < count; ++i) column[i] = frames[i * width + k];
        const std::size_t half = count / 2;
        // Afterwards column[half] is the value a full sort would put there and nothing before it
        // is larger. For an even count the largest of that lower part is therefore the other
        // middle value: 4, 1, 3, 2 gives 3 and 2, so a median of 2.5.
        std::nth_element(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(half), column.end());
        R middle = column[half];
        if (count % 2 == 0) {
            const R below = *std::max_element(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(half));
            middle = (below + middle) / R(2);
        }
        // -0 and +0 compare equal, so which one the selection meets depends on
        // the order of the frames: a zero median is +0, the same for any cut.
        if (middle == R(0)) middle = R(0);
        // A single frame is its own median and is passed through undivided.
        out[k] = count > 1 ? middle / bias : middle;
    }
}

}  // namespace

template <class R>
void short_time_average(const sample_view<R>& a, const sample_view<R>* b, const frame_cut& cut,
                        const periodogram_settings& s, frame_value v, frame_average how, R* out,
                        std::atomic<std::size_t>* done, const std::atomic<bool>* stop)
{
    check_inputs(b, v);
    if (v == frame_value::spectrum) throw std::invalid_argument("short-time average: of powers or cross spectra only");
    check_short_time(cut, s);
    // cut_frames never returns an empty layout, but a frame_cut filled by hand can be empty. A
    // mean would then have nothing to divide by, and the median would read an element of an empty
    // column.
    if (cut.frames == 0) throw std::invalid_argument("short-time average: no frames");
    const std::size_t width = frame_width(v, s);
    if (how == frame_average::median) {
        // A median cannot be built from partial sums, so this path holds cut.frames * width values
        // at once, and its memory grows with the signal's length.
        std::vector<R> frames(cut.frames * width);
        short_time_frames(a, b, cut, s, v, frames.data(), done, stop);
        median_of_frames(frames, cut.frames, width, out);
        return;
    }
    // Built only for the mean, since short_time_frames makes its own plan on the median path.
    const periodogram_plan<R> plan(s, cut.length);
    // A joint frame's values are averaged one by one: a complex mean's parts are
    // added and divided apart, so its bits are the cross spectrum's.
    if (v != frame_value::cross)
        mean_of_frames<R>(plan, a, b, cut, v, out, done, stop);
    else
        mean_of_frames<std::complex<R>>(plan, a, b, cut, v, out, done, stop);
}

template <class R>
void spectrogram(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
                 R* out, std::atomic<std::size_t>* done)
{
    // No stop flag is passed, so this form runs to the end unless a frame throws.
    short_time_frames<R>(samples, nullptr, cut, s, frame_value::power, out, done);
}

template <class R>
void welch(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
           R* out, std::atomic<std::size_t>* done)
{
    short_time_average<R>(samples, nullptr, cut, s, frame_value::power, frame_average::mean, out, done);
}

#define VESK4_SHORT_TIME(R)                                                                           \
    template void short_time_frames<R>(const sample_view<R>&, const sample_view<R>*, const frame_cut&, \
                                       const periodogram_settings&, frame_value, R*,                  \
                                       std::atomic<std::size_t>*, const std::atomic<bool>*);          \
    template void short_time_average<R>(const sample_view<R>&, const sample_view<R>*, const frame_cut&, \
                                        const periodogram_settings&, frame_value, frame_average, R*,  \
                                        std::atomic<std::size_t>*, const std::atomic<bool>*);         \
    template void spectrogram<R>(const sample_view<R>&, const frame_cut&,                             \
                                 const periodogram_settings&, R*, std::atomic<std::size_t>*);         \
    template void welch<R>(const sample_view<R>&, const frame_cut&, const periodogram_settings&,      \
                           R*, std::atomic<std::size_t>*);
// The template bodies are in this source file, so other sources can link only against the types
// instantiated here; another value type needs its own line.
VESK4_SHORT_TIME(double)
VESK4_SHORT_TIME(long double)
#undef VESK4_SHORT_TIME

}  // namespace frontend
}  // namespace vesk4
