// The extension module vesk4._vesk4: one analysis function and one result
// class per element type, and the front ends' shared helpers that the
// Python package uses (default exponent, frequency axis, valid tags).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <limits>

#include "bindings.hpp"
#include "errors.hpp"
#include "fft.hpp"
#include "interrupt.hpp"
#include "prepare.hpp"
#include "warnings.hpp"
#include "readers.hpp"
#include "frontend/spectra/axis.hpp"
#include "frontend/budget/estimate.hpp"
#include "frontend/spectra/mode.hpp"
#include "frontend/text/printable.hpp"
#include "periodograms.hpp"
#include "windows.hpp"
#include "frontend/spectra/value_names.hpp"
#include "prepare.hpp"
#include "warnings.hpp"
#include "vesk/parallel.hpp"
#include "vesk/version.hpp"
#include "short_time.hpp"
#include "frame_sums.hpp"
#include "frame_mean.hpp"
#include "inverse.hpp"

namespace py = pybind11;
using namespace vesk4;

namespace {

// Builds the extension module when Python imports it. Initialization first sets up what later
// calls rely on, the exception translations and the identity of the main thread, then lets each
// binding function add its own part to the same module object, and last adds the small shared
// helpers and constants. The helpers before it adapt library calls to Python values: an array
// filled in place, a dry run of the analysis checks, and a thread count checked before it reaches
// the process-wide setting.
py::array_t<double> centred_frequencies(std::size_t nfft, double d)
{
    py::array_t<double> axis(static_cast<py::ssize_t>(nfft));
    double* f = axis.mutable_data();
    for (std::size_t k = 0; k < nfft; ++k) f[k] = frontend::centred_frequency(k, nfft, d);
    return axis;
}

// The checks and warnings of one analysis without the analysis; element as
// the analyze_* functions name it.
void check(const std::string& name, const std::string& mode, const std::vector<double>& values,
           long long n, int p, int stacklevel)
{
    // A name that is not a known element identifier raises no error here; it is checked as the
    // real type.
    const frontend::element type = frontend::element_of_identifier(name).value_or(frontend::element::real);
    python::prepare(type, mode, values, n, p, stacklevel);
}

// The library's thread count; None restores the default.
void set_threads(const py::object& count)
{
    // The library takes 0 as its default. A caller can reach it only through None, because the
    // range check below refuses a numeric 0.
    if (count.is_none()) {
        vesk4::set_thread_count(0);
        return;
    }
    // bool is a subclass of int in Python and has __index__, so without the first test True would
    // pass as one thread. The second test refuses floats, even 4.0, and strings, but accepts numpy
    // integers, which have __index__ too.
    if (PyBool_Check(count.ptr()) || !PyIndex_Check(count.ptr()))
        throw py::type_error("set_threads: the thread count must be a whole number or None, got " +
                             std::string(py::str(py::type::of(count).attr("__name__"))));
    // The comparison is made between Python integers, which have no size limit, so a count such as
    // 2**40 is refused with a ValueError before the cast to int, which could not hold it.
    const py::int_ value(count);
    if (value < py::int_(1) || value > py::int_(std::numeric_limits<int>::max()))
        throw py::value_error("set_threads: the thread count must be at least 1, got " +
                              std::string(py::repr(value)) + " (None restores the default)");
    vesk4::set_thread_count(value.cast<int>());
}

}  // namespace

