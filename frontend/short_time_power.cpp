// The frames' periodograms in blocks on the library's threads (short_time_power.hpp).
#include "frontend/short_time_power.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/axis.hpp"
#include "frontend/mode.hpp"
#include "frontend/plan.hpp"

namespace vesk4 {
namespace frontend {

// Computes the power spectrum of each frame of a signal, or the mean over the frames, and
// estimates the memory and time this takes. Both computations first refuse a transform shorter
// than a frame, then build one constant plan that all blocks share and hand the frames out in
// blocks. A block works through its frames in order with its own sample source and writes where no
// other block does, so no locks are needed. The estimates plan a single frame and scale its cost.
void check_short_time(const frame_cut& cut, const periodogram_settings& s)
{
    check_periodogram(s);
    const std::size_t length = periodogram_length(s);
    // A transform longer than the frame passes. With nperseg = 1000 and p = 9 the length is 512,
    // so this throws and names 10, the smallest p with 2^p >= 1000.
    if (length < cut.length)
        throw std::invalid_argument("transform exponent p = " + std::to_string(s.exponent) +
                                    " gives 2^p = " + std::to_string(length) +
                                    " entries, fewer than nperseg = " + std::to_string(cut.length) +
                                    ": p must be at least " +
                                    std::to_string(default_exponent(static_cast<long long>(cut.length))));
}

namespace {

// The construction of one frame, as the estimate plans it.
analysis_plan frame_plan(element type, const frame_cut& cut, const periodogram_settings& s)
{
    mode_choice mode = check_mode(s.mode);
    // Set after check_mode, so the plan is raw whether or not the mode text says so.
    mode.raw = true;  // the periodogram's construction
    return plan_analysis(mode, named_values(mode, s.values), static_cast<long long>(cut.length), s.exponent,
                         type);
}

}  // namespace

double short_time_work_bytes(element type, const frame_cut& cut, const periodogram_settings& s,
                             bool average)
{
    const analysis_plan frame = frame_plan(type, cut, s);
    const double element = static_cast<double>(element_bytes(type));
    const double n = static_cast<double>(cut.length), bins = static_cast<double>(periodogram_bins(s));
    // Per thread at work: its frame's construction, weights and copies, and
    // the pages a worker's own malloc arena and stack touch beyond them (the
    // arena's top pad of 128 KiB, and as much again of stack and arena headers).
    constexpr double thread_touched_bytes = 256.0 * 1024;
    const double at_work =
        estimate_cost(type, frame).bytes + 8 * n + (2 * n + bins) * element + thread_touched_bytes;
    // No more threads can be at work than there are blocks: 3 blocks on 8 threads count three
    // times, not eight.
    const double threads = static_cast<double>(
        std::min<std::size_t>(static_cast<std::size_t>(vesk4::thread_count()), frame_blocks(cut.frames)));
    const double sums = average ? static_cast<double>(frame_blocks(cut.frames)) * bins * element : 0.0;
    // The frame loop's place for each block's exception.
    const double faults = static_cast<double>(frame_blocks(cut.frames)) * sizeof(std::exception_ptr);
    return threads * at_work + sums + faults;
}

double short_time_seconds(element type, const frame_cut& cut, const periodogram_settings& s)
{
    const double frame = 2 * estimate_cost(type, frame_plan(type, cut, s)).seconds;
    // The frames are taken as spread evenly over the threads; max keeps the divisor at 1 or more.
    return static_cast<double>(cut.frames) * frame / std::max(1, vesk4::thread_count());
}

namespace {

// The samples of frames [first, end) handed to periodogram() one by one: in
// place when they are contiguous, else gathered into the block's own copies.
template <class R>
class frame_source {
public:
    frame_source(const sample_view<R>& samples, const frame_cut& cut, const periodogram_plan<R>& plan)
        : samples_(samples), cut_(cut), plan_(plan)
    {
        if (samples.stride != 1) {
            x_.resize(cut.length);
            if (samples.y) y_.resize(cut.length);
        }
    }

