// The extension's side of the chunked averages of vesk4.dask.
#ifndef VESK4_PYTHON_FRAME_SUMS_HPP
#define VESK4_PYTHON_FRAME_SUMS_HPP

#include <pybind11/pybind11.h>

namespace vesk4 {
namespace python {

// _frame_block_sums_*, _frame_fold_*, _frame_mean_*: frontend::frame_mean for
// frames cut into tasks, one set per value type (float32 ... clongdouble).
void bind_frame_sums(pybind11::module_& m);

}  // namespace python
}  // namespace vesk4

#endif
