// The short-time engine in the extension (vesk4.spectrogram, welch, csd,
// stft, periodogram ...): rows of samples read in place from C-contiguous
// arrays (held for the call), analysed without the GIL on the library's
// threads (Ctrl-C stops them between frames) and written straight into the
// numpy array that is returned.
#include "short_time.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "errors.hpp"
#include "interrupt.hpp"
#include "frontend/threads/parallel_for.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/short_time/short_time_power.hpp"
#include "vesk/parallel.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

template <class R>
using rows_array = py::array_t<R, py::array::c_style>;

// A (rows, n) C-contiguous array of R, or None.
template <class R>
const R* rows_of(const py::object& a, py::ssize_t rows, py::ssize_t n, const char* name)
{
    // A null pointer marks an absent part from here on; rows_job::run tests for it.
    if (a.is_none()) return nullptr;
    const py::array array = a.cast<py::array>();
    // The type must match exactly and nothing is converted, because the pointer returned leads
    // into the caller's own array. A converted copy would die with this function and leave the
    // pointer dangling. The C-contiguous layout is what allows run to find a row by multiplying.
    if (!array.dtype().equal(py::dtype::of<R>()) || array.ndim() != 2 || array.shape(0) != rows ||
        array.shape(1) != n || !(array.flags() & py::array::c_style))
        raise(PyExc_ValueError, std::string("short_time_rows: ") + name +
                                    " must be a C-contiguous (rows, n) array of the element's parts");
    return static_cast<const R*>(array.data());
}

// Maps the name to the value that sets both what a frame yields and, through frame_width, how wide
// its output is.
frontend::frame_value value_of(const std::string& name)
{
    if (name == "power") return frontend::frame_value::power;
    if (name == "cross") return frontend::frame_value::cross;
    if (name == "spectrum") return frontend::frame_value::spectrum;
    if (name == "joint") return frontend::frame_value::joint;
    raise(PyExc_ValueError, "short_time_rows: value \"" + name + "\" is not power, cross, spectrum or joint");
}

// What the threads need to analyse the rows, as plain pointers so that no Python object is touched
// without the GIL. It owns nothing: the arrays, cut, settings and flag must outlive the run. Calls
// of run for different rows may overlap, since each reads shared data and writes only its own
// stretch of out.
template <class R>
struct rows_job {
    const R *xr, *xi, *yr, *yi;
    std::size_t n, width, out_row;
    const frontend::frame_cut* cut;
    const frontend::periodogram_settings* settings;
    frontend::frame_value value;
    bool average;
    frontend::frame_average how;
    R* out;
    const std::atomic<bool>* stop;

    void run(std::size_t row)
    {
        // Rows lie end to end: with n = 1000, row 2 starts at sample 2000. The output has its own
        // step, out_row, because a row of results is not as long as a row of samples.
        const std::size_t at = row * n;
        frontend::sample_view<R> a, b;
        a.x = xr + at, a.y = xi ? xi + at : nullptr;
        b.x = yr ? yr + at : nullptr, b.y = yi ? yi + at : nullptr;
        // The second signal counts as given only when its real parts are; imaginary parts of y
        // without them are ignored.
        const frontend::sample_view<R>* second = yr ? &b : nullptr;
        R* into = out + row * out_row;
        if (average)
            frontend::short_time_average(a, second, *cut, *settings, value, how, into, nullptr, stop);
        else
            frontend::short_time_frames(a, second, *cut, *settings, value, into, nullptr, stop);
    }
};

