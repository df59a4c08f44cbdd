// vesk4.spectrogram and vesk4.welch in the extension: the frames are read in
// place from the caller's array (held for the call, so it cannot be freed),
// analysed without the GIL on the library's threads (Ctrl-C stops them) and
// written straight into the numpy array that is returned.
#include "short_time.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "errors.hpp"
#include "interrupt.hpp"
#include "periodograms.hpp"
#include "frontend/estimate.hpp"
#include "frontend/memory_bound.hpp"
#include "frontend/short_time_power.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

// The samples of a one-dimensional array of R with a positive stride of whole
// elements; y (or None) must share x's shape and stride.
template <class R>
frontend::sample_view<R> view_of(const py::array& x, const py::object& y)
{
    auto fits = [](const py::array& a) {
        return a.dtype().equal(py::dtype::of<R>()) && a.ndim() == 1 && a.strides(0) > 0 &&
               a.strides(0) % static_cast<py::ssize_t>(sizeof(R)) == 0;
    };
    if (!fits(x)) raise(PyExc_ValueError, "short_time: x must be a one-dimensional array of the element's parts");
    frontend::sample_view<R> v;
    v.x = static_cast<const R*>(x.data());
    v.stride = static_cast<std::size_t>(x.strides(0)) / sizeof(R);
    if (!y.is_none()) {
        const py::array imag = y.cast<py::array>();
        if (!fits(imag) || imag.shape(0) != x.shape(0) || imag.strides(0) != x.strides(0))
            raise(PyExc_ValueError, "short_time: y must have the dtype, shape and stride of x");
        v.y = static_cast<const R*>(imag.data());
    }
    return v;
}

template <class R>
py::tuple short_time(const py::array& x, const py::object& y, double fs, const std::string& mode,
                     const std::vector<double>& values, long long nperseg, std::optional<long long> noverlap, int p,
                     const std::string& detrend, bool onesided, const std::string& scaling, bool average)
{
    if (x.ndim() != 1) raise(PyExc_ValueError, "short_time: x must be one-dimensional");
    const frontend::frame_cut cut = frontend::cut_frames(
        x.shape(0), nperseg, noverlap,
        average ? frontend::short_time_kind::average : frontend::short_time_kind::spectrogram);
    const frontend::sample_view<R> samples = view_of<R>(x, y);
    const frontend::periodogram_settings s =
        settings_of(mode, values, p, fs, detrend, onesided, scaling);
    frontend::check_short_time(cut, s);

    const std::size_t bins = frontend::periodogram_bins(s);
    const std::size_t rows = average ? 1 : cut.frames;
    const frontend::element type = sizeof(R) == sizeof(double) ? frontend::element::real
                                                                : frontend::element::extended;
    const double bytes = static_cast<double>(rows) * static_cast<double>(bins) * sizeof(R) +
                         frontend::short_time_work_bytes(type, cut, s, average);
    const std::string refusal = frontend::memory_refusal(
        bytes, bytes + frontend::thread_address_space(1), frontend::current_bound(bytes));
    if (!refusal.empty()) raise(PyExc_MemoryError, refusal);

    py::array_t<double> f(static_cast<py::ssize_t>(bins));
    frontend::periodogram_frequencies(s, f.mutable_data());
    const std::vector<double> times = frontend::frame_times(cut, fs);
    py::array_t<double> t(static_cast<py::ssize_t>(times.size()));
    std::copy(times.begin(), times.end(), t.mutable_data());
    py::array_t<R> out = average ? py::array_t<R>(static_cast<py::ssize_t>(bins))
                                 : py::array_t<R>({static_cast<py::ssize_t>(cut.frames),
                                                   static_cast<py::ssize_t>(bins)});
    R* into = out.mutable_data();
    // Without the GIL; Ctrl-C stops a long run between frames (interrupt.hpp).
    run_interruptible(
        [&] {
            if (average)
                frontend::welch(samples, cut, s, into);
            else
                frontend::spectrogram(samples, cut, s, into);
            return true;
        },
        frontend::short_time_seconds(type, cut, s), nullptr);
    return py::make_tuple(f, t, out);
}

template <class R>
void bind_one(py::module_& m, const char* name)
{
    m.def(name, &short_time<R>, py::arg("x"), py::arg("y"), py::arg("fs"), py::arg("mode"),
          py::arg("values"), py::arg("nperseg"), py::arg("noverlap"), py::arg("p"),
          py::arg("detrend"), py::arg("onesided"), py::arg("scaling"), py::arg("average"),
          "(f, t, S): the periodogram of every frame, S[frame, bin], or with average their mean "
          "S[bin] (vesk4.spectrogram and vesk4.welch check and convert the arguments).");
}

}  // namespace

void bind_short_time(py::module_& m)
{
    bind_one<double>(m, "short_time_double");
    bind_one<long double>(m, "short_time_long_double");
}

}  // namespace python
}  // namespace vesk4
