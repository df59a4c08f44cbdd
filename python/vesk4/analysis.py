"""``analyze``: one construction of the analyzer from numpy samples.

The samples' dtype picks the element type of the library; the arrays are
copied into the extension's own memory before the analyzer runs (with the
GIL released), so any array-like is accepted and none is kept.
"""

import operator

import numpy

from . import _vesk4
from .result import Result

_ELEMENT_OF_DTYPE = {
    numpy.dtype(numpy.float64): "double",
    numpy.dtype(numpy.longdouble): "long_double",
    numpy.dtype(numpy.complex128): "complex",
    numpy.dtype(numpy.clongdouble): "complex_long_double",
}

_INT_LIMIT = 2**31


def _samples(a, name):
    """a as a one-dimensional numeric numpy array (no copy when it is one)."""
    array = numpy.asarray(a)
    if array.dtype.kind not in "biufc":
        raise TypeError(f"{name}: samples must be numbers, got dtype {array.dtype}")
    if array.ndim != 1:
        raise ValueError(f"{name}: samples must be one-dimensional, got shape {array.shape}")
    return array


def _element_dtype(array):
    """The dtype of the library's element for a sample array's dtype."""
    if array.dtype.kind == "c":
        return numpy.dtype(numpy.clongdouble if array.dtype == numpy.clongdouble else numpy.complex128)
    return numpy.dtype(numpy.longdouble if array.dtype == numpy.longdouble else numpy.float64)


def split_samples(x, y=None):
    """Real and imaginary parts (y None for zero) and the element name, by the
    rules of ``analyze``."""
    x = _samples(x, "x")
    if y is None:
        if x.dtype.kind == "c":
            part = numpy.longdouble if x.dtype == numpy.clongdouble else numpy.float64
            return x.real.astype(part, copy=False), x.imag.astype(part, copy=False), \
                _ELEMENT_OF_DTYPE[numpy.dtype(part)]
        dtype = _element_dtype(x)
        return x.astype(dtype, copy=False), None, _ELEMENT_OF_DTYPE[dtype]
    y = _samples(y, "y")
    dtype = _element_dtype(x)
    if _element_dtype(y) != dtype:
        raise ValueError(f"x and y must have the same element type, got dtypes {x.dtype} and {y.dtype}")
    if x.shape != y.shape:
        raise ValueError(f"x and y must have the same shape, got {x.shape} and {y.shape}")
    return x.astype(dtype, copy=False), y.astype(dtype, copy=False), _ELEMENT_OF_DTYPE[dtype]


class Call:
    """The checked arguments of one construction: samples, element name,
    exponent, mode text and values."""

    __slots__ = ("x", "y", "element", "p", "mode", "values")

    def __init__(self, x, y, p, mode, values):
        self.x, self.y, self.element = split_samples(x, y)
        n = self.x.shape[0]
        if n >= _INT_LIMIT:
            raise ValueError(f"{n} samples exceed the limit of {_INT_LIMIT - 1}")
        if p is None:
            p = _vesk4.default_exponent(n)
        else:
            p = operator.index(p)
            if not -_INT_LIMIT <= p < _INT_LIMIT:
                raise ValueError(f"transform exponent p = {p} is out of range")
        if not isinstance(mode, str):
            raise TypeError(f"mode must be a str, got {type(mode).__name__}")
        self.p, self.mode, self.values = p, mode, [float(v) for v in values]

    def check(self, stacklevel):
        """The refusals and warnings of the construction, without it; the
        warnings attributed `stacklevel` frames above the caller."""
        _vesk4.check(self.element, self.mode, self.values, self.x.shape[0], self.p,
                     stacklevel + 1)

    def construct(self, stacklevel, stop=None):
        """The construction (its warnings as check's; none for stacklevel 0);
        a ``_vesk4.StopFlag`` stops it once set."""
        construct = getattr(_vesk4, "analyze_" + self.element)
        level = stacklevel + 1 if stacklevel > 0 else 0
        real_input = self.y is None and self.element in ("double", "long_double")
        return Result._from_analysis(construct(self.x, self.y, self.p, self.mode, self.values,
                                               level, stop), real_input)


def run(x, y, p, mode, values, stacklevel):
    """analyze() with its warnings attributed `stacklevel` frames above this one."""
    return Call(x, y, p, mode, values).construct(stacklevel + 1)


def analyze(x, y=None, p=None, mode="F0 raw", *values):
    """Analyse one block of samples; returns a ``vesk4.Result``.

    x, y
        One array: a complex array ``z`` is analysed as real parts ``z.real``
        and imaginary parts ``z.imag``, as ``numpy.fft.fft(z)`` takes it; a
        real array has zero imaginary parts.  Two arrays: the real and the
        imaginary parts, of equal shape.  The dtype picks the library's
        element type: float64 -> double, longdouble -> long double,
        complex128 -> duon<double>, clongdouble -> duon<long double> (for
        two arrays; x and y must map to the same one).  Other real dtypes
        are converted to float64, complex64 to complex128.  Any one-
        dimensional array-like is accepted (lists, strided or read-only
        arrays); the samples are copied before the analysis.
    p
        Transform exponent, N = 2**p; default the smallest p with 2**p >= n.
        Blocks longer than N are folded onto N entries.
    mode
        "raw" (scale to the block's power instead of smoothing) and exactly
        one tag of ``vesk4.TAGS``, separated by blanks: "F0" plain, "F8",
        "F16" polynomial windows, "GX" Gaussian window, "F1", "F2", "F4"
        derivative spectra, "FC", "FX", "FE", "FW" segmented spectra.
        Anything else is a ValueError that lists the valid tags.
    *values
        Up to four numbers, by mode (missing ones count as 0):
        "F0" ... "F16": inner and outer finishing width (in bins of the
        unpadded block); "GX": Gaussian width in samples, inner, outer;
        segmented: reference frequency (1 = half the sampling rate), segment
        scale sigma in samples, inner, outer.  Without "raw" the output is
        smoothed when 1.472 <= outer / inner <= 4.684; other widths leave it
        unsmoothed and unscaled, with a UserWarning.

    Raises ValueError for bad arguments and what the library refuses as
    invalid (its own text), RuntimeError for the library's runtime failures
    (e.g. "VESK4: sigma too large"), MemoryError before an analysis whose
    estimated memory exceeds what is available (naming both) and for an
    allocation that fails.  An analysis estimated to run long warns first.
    """
    return run(x, y, p, mode, values, stacklevel=2)
