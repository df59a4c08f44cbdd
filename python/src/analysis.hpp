// One analysis as a Python object: the analyzer, owned, and read-only numpy
// views of its four arrays that keep it alive.  analyze<T> copies the samples
// into arrays of its own while it holds the GIL, then constructs without it,
// so the library never reads memory that Python may free or change meanwhile;
// Ctrl-C stops a long construction (interrupt.hpp).
#ifndef VESK4_PYTHON_ANALYSIS_HPP
#define VESK4_PYTHON_ANALYSIS_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "elements.hpp"
#include "frontend/spectra/construct.hpp"
#include "frontend/budget/memory_bound.hpp"
#include "interrupt.hpp"
#include "padding.hpp"
#include "slices.hpp"
#include "prepare.hpp"
#include "warnings.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace python {

namespace py = pybind11;

template <class T>
struct analysis {
    std::unique_ptr<vesk4::vesk<T>> analyzer;
    std::size_t work_length = 0;  // entries of re and im
    long long samples = 0;
    int exponent = 0;
    std::string mode;
};

// A read-only array over `length` elements at `data`, owned by `owner`:
// made with numpy's own constructor, without the WRITEABLE flag (pybind11's
// array_t costs more than the small construction it shows).
template <class T>
py::object view(const T* data, std::size_t length, py::handle owner)
{
    if (data == nullptr) return py::none();
    using scalar = typename element_traits<T>::scalar;
    static const py::dtype type = py::dtype::of<scalar>();  // kept for the process
    const auto& api = py::detail::npy_api::get();
    Py_ssize_t shape[1] = {static_cast<Py_ssize_t>(length)};
    Py_ssize_t strides[1] = {static_cast<Py_ssize_t>(sizeof(T))};
    auto a = py::reinterpret_steal<py::object>(api.PyArray_NewFromDescr_(
        api.PyArray_Type_, type.inc_ref().ptr(), 1, shape, strides,
        const_cast<void*>(static_cast<const void*>(data)), 0, nullptr));
    if (!a) throw py::error_already_set();
    if (api.PyArray_SetBaseObject_(a.ptr(), owner.inc_ref().ptr()) != 0) throw py::error_already_set();
    return a;
}

// The samples of a one-dimensional numpy array (any strides), as elements;
// each one that is not finite is marked in `bad`.
template <class T>
std::vector<T> copy_samples(const py::array_t<typename element_traits<T>::scalar, 0>& a,
                            std::vector<bool>& bad)
{
    const auto in = a.template unchecked<1>();
    std::vector<T> samples(static_cast<std::size_t>(in.shape(0)));
    for (py::ssize_t j = 0; j < in.shape(0); ++j) {
        samples[j] = element_traits<T>::element(in(j));
        if (!element_traits<T>::finite(in(j))) bad[j] = true;
    }
    return samples;
}

// x and y: one-dimensional arrays of the element's numpy type and of equal
// length (y may be None: zero imaginary parts); checked by the caller.
template <class T>
analysis<T> analyze(const py::array_t<typename element_traits<T>::scalar, 0>& x,
                    const py::object& y, int p, const std::string& mode,
                    const std::vector<double>& values, int stacklevel, stop_flag* stop)
{
    analysis<T> result;
    result.samples = x.shape(0);
    result.exponent = p;
    result.mode = mode;
    const prepared ready =
        prepare(element_traits<T>::kind, mode, values, result.samples, p, stacklevel);

    // An allocation that fails is reported with the estimate beside what is available.
    try {
        std::vector<bool> bad(static_cast<std::size_t>(result.samples), false);
        const std::vector<T> xs = copy_samples<T>(x, bad);
        const std::vector<T> ys =
            y.is_none()
                ? std::vector<T>(xs.size(), T(0))
                : copy_samples<T>(y.cast<py::array_t<typename element_traits<T>::scalar, 0>>(), bad);
        result.work_length = ready.about.work_length;
        result.analyzer = run_interruptible(
            [&] {
                std::unique_ptr<vesk4::vesk<T>> a = frontend::construct(
                    xs.data(), ys.data(), static_cast<int>(xs.size()), p, mode, ready.values);
                zero_padding(a->re, result.work_length);
                zero_padding(a->im, result.work_length);
                zero_padding(a->out_re, static_cast<std::size_t>(a->nfft));
                zero_padding(a->out_im, static_cast<std::size_t>(a->nfft));
                return a;
            },
            ready.seconds, stop);
        frontend::note_workers_started();
        warn_not_finite(static_cast<long long>(std::count(bad.begin(), bad.end(), true)),
                        result.samples, stacklevel);
    } catch (const std::bad_array_new_length&) {
        throw;
    } catch (const std::bad_alloc&) {
        raise_out_of_memory(ready.bytes);
    }
    return result;
}

