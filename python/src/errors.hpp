// The library's exceptions as Python's: std::invalid_argument and
// std::bad_array_new_length become ValueError, std::runtime_error
// RuntimeError, std::bad_alloc MemoryError, each with the exception's text.
#ifndef VESK4_PYTHON_ERRORS_HPP
#define VESK4_PYTHON_ERRORS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void register_translations();

// Throws the named C++ exception (with `text` where it carries one), so that
// the tests can check every translation: "invalid_argument",
// "bad_array_new_length", "runtime_error", "bad_alloc".
[[noreturn]] void throw_for_test(const std::string& kind, const std::string& text);

// Raises a Python exception of the given type with the text.
[[noreturn]] void raise(PyObject* type, const std::string& text);

}  // namespace python
}  // namespace vesk4

#endif