PYBIND11_MODULE(_vesk4, m)
{
    m.doc() = "The analyzer vesk4::vesk<T> for numpy arrays; use the package vesk4.";
    python::register_translations();
    // Must run before any construction: on_main_thread() compares against the identifier stored
    // here, which is 0 until then. Without it run_interruptible would treat the main thread as any
    // other, run the work in place and leave Ctrl-C without effect until it ends.
    python::remember_main_thread();
    // The flag is atomic, so set() on one Python thread is seen by workers that run without the
    // GIL. Python gets no method to clear it: a set flag stays set, and a later call given the
    // same object is stopped as well. periodogram_rows casts its stop argument to this type, which
    // needs the class registered.
    py::class_<python::stop_flag>(m, "StopFlag",
                                  "A flag that stops the constructions given it once set.")
        .def(py::init<>())
        .def("set", [](python::stop_flag& f) { f.raised = true; }, "Stop the constructions.")
        .def("is_set", [](const python::stop_flag& f) { return f.raised.load(); },
             "Whether set() was called.");
    python::bind_real(m);
    python::bind_complex(m);
    python::bind_spectra(m);
    python::bind_windows(m);
    python::bind_value_forms(m);
    python::bind_short_time(m);
    python::bind_frame_sums(m);
    python::bind_frame_mean(m);
    python::bind_inverse(m);
    python::bind_readers(m);
    python::bind_fft(m);

    m.def("warn_not_finite", &python::warn_not_finite, py::arg("count"), py::arg("samples"),
          py::arg("stacklevel"),
          "The RuntimeWarning of an analysis of `samples` samples, `count` not finite (none for 0).");
    m.def("check", &check, py::arg("element"), py::arg("mode"), py::arg("values"), py::arg("n"),
          py::arg("p"), py::arg("stacklevel"),
          "The refusals and warnings of an analysis (warnings at stacklevel), without it.");
    // Returns the parsed choice as a plain tuple, so mode_choice itself needs no Python class.
    m.def(
        "check_mode",
        [](const std::string& text) {
            const frontend::mode_choice choice = frontend::check_mode(text);
            return py::make_tuple(choice.tag, choice.raw);
        },
        py::arg("text"), "(tag, raw) of a mode text; ValueError unless it is one tag and raw.");
    m.def("printable", [](const std::string& text) { return frontend::printable(text); }, py::arg("text"),
          "Text made safe to print in a message: control characters, bidirectional controls and "
          "bytes that are not UTF-8 as escapes (the front ends' one rule).");
    m.def("known_tags", &frontend::known_tags, "The valid mode tags, in the library's order.");
    m.def("value_names", &python::mode_value_names, py::arg("mode"),
          "The names of the values the mode takes, in the constructor's order.");
    m.def("all_value_names", &frontend::all_value_names, "Every name of a mode value.");
    m.def("version", &vesk4::version, "The version of the loaded library, e.g. \"4.0.0\".");
    m.def("set_threads", &set_threads, py::arg("count"),
          "Threads of the library's parallel loops, for the whole process; None: the default.");
    m.def("get_threads", &vesk4::thread_count,
          "Threads one parallel loop of the library uses, the calling thread included.");
    // The element types' names as typed and their identifiers, in the order
    // real, extended, complex, complex_extended (frontend/spectra/elements.hpp).
    py::list elements;
    // Copied into a Python list once, at import; the package reads the names from there without
    // calling the library again.
    for (const frontend::element_names& e : frontend::element_table)
        elements.append(py::make_tuple(e.name, e.identifier));
    m.attr("element_names") = elements;
    // The library's limits, as its description states them (vesk/describe.hpp).
    m.attr("max_exponent") = vesk4::max_exponent;
    m.attr("lowest_width_ratio") = vesk4::lowest_width_ratio;
    m.attr("highest_width_ratio") = vesk4::highest_width_ratio;
    m.def("default_exponent", &frontend::default_exponent, py::arg("n"),
          "The smallest p with 2**p >= n (0 for n <= 1).");
    m.def("centred_frequencies", &centred_frequencies, py::arg("nfft"), py::arg("d"),
          "Frequencies of the nfft positions of a centred spectrum, in cycles per unit of d.");
    // A result of 0 means unknown, so callers must not read it as no memory left.
    m.def("available_memory", &frontend::available_memory,
          "Bytes of memory this process may still use (0 when unknown).");
    m.def("_throw_for_test", &python::throw_for_test, py::arg("kind"), py::arg("text"),
          "Throws the named C++ exception, to test its translation.");
}
