"""``analyze``: constructions of the analyzer from numpy samples, of one
block or of every one-dimensional slice of an N-D array.

The samples' dtype picks the element type of the library.  One block is
copied into the extension's own memory before the analyzer runs (with the
GIL released); the slices of an N-D array are read where they lie, as numpy
reads its arrays, while they are analysed in parallel on the library's
threads.
"""

import operator

import numpy

from . import _elements, _vesk4
from .mode_values import names_of, ordered
from .result import Result

try:  # numpy 2
    from numpy.lib.array_utils import normalize_axis_index
except ImportError:
    from numpy.core.multiarray import normalize_axis_index

_ELEMENT_OF_DTYPE = _elements.IDENTIFIER_OF_DTYPE

_INT_LIMIT = 2**31

# One block of float64 or complex128 samples with the mode's defaults takes
# the short way of analyze(): the same calls as Call, without its general
# checks (they cost more than a small construction).
_FAST_DTYPES = {numpy.dtype(numpy.float64): True, numpy.dtype(numpy.complex128): False}


def _samples(a, name):
    """a as a numeric numpy array of at least one dimension (no copy when it is one)."""
    array = numpy.asarray(a)
    if array.dtype.kind not in "biufc":
        raise TypeError(f"{name}: samples must be numbers, got dtype {array.dtype}")
    if array.ndim == 0:
        raise ValueError(f"{name}: samples must be at least one-dimensional, got a scalar")
    return array


def _element_dtype(array):
    """The dtype of the library's element for a sample array's dtype."""
    if array.dtype.kind == "c":
        return numpy.dtype(numpy.clongdouble if array.dtype == numpy.clongdouble else numpy.complex128)
    return numpy.dtype(numpy.longdouble if array.dtype == numpy.longdouble else numpy.float64)


def split_samples(x, y=None):
    """Real and imaginary parts (y None for zero) and the element name, by the
    rules of ``analyze``."""
    if y is not None and numpy.ndim(y) == 0:
        raise TypeError(f"y must be an array of imaginary parts, got the scalar {y!r}; "
                        "to give the transform exponent, write p=" + repr(y))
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


def _exponent(p, n):
    if p is None:
        return _vesk4.default_exponent(n)
    p = operator.index(p)
    if not -_INT_LIMIT <= p < _INT_LIMIT:
        raise ValueError(f"transform exponent p = {p} is out of range")
    return p


def _rows(a, axis, shape):
    """The slices of a along its (normalised) axis as the rows of a 2-D array
    (a view where the layout allows it)."""
    return None if a is None else numpy.moveaxis(a, axis, -1).reshape(shape)


class Call:
    """The checked arguments of one analysis (of one block, or of every slice
    of an N-D array): samples, element name, exponent, mode text, values in
    the constructor's order and axis."""

    __slots__ = ("x", "y", "element", "real_input", "p", "mode", "values", "axis")

    def __init__(self, x, y, p, mode, values, keywords=None, axis=-1):
        if not isinstance(mode, str):
            raise TypeError(f"mode must be a str, got {type(mode).__name__}")
        self.x, self.y, self.element = split_samples(x, y)
        self.real_input = self.y is None and self.element in ("double", "long_double")
        self.values = ordered(mode, values, keywords or {})
        self.axis = normalize_axis_index(operator.index(axis), self.x.ndim)
        n = self.x.shape[self.axis]
        if n >= _INT_LIMIT:
            raise ValueError(f"{n} samples exceed the limit of {_INT_LIMIT - 1}")
        self.p, self.mode = _exponent(p, n), mode

    def check(self, stacklevel):
        """The refusals and warnings of the analysis (of one slice, and of
        the samples that are not finite), without it; the warnings
        attributed `stacklevel` frames above the caller."""
        _vesk4.check(self.element, self.mode, self.values, self.x.shape[self.axis], self.p,
                     stacklevel + 1)
        bad = ~numpy.isfinite(self.x)
        if self.y is not None:
            bad |= ~numpy.isfinite(self.y)
        _vesk4.warn_not_finite(int(numpy.count_nonzero(bad)), int(self.x.size), stacklevel + 1)

    def construct(self, stacklevel, stop=None):
        """The analysis, its warnings attributed `stacklevel` frames above
        the caller (none for 0: check() has given them); a
        ``_vesk4.StopFlag`` stops it once set."""
        level = stacklevel + 1 if stacklevel > 0 else 0
        if self.x.ndim == 1:
            construct = getattr(_vesk4, "analyze_" + self.element)
            return Result._from_analysis(construct(self.x, self.y, self.p, self.mode, self.values,
                                                   level, stop), self.real_input)
        others = self.x.shape[:self.axis] + self.x.shape[self.axis + 1:]
        rows = (int(numpy.prod(others, dtype=numpy.int64)), self.x.shape[self.axis])
        construct = getattr(_vesk4, "analyze_slices_" + self.element)
        members = construct(_rows(self.x, self.axis, rows), _rows(self.y, self.axis, rows), self.p,
                            self.mode, self.values, level, stop)
        return Result._from_slices(members, others, self.mode, self.real_input, self.axis)


