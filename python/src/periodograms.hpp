// The spectra in the user's terms, registered on the extension: window
// weights, periodograms of many rows on the library's threads, frequency
// axes and peaks (frontend/periodogram/periodogram.hpp, frontend/spectra/peaks.hpp).
#ifndef VESK4_PYTHON_PERIODOGRAMS_HPP
#define VESK4_PYTHON_PERIODOGRAMS_HPP

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "frontend/periodogram/periodogram.hpp"

namespace vesk4 {
namespace python {

void bind_spectra(pybind11::module_& m);  // window, periodogram_rows, ..., find_peaks

// The settings of a periodogram from the module's arguments (detrend and
// scaling by name); checked by the caller, which knows what it will cut.
frontend::periodogram_settings settings_of(const std::string& mode, const std::vector<double>& values,
                                           int p, double fs, const std::string& detrend,
                                           bool onesided, const std::string& scaling);

}  // namespace python
}  // namespace vesk4

#endif
