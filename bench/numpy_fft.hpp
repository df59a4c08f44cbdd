// numpy.fft.fft timed inside the benchmark process: an embedded Python
// interpreter (Debian's, with its numpy) transforms a complex128 array of the
// benchmark's samples, so that its repetitions interleave with ours.
#ifndef VESK4_BENCH_NUMPY_FFT_HPP
#define VESK4_BENCH_NUMPY_FFT_HPP

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support.hpp"

namespace bench {

// The interpreter, started at first use and kept for the process; null
// members when numpy cannot be imported (the benchmarks then skip).
class numpy_session {
public:
    static numpy_session& get()
    {
        static numpy_session session;
        return session;
    }

    bool ready() const { return fft_ != nullptr; }

    // A complex128 array of 2^p samples (real parts samples(n, 1), imaginary
    // parts samples(n, 2)), made once per size and kept.
    PyObject* input(int p)
    {
        PyObject*& array = inputs_[p];
        if (array) return array;
        const std::size_t n = std::size_t(1) << p;
        const std::vector<double> x = samples(n, 1), y = samples(n, 2);
        PyObject* re = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(x.data()),
                                                 static_cast<Py_ssize_t>(n * sizeof(double)));
        PyObject* im = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(y.data()),
                                                 static_cast<Py_ssize_t>(n * sizeof(double)));
        array = PyObject_CallFunctionObjArgs(make_, re, im, nullptr);
        Py_XDECREF(re);
        Py_XDECREF(im);
        if (!array) PyErr_Print();
        return array;
    }

    PyObject* fft() const { return fft_; }

private:
    numpy_session()
    {
        Py_InitializeEx(0);
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* done = PyRun_String(
            "import numpy\n"
            "def make(re, im):\n"
            "    a = numpy.empty(len(re) // 8, dtype=numpy.complex128)\n"
            "    a.real = numpy.frombuffer(re, dtype=numpy.float64)\n"
            "    a.imag = numpy.frombuffer(im, dtype=numpy.float64)\n"
            "    return a\n"
            "fft = numpy.fft.fft\n",
            Py_file_input, globals, globals);
        if (!done) {
            PyErr_Print();
            std::fprintf(stderr, "numpy rows skipped: numpy does not import\n");
            return;
        }
        Py_DECREF(done);
        make_ = PyDict_GetItemString(globals, "make");
        fft_ = PyDict_GetItemString(globals, "fft");
        Py_XINCREF(make_);
        Py_XINCREF(fft_);
    }

    PyObject* make_ = nullptr;
    PyObject* fft_ = nullptr;
    std::map<int, PyObject*> inputs_;
};

// One numpy.fft.fft of 2^p complex128 values (single-threaded), the result
// array made and released as a Python caller sees it.
inline void numpy_fft(benchmark::State& state, int p)
{
    numpy_session& session = numpy_session::get();
    PyObject* in = session.ready() ? session.input(p) : nullptr;
    if (!in) {
        state.SkipWithError("numpy.fft not available");
        return;
    }
    for (auto _ : state) {
        PyObject* out = PyObject_CallOneArg(session.fft(), in);
        if (!out) {
            PyErr_Print();
            state.SkipWithError("numpy.fft.fft failed");
            return;
        }
        Py_DECREF(out);
    }
}

}  // namespace bench

#endif
