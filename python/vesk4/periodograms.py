"""Spectra in the user's terms, as numpy and scipy.signal have them:
``window`` (the weights the library applies), ``periodogram`` (one-sided,
detrended, scaled as ``scipy.signal.periodogram``) and ``find_peaks`` (the
strongest local maxima with frequencies between bins and periods).  The
conventions are the command-line tool's, computed by the same code."""

import operator
import warnings

import numpy

from . import _vesk4

_LONG = (numpy.dtype(numpy.longdouble), numpy.dtype(numpy.clongdouble))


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


def _exponent(p, n):
    if p is None:
        return _vesk4.default_exponent(n)
    p = operator.index(p)
    if p > 30:
        raise ValueError(f"transform exponent p = {p} exceeds the limit 30")
    return max(p, 0)


def periodogram(x, fs=1.0, mode="F0", *values, p=None, detrend="constant",
                return_onesided=True, scaling="density", axis=-1):
    """Power spectral density or power spectrum of x, as
    ``scipy.signal.periodogram(x, fs, window=vesk4.window(mode, n, *values),
    nfft=2**p, detrend=detrend, return_onesided=return_onesided,
    scaling=scaling, axis=axis)`` computes it, on the library's transform.

    Returns ``(f, Pxx)``: the frequencies (``numpy.fft.rfftfreq(2**p, 1/fs)``
    one-sided, ``fftfreq`` two-sided, in that order) and the periodogram
    along ``axis``.

    fs
        Sampling rate (samples per unit of time), finite and positive.
    mode, *values
        "F0" (no window), "F8", "F16" or "GX" (its Gaussian width in samples
        first), optionally with "raw"; other modes make no periodogram
        (ValueError).
    p
        N = 2**p; default the smallest p with 2**p >= n (zero padding).  A
        block longer than N is cut to its first N samples, as scipy cuts it
        to nfft.
    detrend
        "constant" (remove the mean, the default), "linear" (remove the
        least-squares line), "none" or False, or a function applied to each
        block (along its last axis) as scipy applies it.
    return_onesided
        Bins 0 ... N/2 (real x), the inner ones doubled; complex x is always
        two-sided (with a UserWarning when one side was asked for, as scipy
        warns).
    scaling
        "density": |X|**2 / (fs * sum(w**2)) in units**2 per unit of
        frequency; "spectrum": |X|**2 / sum(w)**2 in units**2.

    float64 data (and other real or complex dtypes, converted) give float64,
    longdouble data long double results.  Rows of N-dimensional x run in
    parallel on the library's threads.
    """
    mode = _mode_text(mode)
    values = [float(v) for v in values]
    x = numpy.asarray(x)
    if x.dtype.kind not in "biufc":
        raise TypeError(f"x: samples must be numbers, got dtype {x.dtype}")
    if x.size == 0:
        return numpy.empty(x.shape), numpy.empty(x.shape)
    x = numpy.moveaxis(x, axis, -1)
    n = x.shape[-1]
    p = _exponent(p, n)
    length = 2**p
    complex_input = x.dtype.kind == "c"
    if complex_input and return_onesided:
        warnings.warn("Input data is complex, switching to return_onesided=False", stacklevel=2)
        return_onesided = False
    part = numpy.longdouble if x.dtype in _LONG else numpy.float64
    if callable(detrend):
        x = numpy.asarray(detrend(x[..., :length]))
        detrend = "none"
    elif detrend is False:
        detrend = "none"
    if not isinstance(detrend, str) or not isinstance(scaling, str):
        raise ValueError(f"detrend {detrend!r} and scaling {scaling!r} must be names")
    rows = x.reshape(-1, x.shape[-1])
    re = numpy.ascontiguousarray(rows.real, dtype=part)
    im = numpy.ascontiguousarray(rows.imag, dtype=part) if complex_input else None
    compute = getattr(_vesk4, "periodogram_rows_long_double" if part is numpy.longdouble
                      else "periodogram_rows_double")
    power = compute(re, im, mode, values, p, float(fs), detrend, bool(return_onesided), scaling)
    f = _vesk4.periodogram_frequencies(p, bool(return_onesided), float(fs))
    power = numpy.moveaxis(power.reshape(x.shape[:-1] + (f.shape[0],)), -1, axis)
    return f, power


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
