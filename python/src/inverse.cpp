// vesk4.istft's overlap-add and vesk4.lombscargle in the extension: the
// work without the GIL on the library's threads (frontend/short_time/overlap_add.hpp,
// frontend/periodogram/lombscargle.hpp).
#include "inverse.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "errors.hpp"
#include "frontend/periodogram/lombscargle.hpp"
#include "frontend/short_time/overlap_add.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

// z: C-contiguous (rows, frames, bins, 2) parts of the frames' spectra.
// Returns (x_re, x_im or None, norm): the rows' overlap-added samples and
// the squared weights added at each sample.
template <class R>
py::tuple overlap_add_rows(const py::array_t<R, py::array::c_style>& z, long long nfft, bool onesided,
                           const std::vector<double>& window, long long step, double scale)
{
    if (z.ndim() != 4 || z.shape(3) != 2) raise(PyExc_ValueError, "overlap_add_rows: z must be (rows, frames, bins, 2)");
    // Both arrive signed so that a negative value is refused here; cast to std::size_t first, it
    // would turn into a huge length or step.
    if (nfft < 1 || step < 1) raise(PyExc_ValueError, "overlap_add_rows: nfft and the step must be positive");
    frontend::overlap_add_settings s;
    s.nfft = static_cast<std::size_t>(nfft);
    s.bins = static_cast<std::size_t>(z.shape(2));
    s.onesided = onesided;
    s.window = window;
    s.step = static_cast<std::size_t>(step);
    s.scale = scale;
    // frames and bins come from the array's shape, and the output length follows from the settings
    // and the frame count alone, so all rows share one length.
    const std::size_t rows = static_cast<std::size_t>(z.shape(0)), frames = static_cast<std::size_t>(z.shape(1));
    const std::size_t length = frontend::overlap_add_length(s, frames);
    py::array_t<R> re({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(length)});
    py::array_t<R> im;
    // For one-sided spectra im keeps its default, empty state, and the null out_im below tells
    // overlap_add that there is no imaginary part to write.
    if (!onesided) im = py::array_t<R>({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(length)});
    py::array_t<double> norm(static_cast<py::ssize_t>(length));
    const R* in = z.data();
    R* out_re = re.mutable_data();
    // The raw pointers are taken while the GIL is still held, because the block below must not
    // touch Python objects.
    R* out_im = onesided ? nullptr : im.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // Each row covers frames * bins * 2 values of R: with 3 frames of 5 bins, row 1 starts at
        // in + 30. The output rows are length samples apart.
        for (std::size_t r = 0; r < rows; ++r)
            frontend::overlap_add(in + r * frames * s.bins * 2, frames, s, out_re + r * length,
                                  out_im ? out_im + r * length : nullptr);
        // The norm depends on the settings and the frame count, not on the samples, so one array
        // computed once serves all rows.
        frontend::overlap_norm(s, frames, norm.mutable_data());
    }
    return py::make_tuple(re, onesided ? py::object(py::none()) : py::object(im), norm);
}

py::array_t<double> lombscargle(const py::array_t<double, py::array::c_style>& t,
                                const py::array_t<double, py::array::c_style>& y,
                                const py::array_t<double, py::array::c_style>& freqs)
{
    if (t.ndim() != 1 || y.ndim() != 1 || freqs.ndim() != 1)
        raise(PyExc_ValueError, "lombscargle: x, y and freqs must be one-dimensional");
    // Only t's length is passed on, so y must match it or the loop over samples would read past
    // its end.
    if (t.shape(0) != y.shape(0)) raise(PyExc_ValueError, "Input arrays do not have the same size.");
    py::array_t<double> out(freqs.shape(0));
    {
        py::gil_scoped_release unlocked;
        frontend::lombscargle(t.data(), y.data(), static_cast<std::size_t>(t.shape(0)), freqs.data(),
                              static_cast<std::size_t>(freqs.shape(0)), out.mutable_data());
    }
    return out;
}

}  // namespace

void bind_inverse(py::module_& m)
{
    // These array parameters lack forcecast, unlike those of FrameMean.add: a cast that numpy does
    // not call safe, such as longdouble to double, ends in a TypeError and not in silent rounding.
    m.def("overlap_add_rows_double", &overlap_add_rows<double>, py::arg("z"), py::arg("nfft"),
          py::arg("onesided"), py::arg("window"), py::arg("step"), py::arg("scale"),
          "(x_re, x_im or None, norm): the frames' inverse transforms overlap-added.");
    m.def("overlap_add_rows_long_double", &overlap_add_rows<long double>, py::arg("z"), py::arg("nfft"),
          py::arg("onesided"), py::arg("window"), py::arg("step"), py::arg("scale"),
          "(x_re, x_im or None, norm): the frames' inverse transforms overlap-added.");
    m.def("lombscargle", &lombscargle, py::arg("x"), py::arg("y"), py::arg("freqs"),
          "The Lomb-Scargle periodogram at the angular frequencies freqs.");
}

}  // namespace python
}  // namespace vesk4
