// read_file and file_figures of vesk4._vesk4: one input read by the shared
// readers without the GIL, its parts returned as numpy arrays.  The options
// come as text (vesk4.files turns keywords into it), so that both front ends
// parse them alike; the readers' faults become OSError (with the system's
// errno) and ValueError.
#include "readers.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "frontend/budget/estimate.hpp"
#include "prepare.hpp"
#include "frontend/readers/input_file.hpp"
#include "frontend/readers/retry_read.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

namespace readers = frontend::readers;

// An empty text means that the option was not given; rate uses an empty optional instead, so that
// 0 remains a value of its own. Whether im has entries also decides how many arrays read_file
// expects.
struct read_texts {
    std::vector<std::string> re, im;
    std::string time, channel, start, duration, delimiter;
    std::optional<double> rate;
    bool skip_bad = false;
};

// Turns the texts into the readers' request, leaving the request's own default wherever a text is
// empty. The parsers can throw, so both callers run this inside guarded. It touches only C++ data,
// which is what lets them call it with the GIL released.
readers::read_request request_of(const read_texts& t, bool complex)
{
    readers::read_request q;
    q.python_names = true;
    for (const std::string& r : t.re) q.re.push_back({r});
    for (const std::string& r : t.im) q.im.push_back({r});
    q.time.text = t.time;
    q.rate = t.rate;
    if (!t.channel.empty()) q.channel = readers::parse_channel("channel=", t.channel);
    if (!t.start.empty()) q.start = readers::parse_span("start=", t.start);
    if (!t.duration.empty()) q.duration = readers::parse_span("duration=", t.duration);
    if (!t.delimiter.empty()) q.separator = readers::parse_delimiter("delimiter=", t.delimiter);
    q.skip_bad = t.skip_bad;
    q.complex_elements = complex;
    return q;
}

// Runs a reading step, its faults raised as Python exceptions.
template <class F>
auto guarded(F step)
{
    // A step may throw while its gil_scoped_release is in scope. Unwinding destroys that object
    // first, so the handlers below hold the GIL again when they set a Python error.
    try {
        return step();
    } catch (const readers::open_error& e) {
        // The pair (code, message) becomes the arguments of OSError, from which Python picks the
        // subclass for the errno: ENOENT arrives as FileNotFoundError.
        PyErr_SetObject(PyExc_OSError, py::make_tuple(e.code, e.what()).ptr());
        throw py::error_already_set();
    } catch (const readers::input_error& e) {
        raise(PyExc_ValueError, e.what());
    } catch (const readers::request_error& e) {
        raise(PyExc_ValueError, e.what());
    }
    // Closes the path after the handlers, since the function must either return a value of the
    // deduced type or throw.
    throw std::logic_error("unreachable");
}