def run(x, y, p, mode, values, stacklevel, keywords=None, axis=-1):
    """analyze() with its warnings attributed `stacklevel` frames above this one;
    ``keywords`` holds the mode values given by name (None: not given)."""
    return Call(x, y, p, mode, values, keywords, axis).construct(stacklevel + 1)


def analyze(x, y=None, p=None, mode="F0 raw", *values, inner=None, outer=None, gauss=None,
            freq=None, sigma=None, axis=-1):
    """Analyse a block of samples, or every slice of an N-D array; returns a
    ``vesk4.Result``.

    x, y
        One array: a complex array ``z`` is analysed as real parts ``z.real``
        and imaginary parts ``z.imag``, as ``numpy.fft.fft(z)`` takes it; a
        real array has zero imaginary parts.  Two arrays: the real and the
        imaginary parts, of equal shape (a scalar y is a TypeError: give p by
        keyword).  The dtype picks the library's element type: float64 ->
        double, longdouble -> long double, complex128 -> duon<double>,
        clongdouble -> duon<long double> (for two arrays; x and y must map to
        the same one).  Other real dtypes are converted to float64, complex64
        to complex128.  Any array-like is accepted (lists, strided or
        read-only arrays).
    p
        Transform exponent, N = 2**p; default the smallest p with 2**p >= n.
        Blocks longer than N are folded onto N entries.
    mode
        "raw" (scale to the block's power instead of smoothing) and exactly
        one tag of ``vesk4.TAGS``, separated by blanks: "F0" plain, "F8",
        "F16" polynomial windows, "GX" Gaussian window, "F1", "F2", "F4"
        derivative spectra, "FC", "FX", "FE", "FW" segmented spectra.
        Anything else is a ValueError that lists the valid tags.
    *values, inner, outer, gauss, freq, sigma
        The mode's values, by position in the library's order or by keyword
        (missing ones count as 0): "F0" ... "F16" take inner and outer, the
        finishing widths (in bins of the unpadded block); "GX" gauss, the
        Gaussian width in samples, then inner and outer; the segmented modes
        freq, the reference frequency (1 = half the sampling rate), sigma,
        the segment scale in samples, then inner and outer.  A keyword the
        mode does not take, a value given both ways or more values than the
        mode takes is a TypeError.  Without "raw" the output is smoothed
        when 1.472 <= outer / inner <= 4.684; other widths leave it
        unsmoothed and unscaled, with a UserWarning.
    axis
        The axis along which an N-D array holds its blocks.  Every slice
        along it is analysed, in parallel on the library's threads (see
        ``set_threads``), each with the bits of a single call; the result's
        arrays keep the analysed axis in place, as numpy.fft.fft(x,
        axis=axis) does (its length becomes the arrays' own, N), and its
        ``rms`` has the shape of the other axes.  The slices
        are read in place (do not change the array from another thread
        meanwhile); one block is copied first.

    Samples that are NaN or infinite give one RuntimeWarning per call saying
    how many there are; the analysis still runs (its results may be NaN).
    Raises ValueError for bad arguments and what the library refuses as
    invalid (its own text), RuntimeError for the library's runtime failures
    (e.g. "VESK4: sigma too large"), MemoryError before an analysis whose
    estimated memory exceeds what is available (naming both) and for an
    allocation that fails.  An analysis estimated to run long warns first.

    The results are reproducible to the last bit (the same on every thread
    count and processor; docs/accuracy.md says what they rest on); their
    accuracy against an exact DFT is that of the library's defined
    arithmetic, tabulated in the "Accuracy" table of docs/accuracy.md (a
    relative RMS error of about 1e-14 at N = 2**10,
    5e-11 at 2**20).
    """
    if y is None and p is None and not values and type(x) is numpy.ndarray and x.ndim == 1 \
            and type(mode) is str and type(axis) is int and axis in (-1, 0) and inner is None \
            and outer is None and gauss is None and freq is None and sigma is None:
        real = _FAST_DTYPES.get(x.dtype)
        if real is not None and x.shape[0] < _INT_LIMIT:
            zeros = [0.0] * len(names_of(mode))
            exponent = _vesk4.default_exponent(x.shape[0])
            a = _vesk4.analyze_double(x, None, exponent, mode, zeros, 2, None) if real else \
                _vesk4.analyze_double(x.real, x.imag, exponent, mode, zeros, 2, None)
            return Result._from_analysis(a, real)
    keywords = dict(inner=inner, outer=outer, gauss=gauss, freq=freq, sigma=sigma)
    return run(x, y, p, mode, values, stacklevel=2, keywords=keywords, axis=axis)
