// The window weights of frontend/windows, registered on the extension for
// vesk4.get_window (python/vesk4/windows.py), and the forms of short-time
// values both front ends show.
#ifndef VESK4_PYTHON_WINDOWS_HPP
#define VESK4_PYTHON_WINDOWS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void bind_windows(pybind11::module_& m);  // window_weights, window names

// The spectrogram's magnitude, angle and phase, and the coherence
// (frontend/short_time/value_forms; value_forms.cpp).
void bind_value_forms(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
