// Many constructions in one call: every row of a two-dimensional array (the
// one-dimensional slices of an N-D input, as the package lays them out), each
// constructed on the library's threads with vesk4::run_parallel and its
// members copied into one row of each result array.  The rows are read where
// they lie, as numpy reads its arrays with the GIL released (a strided row is
// gathered first), so every slice gets the bits of a single call.
#ifndef VESK4_PYTHON_SLICES_HPP
#define VESK4_PYTHON_SLICES_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "frontend/spectra/construct.hpp"
#include "elements.hpp"
#include "interrupt.hpp"
#include "prepare.hpp"
#include "frontend/threads/parallel_for.hpp"
#include "vesk/parallel.hpp"
#include "warnings.hpp"

namespace vesk4 {
namespace python {

namespace py = pybind11;

// count elements from `from` to `to`; the 6 padding bytes of every x87 long
// double part are zeroed, so that equal results have equal bytes.
template <class T>
void store(void* to, const T* from, std::size_t count)
{
    std::memcpy(to, from, count * sizeof(T));
    using part = typename element_traits<T>::part;
    if constexpr (std::is_same<part, long double>::value && sizeof(long double) == 16) {
        unsigned char* bytes = static_cast<unsigned char*>(to);
        for (std::size_t k = 0; k < count * sizeof(T) / 16; ++k) std::memset(bytes + 16 * k + 10, 0, 6);
    }
}

// Rows of a two-dimensional numpy array of T's numpy scalars.
template <class T>
struct rows {
    const char* data = nullptr;
    py::ssize_t row_stride = 0, entry_stride = 0;

    // Row i as n contiguous elements: in place, or gathered into `buffer`.
    const T* row(py::ssize_t i, std::size_t n, std::vector<T>& buffer) const
    {
        using scalar = typename element_traits<T>::scalar;
        const char* start = data + i * row_stride;
        if (entry_stride == static_cast<py::ssize_t>(sizeof(scalar)) || n <= 1)
            return reinterpret_cast<const T*>(start);
        buffer.resize(n);
        for (std::size_t j = 0; j < n; ++j)
            buffer[j] = element_traits<T>::element(
                *reinterpret_cast<const scalar*>(start + static_cast<py::ssize_t>(j) * entry_stride));
        return buffer.data();
    }
};

template <class T>
struct slice_work {
    rows<T> x, y;
    bool has_y = false;
    std::vector<T> zeros;  // the imaginary parts when y is None
    std::size_t n = 0;
    int p = 0;
    const std::string* mode = nullptr;
    const prepared* ready = nullptr;
    char *re = nullptr, *im = nullptr, *out_re = nullptr, *out_im = nullptr;
    double* rms = nullptr;
    double pad_factor = 0.0;  // of row 0
    bool raw = false;
    std::atomic<bool> failed{false};
    std::atomic<long long> not_finite{0};

    void run(std::size_t i)
    {
        if (failed.load(std::memory_order_relaxed)) return;
        try {
            std::vector<T> x_buffer, y_buffer;
            const T* xs = x.row(static_cast<py::ssize_t>(i), n, x_buffer);
            const T* ys = has_y ? y.row(static_cast<py::ssize_t>(i), n, y_buffer) : zeros.data();
            count_not_finite(xs, ys);
            const std::unique_ptr<vesk4::vesk<T>> made =
                frontend::construct(xs, ys, static_cast<int>(n), p, *mode, ready->values);
            const vesk4::vesk<T>& a = *made;
            const std::size_t work = ready->about.work_length, length = ready->about.out_length;
            if (static_cast<std::size_t>(a.nfft) != length || !a.re || !a.out_re)
                throw std::runtime_error("the analyzer made nfft = " + std::to_string(a.nfft) +
                                         " where " + std::to_string(length) + " was planned");
            store(re + i * work * sizeof(T), a.re, work);
            store(im + i * work * sizeof(T), a.im, work);
            store(out_re + i * length * sizeof(T), a.out_re, length);
            store(out_im + i * length * sizeof(T), a.out_im, length);
            rms[i] = a.rms;
            if (i == 0) pad_factor = a.pad_factor, raw = a.raw;
        } catch (...) {
            failed.store(true, std::memory_order_relaxed);
            throw;
        }
    }

