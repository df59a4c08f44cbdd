// Python warnings raised by the extension, attributed `stacklevel` frames up
// (the caller of the package's public function).
#ifndef VESK4_PYTHON_WARNINGS_HPP
#define VESK4_PYTHON_WARNINGS_HPP

#include <Python.h>

#include <string>

namespace vesk4 {
namespace python {

// Issues the warning; throws pybind11::error_already_set when the warning
// filters turn it into an error.  None for a stacklevel below 1 (the caller
// has warned already, on the thread whose caller it points at).  Needs the GIL.
void warn(PyObject* category, const std::string& text, int stacklevel);

// The RuntimeWarning of samples that are NaN or infinite (a complex sample
// counts once), as numpy warns of invalid values: the analysis still runs.
// Nothing when `count` is 0.
void warn_not_finite(long long count, long long samples, int stacklevel);

}  // namespace python
}  // namespace vesk4

#endif