template <class T>
void bind_element(py::module_& m)
{
    using A = analysis<T>;
    const std::string name = frontend::element_identifier(element_traits<T>::kind);
    py::class_<A>(m, ("Analysis_" + name).c_str(),
                  ("The analyzer of one construction on elements of type " + name +
                   "; its arrays are read-only views that keep it alive.")
                      .c_str())
        .def_property_readonly("re", [](py::object self) {
            const A& a = self.cast<const A&>();
            return view(a.analyzer->re, a.work_length, self);
        })
        .def_property_readonly("im", [](py::object self) {
            const A& a = self.cast<const A&>();
            return view(a.analyzer->im, a.work_length, self);
        })
        .def_property_readonly("out_re", [](py::object self) {
            const A& a = self.cast<const A&>();
            return view(a.analyzer->out_re, static_cast<std::size_t>(a.analyzer->nfft), self);
        })
        .def_property_readonly("out_im", [](py::object self) {
            const A& a = self.cast<const A&>();
            return view(a.analyzer->out_im, static_cast<std::size_t>(a.analyzer->nfft), self);
        })
        .def_property_readonly("nfft", [](const A& a) { return a.analyzer->nfft; })
        .def_property_readonly("pad_factor", [](const A& a) { return a.analyzer->pad_factor; })
        .def_property_readonly("rms", [](const A& a) { return a.analyzer->rms; })
        .def_property_readonly("raw", [](const A& a) { return a.analyzer->raw; })
        .def_readonly("samples", &A::samples)
        .def_readonly("exponent", &A::exponent)
        .def_readonly("mode", &A::mode)
        .def_property_readonly_static("element", [](py::object) {
            return frontend::element_name(element_traits<T>::kind);
        })
        .def("fields", [](py::object self) {
            const A& a = self.cast<const A&>();
            const auto& v = *a.analyzer;
            const std::size_t nfft = static_cast<std::size_t>(v.nfft);
            return py::make_tuple(view(v.re, a.work_length, self), view(v.im, a.work_length, self),
                                  view(v.out_re, nfft, self), view(v.out_im, nfft, self), v.nfft,
                                  v.pad_factor, v.rms, v.raw, a.mode,
                                  frontend::element_name(element_traits<T>::kind));
        }, "re, im, out_re, out_im, nfft, pad_factor, rms, raw, mode and element in one call "
           "(each attribute read on its own costs a call of the binding).");

    m.def(("analyze_slices_" + name).c_str(), &analyze_slices<T>, py::arg("x"), py::arg("y"),
          py::arg("p"), py::arg("mode"), py::arg("values"), py::arg("stacklevel"),
          py::arg("stop") = static_cast<stop_flag*>(nullptr),
          ("Constructions on elements of type " + name +
           " of every row of a two-dimensional array, on the library's threads; a StopFlag, "
           "when given, stops them once set.")
              .c_str());
    // The flag is taken as an object: pybind11 would look for a foreign type
    // (an AttributeError made and cleared) on every None passed as a pointer.
    using samples = py::array_t<typename element_traits<T>::scalar, 0>;
    m.def(("analyze_" + name).c_str(),
          [](const samples& x, const py::object& y, int p, const std::string& mode,
             const std::vector<double>& values, int stacklevel, const py::object& stop) {
              return analyze<T>(x, y, p, mode, values, stacklevel,
                                stop.is_none() ? nullptr : stop.cast<stop_flag*>());
          },
          py::arg("x"), py::arg("y"), py::arg("p"), py::arg("mode"), py::arg("values"),
          py::arg("stacklevel"), py::arg("stop") = py::none(),
          ("One construction on elements of type " + name +
           " (vesk4.analyze checks and converts the arguments); a StopFlag, when"
           " given, stops it once set.")
              .c_str());
}

}  // namespace python
}  // namespace vesk4

#endif
