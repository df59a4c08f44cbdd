"""Spectra in the user's terms, as numpy and scipy.signal have them:
``window`` (the weights the library applies in a mode) and ``find_peaks``
(the strongest local maxima with frequencies between bins and periods).  The
conventions are the command-line tool's, computed by the same code."""

import operator

import numpy

from . import _vesk4

def _mode_text(mode):
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a str, got {type(mode).__name__}")
    return mode


def window(mode, n, *values):
    """The weights w[j], j < n, by which the library multiplies sample j of
    n in this mode before its transform, bit for bit (float64): ones for
    "F0", its polynomial tapers for "F8" and "F16", its Gaussian for "GX"
    (whose width in samples is the first value).  Other modes apply no window
    (ValueError).  Use it as scipy's ``window=`` argument to compare."""
    n = operator.index(n)
    return _vesk4.window(_mode_text(mode), n, [float(v) for v in values])


#: The fields of the array ``find_peaks`` returns.
PEAK_FIELDS = ("bin", "frequency", "period", "value")


def find_peaks(f, P, k=None):
    """The k strongest peaks of the spectrum P over the frequencies f (all
    when k is None), strongest first, as a numpy structured array with the
    fields ``bin`` (position in P), ``frequency`` (interpolated between
    bins), ``period`` (1 / frequency, NaN where the frequency is 0) and
    ``value`` (P at the bin).

    A peak is a local maximum as ``scipy.signal.find_peaks(P)`` finds it
    (above both neighbours, the middle of a flat top, never the first or
    last entry); its frequency is the vertex of the parabola through the
    logarithms of P at the bin and its two neighbours.  P holds magnitudes
    or powers (the vertex is the same), float64 or longdouble.
    """
    f = numpy.asarray(f, dtype=numpy.float64)
    P = numpy.asarray(P)
    if P.dtype.kind == "c":
        raise TypeError("P must be real: give magnitudes or powers, e.g. numpy.abs(spectrum)")
    if P.dtype != numpy.longdouble:
        P = P.astype(numpy.float64)
    if f.ndim != 1 or P.ndim != 1 or f.shape != P.shape:
        raise ValueError(f"f and P must be one-dimensional and of equal length, got shapes "
                         f"{f.shape} and {P.shape}")
    count = P.shape[0] if k is None else operator.index(k)
    if count < 0:
        raise ValueError(f"k = {count} must not be negative")
    search = _vesk4.find_peaks_long_double if P.dtype == numpy.longdouble else \
        _vesk4.find_peaks_double
    bins, _, frequency, period = search(f, P, count)
    peaks = numpy.empty(bins.shape[0], dtype=[("bin", numpy.intp), ("frequency", numpy.float64),
                                                ("period", numpy.float64), ("value", P.dtype)])
    peaks["bin"], peaks["frequency"], peaks["period"] = bins, frequency, period
    peaks["value"] = P[bins]
    return peaks


def onesided(centred):
    """Entries 0 ... N/2 along the last axis of spectra in centred order
    (zero frequency at N // 2), as numpy.fft.rfft orders them: the positive
    half, then the centred bin 0 read as +fs/2."""
    n = centred.shape[-1]
    if n < 2:
        return centred[..., :n].copy()
    return numpy.concatenate([centred[..., n // 2:], centred[..., :1]], axis=-1)


def _sides(result, onesided):
    """Whether a Result is drawn and searched on one side."""
    if onesided is None:
        return result.real_input
    if onesided and not result.real_input:
        raise ValueError("a one-sided spectrum needs real input (a real array and no y)")
    return bool(onesided)


def result_onesided(result, centred):
    """Result.onesided_spectrum: the centred array's one side."""
    _sides(result, True)
    return onesided(centred)


def result_rfreqs(result, d):
    """Result.rfreqs: numpy.fft.rfftfreq(nfft, d)."""
    d = float(d)
    if d == 0.0 or not numpy.isfinite(d):
        raise ValueError(f"sample spacing d = {d} must be finite and non-zero")
    return numpy.fft.rfftfreq(result.nfft, d)


def result_axis(result, d, one):
    """Frequencies and magnitudes of a Result, one-sided or centred."""
    magnitude = numpy.moveaxis(result.magnitude(), result.axis, -1)
    if one:
        return result_rfreqs(result, d), onesided(magnitude)
    return result.freqs(d), magnitude


def result_peaks(result, k, d, one=None):
    """Result.peaks: find_peaks over the Result's magnitude."""
    if result.shape:
        raise ValueError(f"peaks of one block: this result holds {result.shape} slices; use "
                         "vesk4.find_peaks on the frequencies and one slice's magnitude")
    f, magnitude = result_axis(result, d, _sides(result, one))
    return find_peaks(f, magnitude, k)
