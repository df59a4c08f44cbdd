// The extension's side of vesk4.get_window: a window by name and parameters
// as float64 weights (frontend::window_weights), the prolate tapers, and what
// a name needs; a wrong parameter count is a TypeError, a refused value a
// ValueError.
#include "windows.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors.hpp"
#include "frontend/windows/window_weights.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {
namespace {

template <class F>
auto arity_as_type_error(F&& f)
{
    try {
        return f();
    } catch (const frontend::window_arity_error& e) {
        raise(PyExc_TypeError, e.what());
    }
}

py::array_t<double> weights(const std::string& name, const std::vector<double>& parameters,
                            std::size_t n, bool fftbins)
{
    std::vector<double> w = arity_as_type_error(
        [&] { return frontend::window_weights({name, parameters}, n, fftbins); });
    py::array_t<double> out(static_cast<py::ssize_t>(w.size()));
    std::copy(w.begin(), w.end(), out.mutable_data());
    return out;
}

}  // namespace

void bind_windows(py::module_& m)
{
    m.def("window_weights", &weights, py::arg("name"), py::arg("parameters"), py::arg("n"),
          py::arg("fftbins"), "The n float64 weights of a window by name and parameters.");
    m.def("canonical_window_name", &frontend::canonical_window_name, py::arg("name"),
          "The name a spelling stands for, or \"\" for an unknown name.");
    m.def("window_needs_parameters", &frontend::window_needs_parameters, py::arg("name"),
          "Whether the window's bare name is not enough.");
}

}  // namespace python
}  // namespace vesk4
