// numpy.fft's one-dimensional transforms on vesk4::dft (fft.cpp).
#ifndef VESK4_PYTHON_FFT_HPP
#define VESK4_PYTHON_FFT_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

namespace py = pybind11;

// fft, ifft, rfft and irfft into the module.
void bind_fft(py::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
