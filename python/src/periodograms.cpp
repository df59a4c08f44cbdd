// The extension's side of vesk4.window, vesk4.periodogram and
// vesk4.find_peaks: checked settings, rows of samples copied under the GIL
// and analysed without it, one row per task of vesk4::run_parallel.
#include "periodograms.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "errors.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/spectra/peaks.hpp"
#include "frontend/periodogram/periodogram.hpp"
#include "frontend/spectra/plan.hpp"
#include "frontend/threads/parallel_for.hpp"
#include "interrupt.hpp"
#include "frontend/text/printable.hpp"
#include "vesk/cancel.hpp"
#include "vesk/parallel.hpp"
#include "vesk/window.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

// Turns numpy arrays and plain Python arguments into calls of the spectral front end and its
// results back into new arrays. The row analysis gathers its arguments into one settings object,
// validates it, refuses what would not fit in memory, allocates the output and only then releases
// the GIL. The rows then run in parallel through a small job object that borrows pointers to the
// arrays, and a shared stop flag keeps further rows from starting. The window, frequency axis and
// peak functions are short calls that keep the GIL throughout.
frontend::periodogram_settings settings_of(const std::string& mode, const std::vector<double>& values,
                                           int p, double fs, const std::string& detrend,
                                           bool onesided, const std::string& scaling)
{
    frontend::periodogram_settings s;
    s.mode = mode;
    s.values = values;
    s.exponent = p;
    s.fs = fs;
    s.detrend = frontend::detrend_from_name(detrend);
    s.onesided = onesided;
    s.scaling = frontend::scaling_from_name(scaling);
    return s;
}

namespace {

py::array_t<double> window(const std::string& mode, long long n, const std::vector<double>& values)
{
    if (n < 0) raise(PyExc_ValueError, "window length n = " + std::to_string(n) + " is negative");
    // The library takes the length as an int. 2147483647 still passes, 2147483648 is refused, so
    // the cast below cannot overflow.
    if (n >= (1LL << 31)) raise(PyExc_ValueError, "window length n = " + std::to_string(n) + " exceeds the limit 2**31 - 1");
    // The strict mode text first; the library says which tags weight the block.
    const frontend::mode_choice choice = frontend::check_mode(mode);
    // Without values the width is 0, which the GX check below refuses; for the other tags it is
    // passed on as it is.
    const double width = values.empty() ? 0.0 : values[0];
    // Written as a negated condition so that NaN is refused too: NaN > 0 is false. isfinite then
    // rules out infinity.
    if (choice.tag == "GX" && !(width > 0 && std::isfinite(width)))
        raise(PyExc_ValueError, "mode \"" + frontend::printable(mode) + "\" needs its Gaussian width in samples, finite and "
                                "positive, as its first value");
    std::vector<double> w(static_cast<std::size_t>(n));
    window_weights(mode, static_cast<int>(n), width, w.data());
    py::array_t<double> out(static_cast<py::ssize_t>(w.size()));
    std::copy(w.begin(), w.end(), out.mutable_data());
    return out;
}

py::array_t<double> frequencies(int p, bool onesided, double fs)
{
    frontend::periodogram_settings s;
    s.exponent = p;
    s.onesided = onesided;
    s.fs = fs;
    // The length comes from periodogram_bins, the same function that sizes the output rows of
    // periodogram_rows.
    py::array_t<double> f(static_cast<py::ssize_t>(frontend::periodogram_bins(s)));
    frontend::periodogram_frequencies(s, f.mutable_data());
    return f;
}

// Refuses, before any row starts, what the rows analysed at once cannot fit;
// returns the rows' expected seconds.
double check_memory(frontend::element type, const frontend::periodogram_settings& s, long long n,
                    std::size_t rows)
{
    frontend::mode_choice choice = frontend::check_mode(s.mode);
    choice.raw = true;  // the periodogram's construction
    const frontend::analysis_plan plan =
        frontend::plan_analysis(choice, frontend::named_values(choice, s.values), n, s.exponent);
    frontend::cost c = frontend::estimate_cost(type, plan);
    // The estimate is for one row, but memory is needed only for the rows in flight: 100 rows on 8
    // threads count 8 times, 3 rows count 3 times. With no rows at_once is 0, and the code below
    // takes 1 instead, which avoids a division by zero.
    const std::size_t at_once = std::min<std::size_t>(rows, static_cast<std::size_t>(thread_count()));
    c.bytes *= static_cast<double>(at_once == 0 ? 1 : at_once);
    // An empty text means that the rows fit; otherwise it is the message of the MemoryError.
    const std::string refusal = frontend::memory_refusal(
        c.bytes, c.bytes + frontend::thread_address_space(), frontend::current_bound(c.bytes));
    if (!refusal.empty()) raise(PyExc_MemoryError, refusal);
    // The rows run side by side, one a thread.
    return frontend::one_thread_seconds(type, plan) / static_cast<double>(at_once == 0 ? 1 : at_once) *
           static_cast<double>(rows);
}

// One job is shared by all worker threads. It owns nothing: the arrays, the settings and the flag
// must outlive the parallel loop. No lock is needed because run() changes no member and each row
// writes its own range of out.
template <class R>
struct row_job {
    const R* x;
    const R* y;  // null for real samples
    // n is the distance between input rows and bins that between output rows. With n = 1000 and
    // bins = 513, row 3 reads from x + 3000 and writes from out + 1539.
    std::size_t n, bins;
    const frontend::periodogram_settings* settings;
    R* out;
    const std::atomic<bool>* stop;  // raised: the rows not yet started are cancelled

