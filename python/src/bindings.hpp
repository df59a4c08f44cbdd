// The module's parts, each registered by a function of its own.
#ifndef VESK4_PYTHON_BINDINGS_HPP
#define VESK4_PYTHON_BINDINGS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void bind_real(pybind11::module_& m);     // Analysis_double, analyze_double, long double alike
void bind_complex(pybind11::module_& m);  // Analysis_complex, ..., complex long double alike

}  // namespace python
}  // namespace vesk4

#endif
