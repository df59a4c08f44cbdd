// The readers both front ends share (frontend/readers/), for
// vesk4.analyze_file and vesk4.read_file.
#ifndef VESK4_PYTHON_READERS_HPP
#define VESK4_PYTHON_READERS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

void bind_readers(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