// (f, t, out): every frame's value of every row, out[row, frame, k], or
// their average out[row, k]; k < bins for a power, < 2 bins (interleaved
// parts) for a cross spectrum or a transform.
template <class R>
py::tuple short_time_rows(const py::array& xr, const py::object& xi, const py::object& yr,
                          const py::object& yi, const std::vector<double>& weights, long long nperseg,
                          long long noverlap, long long nfft, double fs, const std::string& detrend,
                          bool onesided, const std::string& scaling, const std::string& value,
                          const std::string& average)
{
    if (xr.ndim() != 2) raise(PyExc_ValueError, "short_time_rows: x must be two-dimensional");
    const py::ssize_t rows = xr.shape(0), n = xr.shape(1);
    // The empty braces set every pointer to null and every number to zero before the fields are
    // filled in below.
    rows_job<R> job{};
    job.xr = rows_of<R>(xr, rows, n, "x");
    job.xi = rows_of<R>(xi, rows, n, "x's imaginary parts");
    job.yr = rows_of<R>(yr, rows, n, "y");
    job.yi = rows_of<R>(yi, rows, n, "y's imaginary parts");
    // Tested while nfft is still signed: the conversion to size_t below would turn -1 into an
    // enormous length.
    if (nfft < 1) raise(PyExc_ValueError, "short_time_rows: nfft must be positive");
    const frontend::frame_cut cut =
        frontend::cut_frames(n, nperseg, noverlap, frontend::short_time_kind::average);
    frontend::periodogram_settings s;
    s.weights = weights;
    s.nfft = static_cast<std::size_t>(nfft);
    s.fs = fs;
    s.detrend = frontend::detrend_from_name(detrend);
    s.onesided = onesided;
    s.scaling = frontend::scaling_from_name(scaling);
    // Comes once the settings are complete, and before the widths, estimates and frequencies that
    // are derived from them.
    frontend::check_short_time(cut, s);
    job.value = value_of(value);
    // Any text but "none" asks for an average, and average_from_name then has to recognise it.
    // job.how is meaningful only when job.average is set.
    job.average = average != "none";
    if (job.average) job.how = frontend::average_from_name(average);

    const std::size_t width = frontend::frame_width(job.value, s);
    // The step between rows of the output, in entries of R. With 3 frames and 5 bins, a power
    // takes 3 * 5 = 15 and a cross spectrum 3 * 10 = 30; averaged, they take 5 and 10.
    const std::size_t per_row = job.average ? width : cut.frames * width;
    // Decided by size, so where long double is no wider than double the estimate uses the figures
    // for double.
    const frontend::element type = sizeof(R) == sizeof(double) ? frontend::element::real
                                                                : frontend::element::extended;
    // A median holds every frame of the rows at work at once.
    const double at_once = static_cast<double>(std::min<std::size_t>(static_cast<std::size_t>(rows),
                                                                     static_cast<std::size_t>(thread_count())));
    // With 10 rows on 4 threads, 100 frames, a width of 5 and 8-byte parts, this is 4 * 500 * 8 =
    // 16000 bytes. A mean, or no average, adds nothing here.
    const double medians = job.average && job.how == frontend::frame_average::median
                               ? at_once * static_cast<double>(cut.frames * width) * sizeof(R) : 0.0;
    const double bytes = static_cast<double>(rows) * static_cast<double>(per_row) * sizeof(R) +
                         frontend::short_time_work_bytes(type, cut, s, job.average) + medians;
    const std::string refusal = frontend::memory_refusal(
        bytes, bytes + frontend::thread_address_space(1), frontend::current_bound(bytes));
    // Raised before the result arrays are created, so a request that is too large fails with the
    // estimate and not in an allocation.
    if (!refusal.empty()) raise(PyExc_MemoryError, refusal);

    // The frequency axis has one entry a bin, even where the last axis of out is twice as long
    // because it interleaves two parts.
    const std::size_t bins = frontend::periodogram_bins(s);
    py::array_t<double> f(static_cast<py::ssize_t>(bins));
    frontend::periodogram_frequencies(s, f.mutable_data());
    const std::vector<double> times = frontend::frame_times(cut, fs);
    py::array_t<double> t(static_cast<py::ssize_t>(times.size()));
    std::copy(times.begin(), times.end(), t.mutable_data());
    py::array_t<R> out = job.average
                             ? py::array_t<R>({rows, static_cast<py::ssize_t>(width)})
                             : py::array_t<R>({rows, static_cast<py::ssize_t>(cut.frames),
                                               static_cast<py::ssize_t>(width)});
    // The job points at locals of this function, which stay alive because run_interruptible is
    // called from this same frame. mutable_data is taken here, while the GIL is held.
    job.n = static_cast<std::size_t>(n);
    job.width = width;
    job.out_row = per_row;
    job.cut = &cut;
    job.settings = &s;
    job.out = out.mutable_data();
    stop_flag stop;
    job.stop = &stop.raised;
    // The estimate covers all rows and tells run_interruptible how long the work is expected to
    // take.
    const double seconds = static_cast<double>(rows) * frontend::short_time_seconds(type, cut, s);
    // Without the GIL; Ctrl-C raises the flag, which ends the frames.
    run_interruptible(
        [&] {
            // A single row needs no distribution and runs directly. No rows at all go to
            // parallel_for with a count of zero.
            if (rows == 1)
                job.run(0);
            else
                frontend::parallel_for(static_cast<std::size_t>(rows), [&](std::size_t row) { job.run(row); });
            // The results are already in out, so this value is discarded.
            return true;
        },
        seconds, &stop);
    return py::make_tuple(f, t, out);
}

// Registers one instantiation under its own name. None of the arguments has a default, so a call
// must supply all fourteen.
template <class R>
void bind_one(py::module_& m, const char* name)
{
    m.def(name, &short_time_rows<R>, py::arg("xr"), py::arg("xi"), py::arg("yr"), py::arg("yi"),
          py::arg("weights"), py::arg("nperseg"), py::arg("noverlap"), py::arg("nfft"), py::arg("fs"),
          py::arg("detrend"), py::arg("onesided"), py::arg("scaling"), py::arg("value"),
          py::arg("average"),
          "(f, t, out): each row's frames' values (power, cross or spectrum), out[row, frame, k], "
          "or with average 'mean' or 'median' their average out[row, k] (the vesk4 functions "
          "check and convert the arguments).");
}

}  // namespace

void bind_short_time(py::module_& m)
{
    // Two names instead of overloads: xr is taken as an untyped array, so pybind11 could not
    // choose by its dtype. The caller picks the name that matches its arrays, and rows_of refuses
    // a mismatch.
    bind_one<double>(m, "short_time_rows_double");
    bind_one<long double>(m, "short_time_rows_long_double");
}

}  // namespace python
}  // namespace vesk4
