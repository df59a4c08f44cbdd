// The extension module vesk4._vesk4: one analysis function and one result
// class per element type, and the front ends' shared helpers that the
// Python package uses (default exponent, frequency axis, valid tags).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>

#include "bindings.hpp"
#include "errors.hpp"
#include "frontend/axis.hpp"
#include "frontend/estimate.hpp"
#include "frontend/mode.hpp"
#include "spectra.hpp"
#include "short_time.hpp"

namespace py = pybind11;
using namespace vesk4;

namespace {

py::array_t<double> centred_frequencies(std::size_t nfft, double d)
{
    py::array_t<double> axis(static_cast<py::ssize_t>(nfft));
    double* f = axis.mutable_data();
    for (std::size_t k = 0; k < nfft; ++k) f[k] = frontend::centred_frequency(k, nfft, d);
    return axis;
}

}  // namespace

PYBIND11_MODULE(_vesk4, m)
{
    m.doc() = "The analyzer vesk4::vesk<T> for numpy arrays; use the package vesk4.";
    python::register_translations();
    python::bind_real(m);
    python::bind_complex(m);
    python::bind_spectra(m);
    python::bind_short_time(m);

    m.def("known_tags", &frontend::known_tags, "The valid mode tags, in the library's order.");
    m.def("default_exponent", &frontend::default_exponent, py::arg("n"),
          "The smallest p with 2**p >= n (0 for n <= 1).");
    m.def("centred_frequencies", &centred_frequencies, py::arg("nfft"), py::arg("d"),
          "Frequencies of the nfft positions of a centred spectrum, in cycles per unit of d.");
    m.def("available_memory", &frontend::available_memory,
          "Bytes of memory this process may still use (0 when unknown).");
    m.def("_throw_for_test", &python::throw_for_test, py::arg("kind"), py::arg("text"),
          "Throws the named C++ exception, to test its translation.");
}
