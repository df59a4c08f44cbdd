// The chunked averages' side of frontend::frame_mean: block sums of a task's
// frames and the fold of one task's pieces into the running sum, so that a
// chain of tasks (vesk4.dask) adds every frame in the one order of the
// in-memory average.  Frames are rows of a C-contiguous (frames, values) array.
#include "frame_sums.hpp"

#include <pybind11/complex.h>
#include <pybind11/numpy.h>

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "errors.hpp"
#include "frontend/short_time/frame_mean.hpp"
#include "frontend/short_time/short_time_power.hpp"

namespace py = pybind11;

namespace vesk4 {
namespace python {

namespace {

template <class T>
using rows = py::array_t<T, py::array::c_style | py::array::forcecast>;

template <class T>
std::size_t width_of(const rows<T>& a, std::size_t values, const char* name)
{
    if (a.ndim() != 2) raise(PyExc_ValueError, std::string("frame sums: ") + name + " must be two-dimensional");
    if (values != 0 && static_cast<std::size_t>(a.shape(1)) != values)
        raise(PyExc_ValueError, std::string("frame sums: ") + name + " has another number of values");
    return static_cast<std::size_t>(a.shape(1));
}

// The sums of the whole blocks of frames_per_block rows from the first row.
template <class T>
py::array_t<T> block_sums(const rows<T>& frames)
{
    const std::size_t values = width_of(frames, 0, "frames");
    const std::size_t blocks = static_cast<std::size_t>(frames.shape(0)) / frontend::frames_per_block;
    py::array_t<T> out({static_cast<py::ssize_t>(blocks), static_cast<py::ssize_t>(values)});
    const T* in = frames.data();
    T* into = out.mutable_data();
    for (std::size_t b = 0; b < blocks; ++b) {
        frontend::frame_mean<T> block(values);
        for (std::size_t i = 0; i < frontend::frames_per_block; ++i)
            block.add(in + (b * frontend::frames_per_block + i) * values);
        std::copy(block.block_total().begin(), block.block_total().end(), into + b * values);
    }
    return out;
}

// The running mean after `blocks` whole blocks summing to total (None: none yet).
template <class T>
frontend::frame_mean<T> resumed(const py::object& total, std::size_t blocks, std::size_t values)
{
    if (blocks == 0) return frontend::frame_mean<T>(values);
    const rows<T> sum = total.cast<rows<T>>();
    if (sum.ndim() != 1 || static_cast<std::size_t>(sum.shape(0)) != values)
        raise(PyExc_ValueError, "frame sums: the running total has another number of values");
    return frontend::frame_mean<T>(std::vector<T>(sum.data(), sum.data() + values), blocks);
}

template <class T>
void add_each(frontend::frame_mean<T>& mean, const rows<T>& frames)
{
    for (py::ssize_t i = 0; i < frames.shape(0); ++i) mean.add(frames.data() + i * frames.shape(1));
}

// (total, blocks): the running sum after head's frames, the whole blocks'
// sums and tail's frames, in that order.
template <class T>
py::tuple fold(const py::object& total, std::size_t blocks, const rows<T>& head, const rows<T>& sums,
               const rows<T>& tail)
{
    const std::size_t values = width_of(head, 0, "head");
    width_of(sums, values, "sums");
    width_of(tail, values, "tail");
    frontend::frame_mean<T> mean = resumed<T>(total, blocks, values);
    add_each(mean, head);
    if (sums.shape(0) > 0 && mean.frames() % frontend::frames_per_block != 0)
        raise(PyExc_ValueError, "frame sums: block sums must start at a block's first frame");
    for (py::ssize_t b = 0; b < sums.shape(0); ++b)
        mean.add_block(sums.data() + b * static_cast<py::ssize_t>(values), frontend::frames_per_block);
    add_each(mean, tail);
    py::array_t<T> sum(static_cast<py::ssize_t>(values));
    if (mean.blocks() > 0) std::copy(mean.block_total().begin(), mean.block_total().end(), sum.mutable_data());
    return py::make_tuple(sum, mean.blocks(), mean.frames() % frontend::frames_per_block);
}

// The mean after `blocks` whole blocks summing to total and the open frames.
template <class T>
py::array_t<T> mean_of(const py::object& total, std::size_t blocks, const rows<T>& open)
{
    const std::size_t values = width_of(open, 0, "open");
    frontend::frame_mean<T> mean = resumed<T>(total, blocks, values);
    add_each(mean, open);
    if (mean.frames() == 0) raise(PyExc_ValueError, "frame sums: the mean of no frames");
    py::array_t<T> out(static_cast<py::ssize_t>(values));
    mean.mean(out.mutable_data());
    return out;
}

template <class T>
void bind_type(py::module_& m, const std::string& suffix)
{
    m.def(("_frame_block_sums_" + suffix).c_str(), &block_sums<T>, py::arg("frames"),
          "The ordered sums of the whole blocks of 32 rows of frames, from its first row.");
    m.def(("_frame_fold_" + suffix).c_str(), &fold<T>, py::arg("total"), py::arg("blocks"),
          py::arg("head"), py::arg("sums"), py::arg("tail"),
          "(total, blocks, open): the ordered running sum after head's frames, the block sums "
          "and tail's frames; open counts the frames of the block left open.");
    m.def(("_frame_mean_" + suffix).c_str(), &mean_of<T>, py::arg("total"), py::arg("blocks"),
          py::arg("open"), "The ordered mean after the whole blocks' total and the open frames.");
}

}  // namespace

void bind_frame_sums(py::module_& m)
{
    m.def("_frame_median_bias", &frontend::median_bias, py::arg("frames"),
          "The bias the in-memory median of that many frames is divided by.");
    bind_type<float>(m, "float32");
    bind_type<double>(m, "float64");
    bind_type<long double>(m, "longdouble");
    bind_type<std::complex<float>>(m, "complex64");
    bind_type<std::complex<double>>(m, "complex128");
    bind_type<std::complex<long double>>(m, "clongdouble");
}

}  // namespace python
}  // namespace vesk4