    void run(std::size_t row) const
    {
        // Relaxed order is enough, since the flag announces no other data; a row only has to see
        // it raised at some point. The exception ends this row before it writes anything.
        if (stop->load(std::memory_order_relaxed)) throw vesk4::cancelled();
        frontend::periodogram(x + row * n, y ? y + row * n : nullptr, n, *settings, out + row * bins);
    }
};

// x, y: C-contiguous (rows, n) arrays of R (y None for real samples).
template <class R>
py::array_t<R> periodogram_rows(const py::array_t<R, py::array::c_style | py::array::forcecast>& x,
                                const py::object& y, const std::string& mode,
                                const std::vector<double>& values, int p, double fs,
                                const std::string& detrend, bool onesided, const std::string& scaling,
                                const py::object& stop)
{
    if (x.ndim() != 2) raise(PyExc_ValueError, "periodogram_rows: x must be two-dimensional");
    const frontend::periodogram_settings s =
        settings_of(mode, values, p, fs, detrend, onesided, scaling);
    // The settings are validated before the memory estimate and the allocation, both of which are
    // derived from them.
    frontend::check_periodogram(s);
    const std::size_t rows = static_cast<std::size_t>(x.shape(0));
    const std::size_t n = static_cast<std::size_t>(x.shape(1));
    if (n == 0) raise(PyExc_ValueError, "periodogram: no samples");
    // Declared outside the branch because the cast may create a converted copy. The job keeps only
    // a pointer into it, so this object has to live until the rows are done.
    py::array_t<R, py::array::c_style | py::array::forcecast> imag;
    if (!y.is_none()) {
        imag = y.cast<py::array_t<R, py::array::c_style | py::array::forcecast>>();
        // The job steps through y with x's row length, so a y of another shape would be read out
        // of bounds.
        if (imag.ndim() != 2 || imag.shape(0) != x.shape(0) || imag.shape(1) != x.shape(1))
            raise(PyExc_ValueError, "periodogram_rows: y must have the shape of x");
    }
    // The expected seconds also decide how the rows run: 100 rows of 0.01 s on 8 threads give 0.01
    // / 8 * 100 = 0.125 s, above interruptible_seconds, so a call from the main thread moves them
    // to a worker thread. R is told apart by its size, so a long double as small as a double
    // counts as real.
    const double seconds = check_memory(
        sizeof(R) == sizeof(double) ? frontend::element::real : frontend::element::extended, s,
        static_cast<long long>(std::min(n, frontend::periodogram_length(s))), rows);
    const std::size_t bins = frontend::periodogram_bins(s);
    py::array_t<R> out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(bins)});
    // Without the GIL; Ctrl-C stops the rows (interrupt.hpp): no row starts
    // once the flag is raised.
    stop_flag own;
    // A caller's flag is used directly, not copied. When Ctrl-C interrupts this call,
    // run_interruptible raises that same flag, which also stops other calls that share it. The
    // local flag serves this call alone.
    stop_flag* flag = stop.is_none() ? &own : stop.cast<stop_flag*>();
    // The array pointers are fetched here, under the GIL; the lambda below runs without it and
    // must not use the Python objects.
    const row_job<R> job{x.data(), y.is_none() ? nullptr : imag.data(), n, bins, &s, out.mutable_data(),
                         &flag->raised};
    run_interruptible(
        [&] {
            frontend::parallel_for(rows, [&](std::size_t row) { job.run(row); });
            // run_interruptible keeps the result in a std::optional, which cannot hold void, so
            // the lambda returns a value that nobody reads.
            return true;
        },
        seconds, flag);
    return out;
}

