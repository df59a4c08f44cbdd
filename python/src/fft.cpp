// numpy.fft's fft, ifft, rfft and irfft on vesk4::dft: one transform per row
// along the chosen axis, rows cut among the library's threads without the GIL.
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
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "errors.hpp"
#include "fft.hpp"
#include "interrupt.hpp"
#include "frontend/estimate.hpp"
#include "vesk/dft.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace python {

namespace {

enum class transform { fft, ifft, rfft, irfft };

bool inverse(transform t) { return t == transform::ifft || t == transform::irfft; }
bool real_out(transform t) { return t == transform::irfft; }

// Which of the input's element types a row reads.
enum class input_type { real, complex };

template <class R>
struct rows_job {
    transform kind;
    const char* in;
    std::vector<py::ssize_t> row_offsets;  // bytes from in to each row's first entry
    py::ssize_t in_step;                   // bytes between a row's entries
    std::size_t in_count;                  // entries a row has
    input_type type;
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
R entry_re(const char* p, input_type t)
{
    return t == input_type::real ? *reinterpret_cast<const R*>(p)
                                 : reinterpret_cast<const std::complex<R>*>(p)->real();
}

template <class R>
R entry_im(const char* p, input_type t)
{
    return t == input_type::real ? R(0) : reinterpret_cast<const std::complex<R>*>(p)->imag();
}

// The transform's input of one row into re/im (im unused for real rows of
// fft, ifft and rfft: null then).  Returns whether im holds the input.
template <class R>
bool gather(const rows_job<R>& job, const char* row, R* re, R* im)
{
    const std::size_t n = job.n;
    if (job.kind == transform::irfft) {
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
    if (job.type == input_type::real) {
        for (std::size_t j = 0; j < count; ++j, p += job.in_step) re[j] = *reinterpret_cast<const R*>(p);
        std::fill(re + count, re + n, R(0));
        return false;
    }
    const bool flip = job.kind == transform::ifft;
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
void scatter(const rows_job<R>& job, std::size_t row, const R* re, const R* im)
{
    const R f = job.factor;
    if (real_out(job.kind)) {
        R* out = reinterpret_cast<R*>(job.out) + row * job.bins;
        for (std::size_t k = 0; k < job.bins; ++k) out[k] = job.scaled ? re[k] * f : re[k];
        return;
    }
    R* out = reinterpret_cast<R*>(job.out) + 2 * row * job.bins;  // (re, im) pairs
    const bool flip = job.kind == transform::ifft;
    for (std::size_t k = 0; k < job.bins; ++k) {
        const R a = re[k], b = flip ? -im[k] : im[k];
        out[2 * k] = job.scaled ? a * f : a;
        out[2 * k + 1] = job.scaled ? b * f : b;
    }
}

template <class R>
void run_rows(rows_job<R>& job, std::size_t task)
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

[[noreturn]] void raise_axis_error(long long axis, int ndim)
{
    static const py::handle axis_error = 
        py::object(py::module_::import("numpy").attr("AxisError")).release();
    PyErr_SetString(axis_error.ptr(), ("axis " + std::to_string(axis) +
                                       " is out of bounds for array of dimension " +
                                       std::to_string(ndim)).c_str());
    throw py::error_already_set();
}

// The norm's factor for a transform of length n in this direction.
template <class R>
bool norm_factor(const py::object& norm, bool backwards, std::size_t n, R& factor)
{
    std::string name = "backward";
    if (!norm.is_none()) {
        if (!py::isinstance<py::str>(norm))
            raise(PyExc_ValueError, "Invalid norm value " + std::string(py::repr(norm)) +
                                        "; should be \"backward\", \"ortho\" or \"forward\".");
        name = norm.cast<std::string>();
    }
    if (name != "backward" && name != "ortho" && name != "forward")
        raise(PyExc_ValueError, "Invalid norm value " + std::string(py::repr(norm)) +
                                    "; should be \"backward\", \"ortho\" or \"forward\".");
    if (name == "ortho") {
        factor = R(1) / std::sqrt(static_cast<R>(n));
        return true;
    }
    if ((name == "backward") == backwards) {
        factor = R(1) / static_cast<R>(n);
        return true;
    }
    factor = R(1);
    return false;
}

// The array's element type as the transform reads it: float64 or complex128,
// or longdouble or clongdouble for long double input.  Other types convert
// (numpy's rules and warnings: rfft's complex input loses its imaginary part).
py::array as_input(const py::handle& a, transform kind, bool& extended, input_type& type)
{
    py::array arr = py::array::ensure(a);
    if (!arr) throw py::error_already_set();
    const char k = arr.dtype().kind();
    const bool complex_in = k == 'c';
    extended = arr.dtype().itemsize() == (complex_in ? 2 : 1) * static_cast<py::ssize_t>(sizeof(long double)) &&
               (k == 'f' || k == 'c');
    const bool wants_real = kind == transform::rfft;
    type = complex_in && !wants_real ? input_type::complex : input_type::real;
    if (extended) {
        const auto want = type == input_type::complex ? py::dtype::of<std::complex<long double>>()
                                                      : py::dtype::of<long double>();
        if (!arr.dtype().is(want)) arr = arr.attr("astype")(want);
        return arr;
    }
    const auto want = type == input_type::complex ? py::dtype::of<std::complex<double>>()
                                                  : py::dtype::of<double>();
    if (!arr.dtype().is(want) && !(arr.dtype().kind() == want.kind() &&
                                   arr.dtype().itemsize() == want.itemsize() &&
                                   arr.dtype().attr("isnative").cast<bool>()))
        arr = arr.attr("astype")(want);
    return arr;
}

template <class R>
py::object transform_rows(transform kind, py::array arr, input_type type, const py::object& n_arg,
                          long long axis_arg, const py::object& norm)
{
    const int ndim = static_cast<int>(arr.ndim());
    long long axis = axis_arg;
    if (axis < -ndim || axis >= ndim) raise_axis_error(axis_arg, ndim);
    if (axis < 0) axis += ndim;
    const std::size_t in_count = static_cast<std::size_t>(arr.shape(static_cast<py::ssize_t>(axis)));
    long long n_given;
    if (n_arg.is_none()) {
        n_given = kind == transform::irfft ? 2 * (static_cast<long long>(in_count) - 1)
                                           : static_cast<long long>(in_count);
    } else {
        if (PyBool_Check(n_arg.ptr()) || !PyIndex_Check(n_arg.ptr()))
            raise(PyExc_TypeError, "n must be an integer, got " +
                                       std::string(py::str(py::type::of(n_arg).attr("__name__"))));
        n_given = n_arg.cast<long long>();
    }
    if (n_given < 1)
        raise(PyExc_ValueError, "Invalid number of FFT data points (" + std::to_string(n_given) +
                                    ") specified.");
    if (static_cast<unsigned long long>(n_given) > dft_max_length)
        raise(PyExc_ValueError, "Invalid number of FFT data points (" + std::to_string(n_given) +
                                    ") specified: at most " + std::to_string(dft_max_length) +
                                    " are transformed.");
    const std::size_t n = static_cast<std::size_t>(n_given);
    R factor;
    const bool scaled = norm_factor<R>(norm, inverse(kind), n, factor);

    // Output: the other axes in order, then the transform's axis.
    std::vector<py::ssize_t> shape;
    std::size_t rows = 1;
    for (int d = 0; d < ndim; ++d)
        if (d != axis) {
            shape.push_back(arr.shape(d));
            rows *= static_cast<std::size_t>(arr.shape(d));
        }
    const std::size_t bins = kind == transform::rfft ? n / 2 + 1 : n;
    shape.push_back(static_cast<py::ssize_t>(bins));
    const double bytes = static_cast<double>(rows) * static_cast<double>(bins) * sizeof(R) *
                         (real_out(kind) ? 1 : 2);
    // Outputs of some size are checked against the memory left (a reading of
    // the system's counters, too slow to make for every short transform).
    const std::uint64_t available = bytes > 64e6 ? frontend::available_memory() : 0;
    if (available != 0 && bytes > static_cast<double>(available))
        raise(PyExc_MemoryError, "the transform's output needs " + std::to_string(bytes / 1e9) +
                                     " GB, more than the " + std::to_string(available / 1e9) +
                                     " GB this process may still use");
    py::array out = real_out(kind) ? py::array(py::dtype::of<R>(), shape)
                                   : py::array(py::dtype::of<std::complex<R>>(), shape);

    rows_job<R> job;
    job.kind = kind;
    job.in = static_cast<const char*>(arr.data());
    job.in_step = arr.strides(static_cast<py::ssize_t>(axis));
    job.in_count = in_count;
    job.type = type;
    job.n = n;
    job.bins = bins;
    job.out = static_cast<char*>(out.mutable_data());
    job.factor = factor;
    job.scaled = scaled;
    job.stop = nullptr;
    if (rows > 0) {
        // Each row's first entry, the other axes counted in C order.
        job.row_offsets.assign(rows, 0);
        std::vector<py::ssize_t> index(static_cast<std::size_t>(ndim), 0);
        for (std::size_t r = 0; r < rows; ++r) {
            py::ssize_t offset = 0;
            for (int d = 0; d < ndim; ++d) offset += index[d] * arr.strides(d);
            job.row_offsets[r] = offset;
            for (int d = ndim - 1; d >= 0; --d) {
                if (d == axis) continue;
                if (++index[d] < arr.shape(d)) break;
                index[d] = 0;
            }
        }
        const dft_plan<R> plan(n);
        job.plan = &plan;
        const double work = static_cast<double>(rows) * static_cast<double>(n);
        job.tasks = work < 32768.0 ? 1 : std::min<std::size_t>(rows, 4 * static_cast<std::size_t>(thread_count()));
        job.faults.assign(job.tasks, nullptr);
        if (job.tasks == 1 && work < 32768.0) {
            run_rows(job, 0);
        } else {
            stop_flag flag;
            job.stop = &flag.raised;
            // About 5 ns an entry and pass: seconds to expect, for Ctrl-C.
            const double seconds = 5e-9 * work * std::log2(static_cast<double>(n) + 1.0);
            run_interruptible(
                [&job] {
                    run_parallel(job.tasks,
                                 [](void* context, std::size_t task) {
                                     run_rows(*static_cast<rows_job<R>*>(context), task);
                                 },
                                 &job);
                    return true;
                },
                seconds, &flag);
        }
        for (const std::exception_ptr& fault : job.faults)
            if (fault) std::rethrow_exception(fault);
    }
    if (axis == ndim - 1) return std::move(out);
    return py::module_::import("numpy").attr("moveaxis")(out, -1, axis);
}

py::object run(transform kind, const py::handle& a, const py::object& n, long long axis,
               const py::object& norm)
{
    bool extended;
    input_type type;
    py::array arr = as_input(a, kind, extended, type);
    return extended ? transform_rows<long double>(kind, std::move(arr), type, n, axis, norm)
                    : transform_rows<double>(kind, std::move(arr), type, n, axis, norm);
}

}  // namespace

void bind_fft(py::module_& m)
{
    using namespace pybind11::literals;
    m.def(
        "fft",
        [](const py::handle& a, const py::object& n, long long axis, const py::object& norm) {
            return run(transform::fft, a, n, axis, norm);
        },
        "a"_a, "n"_a = py::none(), "axis"_a = -1, "norm"_a = py::none(),
        "The one-dimensional discrete Fourier transform, as numpy.fft.fft, on vesk4::dft.");
    m.def(
        "ifft",
        [](const py::handle& a, const py::object& n, long long axis, const py::object& norm) {
            return run(transform::ifft, a, n, axis, norm);
        },
        "a"_a, "n"_a = py::none(), "axis"_a = -1, "norm"_a = py::none(),
        "The inverse transform, as numpy.fft.ifft: conj(dft(conj a)) scaled by the norm.");
    m.def(
        "rfft",
        [](const py::handle& a, const py::object& n, long long axis, const py::object& norm) {
            return run(transform::rfft, a, n, axis, norm);
        },
        "a"_a, "n"_a = py::none(), "axis"_a = -1, "norm"_a = py::none(),
        "The transform of real input, bins 0 .. n // 2, as numpy.fft.rfft.");
    m.def(
        "irfft",
        [](const py::handle& a, const py::object& n, long long axis, const py::object& norm) {
            return run(transform::irfft, a, n, axis, norm);
        },
        "a"_a, "n"_a = py::none(), "axis"_a = -1, "norm"_a = py::none(),
        "The real inverse of rfft's bins (Hermitian extension), as numpy.fft.irfft.");
}

}  // namespace python
}  // namespace vesk4
