// The window weights of frontend/windows, registered on the extension for
// vesk4.get_window (python/vesk4/windows.py).
#ifndef VESK4_PYTHON_WINDOWS_HPP
#define VESK4_PYTHON_WINDOWS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void bind_windows(pybind11::module_& m);  // window_weights, window names

}  // namespace python
}  // namespace vesk4

#endif
