// The extension's side of vesk4.spectrogram and vesk4.welch.
#ifndef VESK4_PYTHON_SHORT_TIME_HPP
#define VESK4_PYTHON_SHORT_TIME_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

// short_time_double, short_time_long_double: the frames' periodograms or their mean.
void bind_short_time(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
