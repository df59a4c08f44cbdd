// overlap_add (overlap_add.hpp): inverse transforms through the forward one,
// x = conj(DFT(conj(Z))) / nfft, in blocks on the threads, then added in order.
#include "frontend/short_time/overlap_add.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "frontend/periodogram/frame_dft.hpp"
#include "frontend/short_time/short_time.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace frontend {

// Each frame after the first adds step samples: a window of 4 with step 2 gives 4 + 2 * 2 = 8
// samples for 3 frames. Zero frames are answered apart, as the unsigned frames - 1 would wrap.
std::size_t overlap_add_length(const overlap_add_settings& s, std::size_t frames)
{
    return frames == 0 ? 0 : s.window.size() + (frames - 1) * s.step;
}

namespace {

// Runs before either public function writes its output. nfft >= nperseg is what lets invert() read
// nperseg samples out of a transform of nfft entries; bins is left out because invert() cuts or
// zero-fills any count.
void check(const overlap_add_settings& s)
{
    const std::size_t nperseg = s.window.size();
    if (nperseg == 0 || s.step == 0 || s.step > nperseg || s.nfft < nperseg)
        throw std::invalid_argument("overlap_add: nperseg = " + std::to_string(nperseg) + ", step = " +
                                    std::to_string(s.step) + " and nfft = " + std::to_string(s.nfft) +
                                    " make no frames");
}

// Frame i's nperseg samples, scaled back and weighted, into re (and im).
template <class R>
void invert(const frame_dft<R>& dft, const R* z, const overlap_add_settings& s, std::vector<R>& work_re,
            std::vector<R>& work_im, std::vector<R>& back_re, std::vector<R>& back_im, R* re, R* im)
{
    const std::size_t n = s.nfft;
    // The work arrays serve frame after frame, so entries beyond the given bins would otherwise
    // keep the previous frame's spectrum.
    std::fill(work_re.begin(), work_re.end(), R(0));
    std::fill(work_im.begin(), work_im.end(), R(0));
    if (s.onesided) {
        // The conjugate of the mirrored spectrum: conj(H_k) with H_(n-k) = conj(Z_k),
        // H_0 and H_(n/2) real.
        const std::size_t given = std::min(s.bins, n / 2 + 1);
        for (std::size_t k = 0; k < given; ++k) {
            const R a = z[2 * k], b = z[2 * k + 1];
            // Entry 0, and entry n/2 of an even n, are their own mirror: the imaginary part is
            // dropped and no mirror written. With n = 8, k = 1, 2, 3 also fill 7, 6, 5 and k = 4
            // stands alone; with n = 5, k = 1, 2 fill 4, 3.
            const bool real = k == 0 || 2 * k == n;
            work_re[k] = a;
            work_im[k] = real ? R(0) : -b;
            if (!real) work_re[n - k] = a, work_im[n - k] = b;
        }
    } else {
        const std::size_t given = std::min(s.bins, n);
        for (std::size_t k = 0; k < given; ++k) work_re[k] = z[2 * k], work_im[k] = -z[2 * k + 1];
    }
    dft.forward(work_re.data(), work_im.data(), back_re.data(), back_im.data());
    const R scale = static_cast<R>(s.scale), count = static_cast<R>(n);
    for (std::size_t j = 0; j < s.window.size(); ++j) {
        const R w = static_cast<R>(s.window[j]);
        re[j] = back_re[j] / count * scale * w;
        // The minus sign is the outer conjugate of the inverse; the real part needs none.
        if (im) im[j] = -back_im[j] / count * scale * w;
    }
}

}  // namespace

template <class R>
void overlap_add(const R* z, std::size_t frames, const overlap_add_settings& s, R* out_re, R* out_im)
{
    check(s);
    const std::size_t nperseg = s.window.size(), length = overlap_add_length(s, frames);
    std::fill(out_re, out_re + length, R(0));
    if (out_im) std::fill(out_im, out_im + length, R(0));
    const frame_dft<R> dft(s.nfft);
    const bool complex = !s.onesided && out_im;
    // Rounds of frames: transformed on the threads into the round's buffer,
    // then added in frame order.
    const std::size_t round = frames_per_block * 4 * static_cast<std::size_t>(std::max(1, vesk4::thread_count()));
    std::vector<R> re(std::min(round, frames) * nperseg), im(complex ? re.size() : 0);
    for (std::size_t start = 0; start < frames; start += round) {
        const std::size_t count = std::min(round, frames - start);
        // Work arrays belong to one call, so concurrent blocks share just the const dft and write
        // separate slices of re and im. first and end count from the round's start, hence start +
        // i into z but i into the buffers.
        for_each_frame_block(count, [&](std::size_t, std::size_t first, std::size_t end) {
            std::vector<R> work_re(s.nfft), work_im(s.nfft), back_re(s.nfft), back_im(s.nfft);
            for (std::size_t i = first; i < end; ++i)
                invert(dft, z + 2 * (start + i) * s.bins, s, work_re, work_im, back_re, back_im,
                       re.data() + i * nperseg, complex ? im.data() + i * nperseg : nullptr);
        });
        // Kept on one thread because overlapping frames add to the same samples. Floating-point
        // sums depend on order, so going by frame index also keeps the result independent of the
        // round size, which varies with the thread count.
        for (std::size_t i = 0; i < count; ++i) {
            R* to = out_re + (start + i) * s.step;
            const R* from = re.data() + i * nperseg;
            for (std::size_t j = 0; j < nperseg; ++j) to[j] = to[j] + from[j];
            if (complex) {
                R* to_im = out_im + (start + i) * s.step;
                const R* from_im = im.data() + i * nperseg;
                for (std::size_t j = 0; j < nperseg; ++j) to_im[j] = to_im[j] + from_im[j];
            }
        }
    }
}

void overlap_norm(const overlap_add_settings& s, std::size_t frames, double* norm)
{
    check(s);
    const std::size_t nperseg = s.window.size();
    std::fill(norm, norm + overlap_add_length(s, frames), 0.0);
    // Four weights of 1 at step 2 over 3 frames give 1 1 2 2 2 2 1 1. s.scale takes no part.
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t j = 0; j < nperseg; ++j) norm[i * s.step + j] += s.window[j] * s.window[j];
}

// The template's body is in this source file, so another value type needs its own instantiation
// here to link.
template void overlap_add<double>(const double*, std::size_t, const overlap_add_settings&, double*, double*);
template void overlap_add<long double>(const long double*, std::size_t, const overlap_add_settings&,
                                       long double*, long double*);

}  // namespace frontend
}  // namespace vesk4
