// The extension's side of vesk4.istft and vesk4.lombscargle.
#ifndef VESK4_PYTHON_INVERSE_HPP
#define VESK4_PYTHON_INVERSE_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

// overlap_add_rows_double, overlap_add_rows_long_double, lombscargle.
void bind_inverse(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
