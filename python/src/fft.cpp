// numpy.fft's fft, ifft, rfft and irfft on vesk4::dft: numpy's arguments,
// dtypes, shapes and errors; the rows and their arithmetic are fft_rows.hpp's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "errors.hpp"
#include "fft.hpp"
#include "fft_rows.hpp"
#include "interrupt.hpp"
#include "frontend/budget/estimate.hpp"
#include "vesk/dft.hpp"
#include "vesk/parallel.hpp"

namespace vesk4 {
namespace python {

namespace {

// Callers pass the axis as the user wrote it, so -4 on a three-dimensional array is reported as -4
// and not as the wrapped value.
[[noreturn]] void raise_axis_error(long long axis, int ndim)
{
    // The class is looked up on the first failure and kept. Releasing the object leaves its
    // reference count raised for good, so no destructor touches Python when the process's statics
    // are torn down.
    static const py::handle axis_error =
        py::object(py::module_::import("numpy").attr("AxisError")).release();
    PyErr_SetString(axis_error.ptr(), ("axis " + std::to_string(axis) +
                                       " is out of bounds for array of dimension " +
                                       std::to_string(ndim)).c_str());
    // The constructor of error_already_set takes over the Python error that is set at that moment,
    // so PyErr_SetString has to come first.
    throw py::error_already_set();
}

// The norm's factor for a transform of length n in this direction.
template <class R>
bool norm_factor(const py::object& norm, bool backwards, std::size_t n, R& factor)
{
    // None falls through to the same path as an explicit "backward".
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
    // "ortho" is the same in both directions and must be settled before the comparison below,
    // which would otherwise treat it like "forward".
    if (name == "ortho") {
        factor = R(1) / std::sqrt(static_cast<R>(n));
        return true;
    }
    // True for "backward" on an inverse and for "forward" on a forward transform, the two cases
    // that carry the whole 1 / n. With n = 8, ifft under "backward" gets 0.125, while fft under
    // "backward" and ifft under "forward" get 1.
    if ((name == "backward") == backwards) {
        factor = R(1) / static_cast<R>(n);
        return true;
    }
    // The factor is set even when unused, so the caller's variable is never read uninitialised;
    // false lets scatter skip the multiplication.
    factor = R(1);
    return false;
}

// The array's element type as the transform reads it: float64 or complex128,
// or longdouble or clongdouble for long double input.  Other types convert
// (numpy's rules and warnings: rfft's complex input loses its imaginary part).
py::array as_input(const py::handle& a, fft_kind kind, bool& extended, fft_input& type)
{
    py::array arr = py::array::ensure(a);
    if (!arr) throw py::error_already_set();
    const char k = arr.dtype().kind();
    const bool complex_in = k == 'c';
    // Size alone would also match other dtypes of that width, such as byte strings, hence the test
    // of the kind. This is decided on the caller's dtype, before any conversion, and later selects
    // the precision of the whole transform.
    extended = arr.dtype().itemsize() == (complex_in ? 2 : 1) * static_cast<py::ssize_t>(sizeof(long double)) &&
               (k == 'f' || k == 'c');
    const bool wants_real = kind == fft_kind::rfft;
    // Complex input to rfft is typed as real, so the astype below drops the imaginary parts and
    // the rows are read as plain reals.
    type = complex_in && !wants_real ? fft_input::complex : fft_input::real;
    if (extended) {
        const auto want = type == fft_input::complex ? py::dtype::of<std::complex<long double>>()
                                                      : py::dtype::of<long double>();
        // The rows are read through raw pointers to long double, so anything but the native dtype
        // object, a byte-swapped one for instance, is converted first.
        if (!arr.dtype().is(want)) arr = arr.attr("astype")(want);
        return arr;
    }
    const auto want = type == fft_input::complex ? py::dtype::of<std::complex<double>>()
                                                  : py::dtype::of<double>();
    // Another dtype object with the same kind, size and native byte order describes the same
    // memory, so it is accepted without a copy; float32, integers and byte-swapped data go through
    // astype.
    if (!arr.dtype().is(want) && !(arr.dtype().kind() == want.kind() &&
                                   arr.dtype().itemsize() == want.itemsize() &&
                                   arr.dtype().attr("isnative").cast<bool>()))
        arr = arr.attr("astype")(want);
    return arr;
}

// Each row's first entry in bytes from the array's data, the axes other than
// `axis` counted in C order.
std::vector<py::ssize_t> row_offsets(const py::array& arr, int axis, std::size_t rows)
{
    const int ndim = static_cast<int>(arr.ndim());
    // index[axis] stays 0 throughout, so each offset points at a row's first entry along the
    // transform's axis.
    std::vector<py::ssize_t> offsets(rows, 0), index(static_cast<std::size_t>(ndim), 0);
    for (std::size_t r = 0; r < rows; ++r) {
        py::ssize_t offset = 0;
        // Strides are taken as numpy gives them, so transposed, reversed (negative stride) and
        // broadcast (zero stride) arrays work without a copy.
        for (int d = 0; d < ndim; ++d) offset += index[d] * arr.strides(d);
        offsets[r] = offset;
        // Counts like an odometer, last axis fastest. For shape (2, 3, 4) and axis 1 the eight
        // rows run (0,0), (0,1), ... (0,3), (1,0), ... over axes 0 and 2, the same order in which
        // the output rows are laid out.
        for (int d = ndim - 1; d >= 0; --d) {
            if (d == axis) continue;
            if (++index[d] < arr.shape(d)) break;
            index[d] = 0;
        }
    }
    return offsets;
}

// The job's rows: short work on the calling thread, longer work cut among the
// library's threads without the GIL (Ctrl-C stops it between rows).  Memory
// that cannot be had is a MemoryError in the user's terms.
template <class R>
void run_job(fft_job<R>& job, std::size_t rows, double out_bytes)
{
    const std::size_t n = job.n;
    const std::size_t most_tasks = 4 * static_cast<std::size_t>(thread_count());
    try {
        const double work = static_cast<double>(rows) * static_cast<double>(n);
        const bool short_work = work < 32768.0;
        // Cutting into up to four tasks a thread evens out the load, and the cap at the row count
        // leaves no task empty. With 8 threads, 1000 rows make 32 tasks and 5 rows make 5.
        job.tasks = short_work ? 1 : std::min(rows, most_tasks);
        // Each task writes only its own slot, so the slots need no lock, but they must exist
        // before any task starts.
        job.faults.assign(job.tasks, nullptr);
        // The plan is made inside the work: a long length's tables can be stopped too.
        auto all_rows = [&job, n] {
            const dft_plan<R> plan(n);
            job.plan = &plan;
            if (job.tasks == 1) {
                run_rows(job, 0);
            } else {
                run_parallel(job.tasks,
                             [](void* context, std::size_t task) {
                                 run_rows(*static_cast<fft_job<R>*>(context), task);
                             },
                             &job);
            }
            // The plan dies with this call, so the job must not keep its address.
            job.plan = nullptr;
            return true;
        };
        if (short_work) {
            all_rows();
        } else {
            stop_flag flag;
            // The flag lives only in this block; for short work the pointer stays null and
            // run_rows skips the check.
            job.stop = &flag.raised;
            // About 5 ns an entry and pass: seconds to expect, for Ctrl-C.
            const double seconds = 5e-9 * work * std::log2(static_cast<double>(n) + 1.0);
            run_interruptible(all_rows, seconds, &flag);
        }
        // Exceptions that run_rows stored are rethrown on this thread once the work is over,
        // lowest task first. Being inside the try, a stored bad_alloc also gets the message below.
        for (const std::exception_ptr& fault : job.faults)
            if (fault) std::rethrow_exception(fault);
    } catch (const std::bad_alloc&) {
        // Each task holds four buffers of n parts (re, im and their outputs), and at most
        // most_tasks run at once; for one row of a million doubles that is 32 MB.
        const double working = 4.0 * static_cast<double>(n) * sizeof(R) *
                               static_cast<double>(std::min(rows, most_tasks));
        raise(PyExc_MemoryError,
              "not enough memory for transforms of n = " + std::to_string(n) + " points: about " +
                  std::to_string((out_bytes + working) / 1e9) +
                  " GB of output and working space besides the length's tables; choose a smaller n");
    }
}

// R must match the precision as_input chose, and type the element kind it converted to, since the
// rows are read by reinterpreting the array's bytes.
template <class R>
py::object transform_rows(fft_kind kind, py::array arr, fft_input type, const py::object& n_arg,
                          long long axis_arg, const py::object& norm)
{
    const int ndim = static_cast<int>(arr.ndim());
    long long axis = axis_arg;
    // Tested before wrapping. A zero-dimensional array fails for any axis, so the shape lookup
    // below always has a valid index.
    if (axis < -ndim || axis >= ndim) raise_axis_error(axis_arg, ndim);
    if (axis < 0) axis += ndim;
    const std::size_t in_count = static_cast<std::size_t>(arr.shape(static_cast<py::ssize_t>(axis)));
    long long n_given;
    if (n_arg.is_none()) {
        // irfft's default assumes an even length: 5 bins give n = 8, and an odd length has to be
        // passed explicitly. A single bin gives 0 and is refused below.
        n_given = kind == fft_kind::irfft ? 2 * (static_cast<long long>(in_count) - 1)
                                           : static_cast<long long>(in_count);
    } else {
        // Python's bool also passes as an index, so it is excluded by name; numpy's integers pass.
        if (PyBool_Check(n_arg.ptr()) || !PyIndex_Check(n_arg.ptr()))
            raise(PyExc_TypeError, "n must be an integer, got " +
                                       std::string(py::str(py::type::of(n_arg).attr("__name__"))));
        n_given = n_arg.cast<long long>();
    }
    if (n_given < 1)
        raise(PyExc_ValueError, "Invalid number of FFT data points (" + std::to_string(n_given) +
                                    ") specified.");
    // The cast to unsigned is sound only because values below 1 were refused above.
    if (static_cast<unsigned long long>(n_given) > dft_max_length)
        raise(PyExc_ValueError, "Invalid number of FFT data points (" + std::to_string(n_given) +
                                    ") specified: at most " + std::to_string(dft_max_length) +
                                    " are transformed.");
    const std::size_t n = static_cast<std::size_t>(n_given);
    R factor;
    const bool scaled = norm_factor<R>(norm, inverse(kind), n, factor);

    // Output: the other axes in order, then the transform's axis.
    std::vector<py::ssize_t> shape;
    // Starts at 1 so that a one-dimensional array counts as one row; another axis of length 0
    // makes it 0.
    std::size_t rows = 1;
    for (int d = 0; d < ndim; ++d)
        if (d != axis) {
            shape.push_back(arr.shape(d));
            rows *= static_cast<std::size_t>(arr.shape(d));
        }
    // rfft of n = 8 keeps 5 bins and of n = 7 keeps 4.
    const std::size_t bins = kind == fft_kind::rfft ? n / 2 + 1 : n;
    shape.push_back(static_cast<py::ssize_t>(bins));
    // Computed in floating point, so a huge shape cannot wrap around to a small size and slip past
    // the check.
    const double bytes = static_cast<double>(rows) * static_cast<double>(bins) * sizeof(R) *
                         (real_out(kind) ? 1 : 2);
    // Outputs of some size are checked against the memory left (a reading of
    // the system's counters, too slow to make for every short transform).
    const std::uint64_t available = bytes > 64e6 ? frontend::available_memory() : 0;
    // Zero means that no check is made, either because the output is small or because no figure
    // was obtained.
    if (available != 0 && bytes > static_cast<double>(available))
        raise(PyExc_MemoryError, "the transform's output needs " + std::to_string(bytes / 1e9) +
                                     " GB, more than the " + std::to_string(available / 1e9) +
                                     " GB this process may still use");
    // A fresh array is C-contiguous, which scatter relies on when it finds a row by multiplying
    // its number by bins.
    py::array out = real_out(kind) ? py::array(py::dtype::of<R>(), shape)
                                   : py::array(py::dtype::of<std::complex<R>>(), shape);

    fft_job<R> job;
    job.kind = kind;
    // Raw pointers into arr and out: both arrays are held by this function until the job has
    // finished.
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
    // With no rows the empty output, already of the right shape, is returned as it is.
    if (rows > 0) {
        job.row_offsets = row_offsets(arr, static_cast<int>(axis), rows);
        run_job(job, rows, bytes);
    }
    // The bins were written along the last axis. For shape (2, 3, 4), axis 1 and rfft the output
    // is (2, 4, 2), which moveaxis turns into a (2, 2, 4) view.
    if (axis == ndim - 1) return std::move(out);
    return py::module_::import("numpy").attr("moveaxis")(out, -1, axis);
}

py::object run(fft_kind kind, const py::handle& a, const py::object& n, long long axis,
               const py::object& norm)
{
    bool extended;
    fft_input type;
    // Sets extended and type, so it must run before the choice of precision below.
    py::array arr = as_input(a, kind, extended, type);
    return extended ? transform_rows<long double>(kind, std::move(arr), type, n, axis, norm)
                    : transform_rows<double>(kind, std::move(arr), type, n, axis, norm);
}

}  // namespace

void bind_fft(py::module_& m)
{
    using namespace pybind11::literals;
    struct entry {
        const char* name;
        fft_kind kind;
        const char* doc;
    };
    static const entry entries[] = {
        {"fft", fft_kind::fft,
         "The one-dimensional discrete Fourier transform, as numpy.fft.fft, on vesk4::dft."},
        {"ifft", fft_kind::ifft,
         "The inverse transform, as numpy.fft.ifft: conj(dft(conj a)) scaled by the norm."},
        {"rfft", fft_kind::rfft, "The transform of real input, bins 0 .. n // 2, as numpy.fft.rfft."},
        {"irfft", fft_kind::irfft,
         "The real inverse of rfft's bins (Hermitian extension), as numpy.fft.irfft."},
    };
    // The lambda captures the kind by value, giving each Python function its own transform while
    // all four share run.
    for (const entry& e : entries)
        m.def(
            e.name,
            [kind = e.kind](const py::handle& a, const py::object& n, long long axis,
                            const py::object& norm) { return run(kind, a, n, axis, norm); },
            "a"_a, "n"_a = py::none(), "axis"_a = -1, "norm"_a = py::none(), e.doc);
}

}  // namespace python
}  // namespace vesk4