    void count_not_finite(const T* xs, const T* ys)
    {
        using traits = element_traits<T>;
        using scalar = typename traits::scalar;
        long long bad = 0;
        // Without branches, so that the loop over real parts can be vectorised.
        if (has_y)
            for (std::size_t j = 0; j < n; ++j)
                bad += !traits::finite(reinterpret_cast<const scalar&>(xs[j])) |
                       !traits::finite(reinterpret_cast<const scalar&>(ys[j]));
        else
            for (std::size_t j = 0; j < n; ++j)
                bad += !traits::finite(reinterpret_cast<const scalar&>(xs[j]));
        if (bad) not_finite.fetch_add(bad, std::memory_order_relaxed);
    }
};

template <class T>
rows<T> rows_of(const py::array& a)
{
    rows<T> r;
    r.data = static_cast<const char*>(a.data());
    r.row_stride = a.strides(0);
    r.entry_stride = a.strides(1);
    return r;
}

// x (and y, or None: zero imaginary parts): two-dimensional arrays of the
// element's numpy type and equal shape (m, n), checked by the caller.  Returns
// the result arrays, (m, len) each, rms of shape (m,) and the scalars.
template <class T>
py::dict analyze_slices(const py::array_t<typename element_traits<T>::scalar, 0>& x,
                        const py::object& y, int p, const std::string& mode,
                        const std::vector<double>& values, int stacklevel, stop_flag* stop)
{
    using scalar = typename element_traits<T>::scalar;
    if (x.ndim() != 2) throw std::invalid_argument("analyze_slices: x must be two-dimensional");
    const py::ssize_t m = x.shape(0);
    slices many;
    many.count = m;
    many.element_size = sizeof(T);
    const prepared ready =
        prepare(element_traits<T>::kind, mode, values, x.shape(1), p, stacklevel, many);

    slice_work<T> w;
    w.x = rows_of<T>(x);
    py::array_t<scalar, 0> ys;
    if (!y.is_none()) {
        ys = y.cast<py::array_t<scalar, 0>>();
        if (ys.ndim() != 2 || ys.shape(0) != m || ys.shape(1) != x.shape(1))
            throw std::invalid_argument("analyze_slices: x and y must have the same shape");
        w.y = rows_of<T>(ys);
        w.has_y = true;
    }
    w.n = static_cast<std::size_t>(x.shape(1));
    if (!w.has_y) w.zeros.assign(w.n, T(0));
    w.p = p;
    w.mode = &mode;
    w.ready = &ready;
    w.pad_factor = ready.about.pad_factor;
    w.raw = ready.about.mode.raw;
    const py::ssize_t work = static_cast<py::ssize_t>(ready.about.work_length);
    const py::ssize_t length = static_cast<py::ssize_t>(ready.about.out_length);
    py::array_t<scalar> re({m, work}), im({m, work}), out_re({m, length}), out_im({m, length});
    py::array_t<double> rms(m);
    w.re = reinterpret_cast<char*>(re.mutable_data());
    w.im = reinterpret_cast<char*>(im.mutable_data());
    w.out_re = reinterpret_cast<char*>(out_re.mutable_data());
    w.out_im = reinterpret_cast<char*>(out_im.mutable_data());
    w.rms = rms.mutable_data();
    // Ctrl-C stops the slices still running (interrupt.hpp): run_parallel's
    // tasks watch this thread's cancellation flag.
    run_interruptible(
        [&] {
            // A construction the library refuses fails as a single call does
            // (with its message, once), before any other slice starts.
            if (ready.refused() && m > 0) w.run(0);
            frontend::parallel_for(static_cast<std::size_t>(m), [&](std::size_t i) { w.run(i); });
            return 0;
        },
        ready.seconds, stop);
    warn_not_finite(w.not_finite.load(), static_cast<long long>(m) * x.shape(1), stacklevel);

    py::dict result;
    result["re"] = re;
    result["im"] = im;
    result["out_re"] = out_re;
    result["out_im"] = out_im;
    result["rms"] = rms;
    result["nfft"] = length;
    result["pad_factor"] = w.pad_factor;
    result["raw"] = w.raw;
    result["element"] = frontend::element_name(element_traits<T>::kind);
    return result;
}

}  // namespace python
}  // namespace vesk4

#endif
