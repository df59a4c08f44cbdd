// The extension's side of SpectrogramStream.mean(): frontend::frame_mean, the
// order of every short-time average, fed the frames of a stream.
#ifndef VESK4_PYTHON_FRAME_MEAN_HPP
#define VESK4_PYTHON_FRAME_MEAN_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

// FrameMeanDouble, FrameMeanLongDouble.
void bind_frame_mean(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
