// Translation of the library's exceptions.  std::bad_array_new_length is a
// kind of std::bad_alloc, so it is caught first; pybind11's own exceptions
// derive from std::runtime_error and keep their own Python types.
#include "errors.hpp"

#include <new>
#include <stdexcept>
#include <string>

#include "vesk/cancel.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

void register_translations()
{
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const py::builtin_exception& e) {
            e.set_error();
        } catch (const vesk4::cancelled&) {
            // Only a caller that was asked to stop raises the flag.
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (const std::bad_array_new_length& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const std::bad_alloc& e) {
            PyErr_SetString(PyExc_MemoryError, e.what());
        } catch (const std::invalid_argument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const std::runtime_error& e) {
            PyErr_SetString(PyExc_RuntimeError, e.what());
        }
    });
}

void throw_for_test(const std::string& kind, const std::string& text)
{
    if (kind == "invalid_argument") throw std::invalid_argument(text);
    if (kind == "bad_array_new_length") throw std::bad_array_new_length();
    if (kind == "runtime_error") throw std::runtime_error(text);
    if (kind == "bad_alloc") throw std::bad_alloc();
    raise(PyExc_KeyError, "no such exception kind: " + kind);
}

void raise(PyObject* type, const std::string& text)
{
    PyErr_SetString(type, text.c_str());
    throw py::error_already_set();
}

}  // namespace python
}  // namespace vesk4