template <class R>
py::object array_of(std::vector<R>& values)
{
    // None stands both for a part that was not read and for one without samples, so callers cannot
    // tell the two apart from this value.
    if (values.empty()) return py::none();
    py::array_t<R> a(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    // Swapping with an empty vector gives the memory back at once, where clear() would keep the
    // capacity. check_reading counts on this when it allows for a single extra copy.
    std::vector<R>().swap(values);
    return std::move(a);
}

// Empties s as it goes: after the four calls of array_of its vectors hold nothing, so s cannot be
// used for its samples again. Needs the GIL, as it builds Python objects throughout.
template <class R>
py::dict parts_of(readers::samples<R>& s, frontend::element type)
{
    py::dict d;
    d["element"] = frontend::element_name(type);
    d["re0"] = array_of(s.re[0]);
    d["re1"] = array_of(s.re[1]);
    d["im0"] = array_of(s.im[0]);
    d["im1"] = array_of(s.im[1]);
    d["interval"] = s.interval;
    d["skipped"] = s.skipped;
    d["skipped_infinite"] = s.skipped_infinite;
    d["skipped_text"] = s.skipped ? readers::skipped_text(s.skipped, s.skipped_infinite) : std::string();
    d["column_note"] = s.column_note;
    return d;
}

frontend::element element_from_name(const std::string& name)
{
    if (const std::optional<frontend::element> type = frontend::element_named(name)) return *type;
    raise(PyExc_ValueError, "unknown element type \"" + name + "\"");
    return frontend::element::real;
}

// The samples of one file; element "" takes it from a numpy file's values
// (double for text and audio).
py::dict read_file(const std::string& path, const std::string& element_text, const read_texts& t)
{
    return guarded([&]() {
        using frontend::element;
        std::optional<element> type;
        if (!element_text.empty()) type = element_from_name(element_text);
        // With no element named, the first opening asks for real elements; the figures of the file
        // then settle the type below.
        const bool complex = type && frontend::is_complex(*type);
        std::unique_ptr<readers::input_file> input;
        {
            py::gil_scoped_release unlocked;
            input = std::make_unique<readers::input_file>(path, request_of(t, complex));
        }
        // The two flags of the figures choose among four types: complex elements without extended
        // precision give element::complex, extended precision alone gives element::extended.
        if (!type) {
            // A second look with complex elements when the file asks for them.
            const readers::input_figures& f = input->figures();
            type = f.complex_elements ? (f.extended ? element::complex_extended : element::complex)
                                      : (f.extended ? element::extended : element::real);
            if (f.complex_elements) {
                // The first reader was opened with a request for real elements and cannot serve.
                // It is released before the second opens, so the file is not held twice.
                input.reset();
                py::gil_scoped_release unlocked;
                input = std::make_unique<readers::input_file>(path, request_of(t, true));
            }
        }
        const bool extended = *type == element::extended || *type == element::complex_extended;
        const bool complex_parts = frontend::is_complex(*type);
        // Complex elements double the count, and so does a separate imaginary input: a complex
        // type with im given makes 2 * 2 = 4 arrays, a real type without it makes 1.
        const int parts = (complex_parts ? 2 : 1) * (t.im.empty() ? 1 : 2);
        // Must stay between opening and reading: it needs the figures that opening provides, and
        // has to raise before the samples take up memory. It also needs the GIL, so it sits
        // outside the unlocked scopes.
        check_reading(path, input->figures(), parts, extended ? sizeof(long double) : sizeof(double));
        if (extended) {
            readers::samples<long double> s;
            {
                // The inner scope ends before parts_of, which must hold the GIL to create its
                // arrays.
                py::gil_scoped_release unlocked;
                s = input->read<long double>();
            }
            return parts_of(s, *type);
        }
        readers::samples<double> s;
        {
            py::gil_scoped_release unlocked;
            s = input->read<double>();
        }
        return parts_of(s, *type);
    });
}

// What the memory estimate needs before the samples are read.
py::dict file_figures(const std::string& path, const read_texts& t)
{
    // Opens the input as read_file does, but stops at the figures and never calls read. The
    // request asks for real elements whatever the file holds.
    return guarded([&]() {
        std::unique_ptr<readers::input_file> input;
        {
            py::gil_scoped_release unlocked;
            input = std::make_unique<readers::input_file>(path, request_of(t, false));
        }
        const readers::input_figures& f = input->figures();
        static const char* const kinds[] = {"text", "audio", "npy", "npz"};
        py::dict d;
        // The names are indexed by the value of f.kind, so their order must follow that
        // enumeration, and a new kind needs a name here.
        d["kind"] = kinds[static_cast<int>(f.kind)];
        d["bytes"] = f.bytes ? py::object(py::int_(*f.bytes)) : py::object(py::none());
        // A negative count means unknown and becomes None; a count of 0 is passed on as 0. Both
        // arms are wrapped in py::object because a conditional needs one common type.
        d["most_samples"] = f.most_samples >= 0 ? py::object(py::int_(f.most_samples)) : py::object(py::none());
        d["rate"] = f.rate;
        d["channels"] = f.channels;
        return d;
    });
}

// A read interrupted by a signal: the interpreter's handlers run (the
// reading thread holds no GIL then), and a handler that raised
// (KeyboardInterrupt) stops the read with its exception.
void check_signals_during_read()
{
    // The Python error travels inside the C++ exception, so it survives the release of the lock on
    // the way out. guarded has no handler for this type and lets it pass to pybind11. Python runs
    // signal handlers on its main thread only, so a read on another thread finds nothing to do
    // here.
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

}  // namespace

void bind_readers(py::module_& m)
{
    // Sets one hook for the whole process, so it is in place before Python code can start a read.
    readers::read_interruption_check() = check_signals_during_read;
    // The lists re and im are converted by copy on each access, so Python code must assign a whole
    // list; appending to options.re changes only a temporary one. The class is registered before
    // the functions that take it, so their generated signatures show its Python name.
    py::class_<read_texts>(m, "ReadOptions", "The reading options as text, as vesk4.files builds them.")
        .def(py::init<>())
        .def_readwrite("re", &read_texts::re)
        .def_readwrite("im", &read_texts::im)
        .def_readwrite("time", &read_texts::time)
        .def_readwrite("channel", &read_texts::channel)
        .def_readwrite("start", &read_texts::start)
        .def_readwrite("duration", &read_texts::duration)
        .def_readwrite("delimiter", &read_texts::delimiter)
        .def_readwrite("rate", &read_texts::rate)
        .def_readwrite("skip_bad", &read_texts::skip_bad);
    m.def("read_file", &read_file, py::arg("path"), py::arg("element"), py::arg("options"),
          "The samples of one file by the shared readers: a dict of the parts re0, re1, im0, im1 "
          "(arrays or None), element, interval, skipped, skipped_infinite, skipped_text, column_note "
          "(why the default column was chosen, or \"\").");
    m.def("file_figures", &file_figures, py::arg("path"), py::arg("options"),
          "What is known of a file before its samples are read: kind, bytes, most_samples, "
          "rate, channels.");
}

}  // namespace python
}  // namespace vesk4
