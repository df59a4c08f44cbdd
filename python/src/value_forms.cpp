// The extension's side of vesk4's spectrogram modes and coherence: the forms
// of short-time values computed by frontend/short_time/value_forms, the code
// the command line runs, on rows of a C-contiguous array.
#include <pybind11/numpy.h>

#include <complex>
#include <string>

#include "errors.hpp"
#include "frontend/short_time/value_forms.hpp"
#include "windows.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {
namespace {

// The magnitudes, angles or unwrapped angles of each row of complex values.
template <class R>
py::array_t<R> forms(py::array_t<std::complex<R>, py::array::c_style> values, const std::string& name)
{
    const frontend::spectrogram_form form = frontend::spectrogram_form_from_name(name);
    if (values.ndim() != 2) raise(PyExc_ValueError, "spectrogram values: a 2-D array of rows is needed");
    const std::size_t rows = static_cast<std::size_t>(values.shape(0)), count = static_cast<std::size_t>(values.shape(1));
    py::array_t<R> out({values.shape(0), values.shape(1)});
    // std::complex<R> is laid out as two adjacent R, real part first, so the array can be read as
    // interleaved reals. This also relies on the c_style flag, which makes the rows follow one
    // another without gaps.
    const R* in = reinterpret_cast<const R*>(values.data());
    R* to = out.mutable_data();
    for (std::size_t i = 0; i < rows; ++i) {
        if (form == frontend::spectrogram_form::magnitude) {
            // Row i starts at real 2 * i * count of the input but at i * count of the output. With
            // count 3, row 2 starts at 12 and 6.
            frontend::magnitudes(in + 2 * i * count, count, to + i * count);
        } else {
            // Both angle and phase start from the angles; phase then unwraps them in place, one
            // row at a time, so no turn carries over from one row to the next.
            frontend::angles(in + 2 * i * count, count, to + i * count);
            if (form == frontend::spectrogram_form::phase) frontend::unwrap(to + i * count, count);
        }
    }
    return out;
}

// Pairs the three arrays element by element in C order. Only their total sizes are compared, so a
// 2 by 3 pxx goes with a pyy of 6 values, and the result takes the shape of pxx.
template <class R>
py::array_t<R> coherence(py::array_t<R, py::array::c_style> pxx, py::array_t<R, py::array::c_style> pyy,
                         py::array_t<std::complex<R>, py::array::c_style> pxy)
{
    const std::size_t count = static_cast<std::size_t>(pxx.size());
    if (static_cast<std::size_t>(pyy.size()) != count || static_cast<std::size_t>(pxy.size()) != count)
        raise(PyExc_ValueError, "coherence: Pxx, Pyy and Pxy must have one size");
    py::array_t<R> out(pxx.request().shape);
    frontend::coherence(pxx.data(), pyy.data(), reinterpret_cast<const R*>(pxy.data()), count, out.mutable_data());
    return out;
}

}  // namespace

void bind_value_forms(py::module_& m)
{
    // Each precision is registered under its own name, so the caller chooses it and pybind11's
    // overload resolution never has to.
    m.def("spectrogram_forms_double", &forms<double>, py::arg("values"), py::arg("form"),
          "|X|, its angle, or its angle unwrapped along each row (magnitude, angle, phase).");
    m.def("spectrogram_forms_long_double", &forms<long double>, py::arg("values"), py::arg("form"),
          "|X|, its angle, or its angle unwrapped along each row (magnitude, angle, phase).");
    m.def("coherence_double", &coherence<double>, py::arg("pxx"), py::arg("pyy"), py::arg("pxy"),
          "|Pxy|^2 / Pxx / Pyy, element by element.");
    m.def("coherence_long_double", &coherence<long double>, py::arg("pxx"), py::arg("pyy"), py::arg("pxy"),
          "|Pxy|^2 / Pxx / Pyy, element by element.");
}

}  // namespace python
}  // namespace vesk4
