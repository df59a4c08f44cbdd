// frontend::frame_mean for Python (frame_mean.hpp): frames added as rows of
// a (frames, bins) array, in order, the mean read at any time.
#include "frame_mean.hpp"

#include <pybind11/numpy.h>

#include "errors.hpp"
#include "frontend/short_time/frame_mean.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

// Exposes the running mean to Python as one class for each of two precisions, both built by the
// same template. The Python object holds the C++ accumulator itself, so add() changes its state
// and the order of calls is the order of the frames. add() checks the array's shape, then feeds
// its rows one by one; mean() reads that state without changing it.
template <class R>
void bind_one(py::module_& m, const char* name)
{
    using mean = frontend::frame_mean<R>;
    py::class_<mean>(m, name, "The ordered mean of frames (frontend::frame_mean): blocks of 32 frames from the "
                              "first, added in order, the block sums in order, divided by the count.")
        .def(py::init<std::size_t>(), py::arg("bins"))
        .def_property_readonly("frames", &mean::frames, "Frames added so far.")
        .def(
            "add",
            [](mean& self, const py::array_t<R, py::array::c_style | py::array::forcecast>& frames) {
                // The dimension count is tested first, since asking a one-dimensional array for
                // shape(1) would throw an error of its own.
                if (frames.ndim() != 2 || static_cast<std::size_t>(frames.shape(1)) != self.bins())
                    raise(PyExc_ValueError, "FrameMean.add: frames must have shape (k, bins)");
                const R* rows = frames.data();
                // c_style makes the rows contiguous, so with 3 bins row 2 starts at element 6. An
                // array of shape (0, bins) adds nothing.
                for (py::ssize_t i = 0; i < frames.shape(0); ++i) self.add(rows + i * frames.shape(1));
            },
            py::arg("frames"), "Adds the rows of a (k, bins) array as the next k frames.")
        .def(
            "mean",
            [](const mean& self) {
                py::array_t<R> out(static_cast<py::ssize_t>(self.bins()));
                self.mean(out.mutable_data());
                return out;
            },
            "The mean of the frames so far (no frames: not defined).");
}

}  // namespace

void bind_frame_mean(py::module_& m)
{
    bind_one<double>(m, "FrameMeanDouble");
    bind_one<long double>(m, "FrameMeanLongDouble");
}

}  // namespace python
}  // namespace vesk4
