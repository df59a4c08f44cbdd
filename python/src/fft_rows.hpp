// The rows of numpy.fft's one-dimensional transforms on vesk4::dft (fft.cpp):
// each row's input gathered from the caller's strided array, transformed,
// scaled and written to its output row.
//
// The arithmetic beside the library's transform, defined here once:
//   fft    dft(x), each part times the norm's factor
//   ifft   conj(dft(conj x)) times the factor: the imaginary parts' signs
//          flipped on the way in and out (real input has no imaginary parts)
//   rfft   the first n // 2 + 1 bins of dft(x) of real x (im absent)
//   irfft  the real parts of dft(conj Y) times the factor, Y the Hermitian
//          extension of the n // 2 + 1 given bins (Y_k = conj X_(n-k) above
//          n // 2, imaginary parts of X_0 and, for even n, X_(n/2) dropped)
// The factor is 1, 1 / n or 1 / sqrt(n) in the element type, by norm and
// direction as numpy defines them; a factor of 1 is not applied.
#ifndef VESK4_PYTHON_FFT_ROWS_HPP
#define VESK4_PYTHON_FFT_ROWS_HPP

#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <complex>
#include <cstddef>
#include <exception>
#include <vector>

#include "vesk/dft.hpp"

namespace vesk4 {
namespace python {

namespace py = pybind11;

enum class fft_kind { fft, ifft, rfft, irfft };

inline bool inverse(fft_kind t) { return t == fft_kind::ifft || t == fft_kind::irfft; }
inline bool real_out(fft_kind t) { return t == fft_kind::irfft; }

// Which of the input's element types a row reads.
enum class fft_input { real, complex };

template <class R>
struct fft_job {
    fft_kind kind;
    const char* in;
    std::vector<py::ssize_t> row_offsets;  // bytes from in to each row's first entry
    py::ssize_t in_step;                   // bytes between a row's entries
    std::size_t in_count;                  // entries a row has
    fft_input type;
    std::size_t n;                         // transform length
    std::size_t bins;                      // entries of an output row
    char* out;                             // C-contiguous rows of bins entries
    R factor;
    bool scaled;
    const dft_plan<R>* plan;
    std::size_t tasks;
    std::atomic<bool>* stop;
    std::vector<std::exception_ptr> faults;
};

template <class R>
R entry_re(const char* p, fft_input t)
{
    return t == fft_input::real ? *reinterpret_cast<const R*>(p)
                                 : reinterpret_cast<const std::complex<R>*>(p)->real();
}

template <class R>
R entry_im(const char* p, fft_input t)
{
    return t == fft_input::real ? R(0) : reinterpret_cast<const std::complex<R>*>(p)->imag();
}

// The transform's input of one row into re/im (im unused for real rows of
// fft, ifft and rfft: null then).  Returns whether im holds the input.
template <class R>
bool gather(const fft_job<R>& job, const char* row, R* re, R* im)
{
    const std::size_t n = job.n;
    if (job.kind == fft_kind::irfft) {
        // conj of the Hermitian extension: X_k (conjugated) up to n / 2, X_(n-k) above.
        const std::size_t given = std::min(job.in_count, n / 2 + 1);
        auto bin = [&](std::size_t k, R& a, R& b) {
            if (k < given) {
                const char* p = row + static_cast<py::ssize_t>(k) * job.in_step;
                a = entry_re<R>(p, job.type);
                b = entry_im<R>(p, job.type);
            } else {
                a = b = R(0);
            }
        };
        for (std::size_t k = 0; k <= n / 2; ++k) {
            R a, b;
            bin(k, a, b);
            re[k] = a;
            im[k] = -b;
        }
        for (std::size_t k = n / 2 + 1; k < n; ++k) bin(n - k, re[k], im[k]);
        im[0] = R(0);
        if (n % 2 == 0) im[n / 2] = R(0);
        return true;
    }
    const std::size_t count = std::min(job.in_count, n);
    const char* p = row;
    if (job.type == fft_input::real) {
        for (std::size_t j = 0; j < count; ++j, p += job.in_step) re[j] = *reinterpret_cast<const R*>(p);
        std::fill(re + count, re + n, R(0));
        return false;
    }
    const bool flip = job.kind == fft_kind::ifft;
    for (std::size_t j = 0; j < count; ++j, p += job.in_step) {
        const std::complex<R> z = *reinterpret_cast<const std::complex<R>*>(p);
        re[j] = z.real();
        im[j] = flip ? -z.imag() : z.imag();
    }
    std::fill(re + count, re + n, R(0));
    std::fill(im + count, im + n, R(0));
    return true;
}

template <class R>
void scatter(const fft_job<R>& job, std::size_t row, const R* re, const R* im)
{
    const R f = job.factor;
    if (real_out(job.kind)) {
        R* out = reinterpret_cast<R*>(job.out) + row * job.bins;
        for (std::size_t k = 0; k < job.bins; ++k) out[k] = job.scaled ? re[k] * f : re[k];
        return;
    }
    R* out = reinterpret_cast<R*>(job.out) + 2 * row * job.bins;  // (re, im) pairs
    const bool flip = job.kind == fft_kind::ifft;
    for (std::size_t k = 0; k < job.bins; ++k) {
        const R a = re[k], b = flip ? -im[k] : im[k];
        out[2 * k] = job.scaled ? a * f : a;
        out[2 * k + 1] = job.scaled ? b * f : b;
    }
}

template <class R>
void run_rows(fft_job<R>& job, std::size_t task)
{
    const std::size_t rows = job.row_offsets.size();
    const std::size_t first = rows * task / job.tasks, last = rows * (task + 1) / job.tasks;
    std::vector<R> buffer(4 * job.n);
    R* re = buffer.data();
    R* im = re + job.n;
    R* ore = im + job.n;
    R* oim = ore + job.n;
    try {
        for (std::size_t r = first; r < last; ++r) {
            if (job.stop && job.stop->load(std::memory_order_relaxed)) return;
            const bool complex_in = gather(job, job.in + job.row_offsets[r], re, im);
            job.plan->forward(re, complex_in ? im : nullptr, ore, oim);
            scatter(job, r, ore, oim);
        }
    } catch (...) {
        job.faults[task] = std::current_exception();
    }
}

}  // namespace python
}  // namespace vesk4

#endif
