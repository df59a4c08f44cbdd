"""The Lomb-Scargle periodogram of unevenly sampled data with scipy 1.10's
signature (``frontend/periodogram/lombscargle.hpp``: each frequency alone, its sums in
long double, on the library's threads; the same bits on any thread count)."""

import numpy

from . import _vesk4, frames


def lombscargle(x, y, freqs, precenter=False, normalize=False):
    """The Lomb-Scargle periodogram of the samples y taken at the times x, at
    the angular frequencies freqs, as ``scipy.signal.lombscargle``: with
    precenter y's mean removed first; with normalize divided by
    ``dot(y, y) / 2``.  x, y and freqs must be one-dimensional
    (AssertionError, as scipy asserts), x and y of one length (ValueError)."""
    x = numpy.ascontiguousarray(x, dtype=numpy.float64)
    y = numpy.ascontiguousarray(y, dtype=numpy.float64)
    freqs = numpy.ascontiguousarray(freqs, dtype=numpy.float64)
    if x.ndim != 1 or y.ndim != 1 or freqs.ndim != 1:
        raise AssertionError("x, y and freqs must be one-dimensional")
    frames.warn_not_finite(2, x, y, freqs)
    pgram = _vesk4.lombscargle(x, y - y.mean() if precenter else y, freqs)
    if normalize:
        pgram *= 2 / numpy.dot(y, y)
    return pgram