// Bins, offsets, frequencies and periods of the peaks of one spectrum.
template <class R>
py::tuple peaks(const py::array_t<double, py::array::c_style | py::array::forcecast>& f,
                const py::array_t<R, py::array::c_style | py::array::forcecast>& values,
                long long count)
{
    if (f.ndim() != 1 || values.ndim() != 1 || f.shape(0) != values.shape(0))
        raise(PyExc_ValueError, "find_peaks: f and P must be one-dimensional and of equal length");
    // A negative count would become a huge number in the cast to std::size_t below.
    if (count < 0) raise(PyExc_ValueError, "find_peaks: k = " + std::to_string(count) + " is negative");
    const auto found = frontend::find_peaks(f.data(), values.data(), static_cast<std::size_t>(f.shape(0)),
                                            static_cast<std::size_t>(count));
    // The arrays are sized by the peaks found, not by the count asked for. Index i means the same
    // peak in all four.
    const py::ssize_t k = static_cast<py::ssize_t>(found.size());
    py::array_t<py::ssize_t> bin(k);
    py::array_t<double> offset(k), frequency(k), period(k);
    for (py::ssize_t i = 0; i < k; ++i) {
        bin.mutable_at(i) = static_cast<py::ssize_t>(found[i].bin);
        offset.mutable_at(i) = found[i].offset;
        frequency.mutable_at(i) = found[i].frequency;
        period.mutable_at(i) = found[i].period;
    }
    return py::make_tuple(bin, offset, frequency, period);
}

}  // namespace

void bind_spectra(py::module_& m)
{
    m.def("window", &window, py::arg("mode"), py::arg("n"), py::arg("values"),
          "The weights the library applies to n samples in this mode (vesk4::window_weights).");
    m.def("periodogram_frequencies", &frequencies, py::arg("p"), py::arg("onesided"), py::arg("fs"),
          "The periodogram's frequencies: numpy.fft.rfftfreq or fftfreq(2**p, 1/fs), bit for bit.");
    // y has no default, so real samples need an explicit None. Without stop the call uses a flag
    // of its own.
    m.def("periodogram_rows_double", &periodogram_rows<double>, py::arg("x"), py::arg("y"),
          py::arg("mode"), py::arg("values"), py::arg("p"), py::arg("fs"), py::arg("detrend"),
          py::arg("onesided"), py::arg("scaling"), py::arg("stop") = py::none(),
          "The periodogram of each row of a (rows, n) float64 array, rows in parallel; Ctrl-C "
          "or a set StopFlag stops them.");
    m.def("periodogram_rows_long_double", &periodogram_rows<long double>, py::arg("x"), py::arg("y"),
          py::arg("mode"), py::arg("values"), py::arg("p"), py::arg("fs"), py::arg("detrend"),
          py::arg("onesided"), py::arg("scaling"), py::arg("stop") = py::none(),
          "The periodogram of each row of a (rows, n) longdouble array, rows in parallel; Ctrl-C "
          "or a set StopFlag stops them.");
    m.def("find_peaks_double", &peaks<double>, py::arg("f"), py::arg("values"), py::arg("count"),
          "(bins, offsets, frequencies, periods) of the count strongest local maxima.");
    m.def("find_peaks_long_double", &peaks<long double>, py::arg("f"), py::arg("values"),
          py::arg("count"),
          "(bins, offsets, frequencies, periods) of the count strongest local maxima.");
}

}  // namespace python
}  // namespace vesk4
