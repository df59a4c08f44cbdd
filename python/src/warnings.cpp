// Warnings of the extension.
#include "warnings.hpp"

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void warn(PyObject* category, const std::string& text, int stacklevel)
{
    if (stacklevel < 1) return;  // the caller has warned already
    // A negative return leaves a Python exception pending; error_already_set takes it over and
    // carries it through the C++ frames.
    if (PyErr_WarnEx(category, text.c_str(), stacklevel) < 0)
        throw pybind11::error_already_set();
}

void warn_not_finite(long long count, long long samples, int stacklevel)
{
    if (count == 0) return;
    // The noun follows samples and the verb follows count: 1 and 8 give "1 of 8 samples is not
    // finite".
    warn(PyExc_RuntimeWarning,
         std::to_string(count) + " of " + std::to_string(samples) +
             (samples == 1 ? " sample" : " samples") + (count == 1 ? " is" : " are") +
             " not finite (NaN or infinite); the results may be NaN or infinite",
         stacklevel);
}

}  // namespace python
}  // namespace vesk4
