// The spectra in the user's terms, registered on the extension: window
// weights, periodograms of many rows on the library's threads, frequency
// axes and peaks (frontend/periodogram.hpp, frontend/peaks.hpp).
#ifndef VESK4_PYTHON_PERIODOGRAMS_HPP
#define VESK4_PYTHON_PERIODOGRAMS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void bind_spectra(pybind11::module_& m);  // window, periodogram_rows, ..., find_peaks

}  // namespace python
}  // namespace vesk4

#endif