    // periodogram() of frame i into out.
    void analyse(std::size_t i, R* out)
    {
        // The stride counts elements: with a frame start of 100 and stride 3, sample j = 2 is read
        // from position 306.
        const std::size_t start = cut_.start(i) * samples_.stride;
        if (samples_.stride == 1) {
            plan_.frame(samples_.x + start, samples_.y ? samples_.y + start : nullptr, out);
            return;
        }
        for (std::size_t j = 0; j < cut_.length; ++j) {
            x_[j] = samples_.x[start + j * samples_.stride];
            if (samples_.y) y_[j] = samples_.y[start + j * samples_.stride];
        }
        plan_.frame(x_.data(), samples_.y ? y_.data() : nullptr, out);
    }

private:
    // Held by reference, so the view, the cut and the plan must outlive the source. The buffers
    // below are overwritten by each gathered frame, so two threads must not share one source.
    const sample_view<R>& samples_;
    const frame_cut& cut_;
    const periodogram_plan<R>& plan_;
    std::vector<R> x_, y_;
};

// Adds a finished block to the caller's progress counter; null means no progress is wanted.
// Relaxed order is enough for a bare count, but reading it does not make the results in out
// visible to another thread.
void count(std::atomic<std::size_t>* done, std::size_t frames)
{
    if (done) done->fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace

template <class R>
void spectrogram(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
                 R* out, std::atomic<std::size_t>* done)
{
    check_short_time(cut, s);
    const periodogram_plan<R> plan(s, cut.length);
    const std::size_t bins = periodogram_bins(s);
    // Frame i fills row i of out, which must therefore hold frames * bins values.
    for_each_frame_block(cut.frames, [&](std::size_t, std::size_t first, std::size_t end) {
        frame_source<R> source(samples, cut, plan);
        for (std::size_t i = first; i < end; ++i) source.analyse(i, out + i * bins);
        count(done, end - first);
    });
}

template <class R>
void welch(const sample_view<R>& samples, const frame_cut& cut, const periodogram_settings& s,
           R* out, std::atomic<std::size_t>* done)
{
    check_short_time(cut, s);
    const periodogram_plan<R> plan(s, cut.length);
    const std::size_t bins = periodogram_bins(s);
    // One row of bins per block, so that threads never add into the same sum.
    std::vector<R> sums(frame_blocks(cut.frames) * bins);
    for_each_frame_block(cut.frames, [&](std::size_t block, std::size_t first, std::size_t end) {
        frame_source<R> source(samples, cut, plan);
        R* sum = sums.data() + block * bins;
        // The first frame goes straight into the block's row and the loop adds the others, so a
        // block must hold at least one frame.
        source.analyse(first, sum);
        std::vector<R> frame(bins);
        for (std::size_t i = first + 1; i < end; ++i) {
            source.analyse(i, frame.data());
            for (std::size_t k = 0; k < bins; ++k) sum[k] = sum[k] + frame[k];
        }
        count(done, end - first);
    });
    std::copy(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(bins), out);
    // The rows are added in block order once the blocks are done. Floating-point sums depend on
    // their order, so this keeps the mean independent of which thread finishes first.
    for (std::size_t b = 1; b < frame_blocks(cut.frames); ++b)
        for (std::size_t k = 0; k < bins; ++k) out[k] = out[k] + sums[b * bins + k];
    const R frames = static_cast<R>(cut.frames);
    for (std::size_t k = 0; k < bins; ++k) out[k] = out[k] / frames;
}

#define VESK4_SHORT_TIME(R)                                                                      \
    template void spectrogram<R>(const sample_view<R>&, const frame_cut&,                        \
                                 const periodogram_settings&, R*, std::atomic<std::size_t>*);    \
    template void welch<R>(const sample_view<R>&, const frame_cut&, const periodogram_settings&, \
                           R*, std::atomic<std::size_t>*);
// The template bodies are visible only in this source, so the types that callers link against must
// be instantiated here.
VESK4_SHORT_TIME(double)
VESK4_SHORT_TIME(long double)
#undef VESK4_SHORT_TIME

}  // namespace frontend
}  // namespace vesk4
