"""Short-time analysis as scipy.signal has it: ``spectrogram`` (the
periodogram of every frame) and ``welch`` (their mean), each frame exactly
``vesk4.periodogram`` of its samples, run on the library's threads."""

import operator
import warnings

import numpy

from . import _vesk4

_LONG = (numpy.dtype(numpy.longdouble), numpy.dtype(numpy.clongdouble))
_INT_LIMIT = 2**31


def _count(name, value):
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, got {type(value).__name__}") from None


def _parts(x):
    """The real and imaginary parts of the samples as arrays of the
    element's part type, views of x where its layout allows (no copy)."""
    x = numpy.asarray(x)
    if x.dtype.kind not in "biufc":
        raise TypeError(f"x: samples must be numbers, got dtype {x.dtype}")
    if x.ndim != 1:
        raise ValueError(f"x: samples must be one-dimensional, got shape {x.shape}")
    part = numpy.dtype(numpy.longdouble if x.dtype in _LONG else numpy.float64)
    if x.dtype.kind == "c":
        z = x.astype(numpy.clongdouble if part == numpy.longdouble else numpy.complex128,
                     copy=False)
        if z.strides[0] <= 0:
            z = numpy.ascontiguousarray(z)
        return z.real, z.imag
    x = x.astype(part, copy=False)
    if x.strides[0] <= 0 or x.strides[0] % part.itemsize:
        x = numpy.ascontiguousarray(x)
    return x, None


def _short_time(x, fs, mode, values, nperseg, noverlap, p, detrend, return_onesided, scaling,
                average):
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a str, got {type(mode).__name__}")
    values = [float(v) for v in values]
    re, im = _parts(x)
    n = re.shape[0]
    if n >= _INT_LIMIT:
        raise ValueError(f"{n} samples exceed the limit of {_INT_LIMIT - 1}")
    nperseg = _count("nperseg", nperseg)
    noverlap = None if noverlap is None else _count("noverlap", noverlap)
    # Counts beyond any signal's length, refused in the words of the frames' checks.
    if nperseg >= _INT_LIMIT:
        raise ValueError(f"nperseg = {nperseg} exceeds the signal's {n} samples")
    if nperseg < 1:
        raise ValueError(f"nperseg = {nperseg} must be at least 1")
    if noverlap is not None and not -_INT_LIMIT < noverlap < _INT_LIMIT:
        raise ValueError(f"noverlap = {noverlap} must be at least 0 and less than nperseg = {nperseg}")
    if p is None:
        p = _vesk4.default_exponent(max(nperseg, 0))
    else:
        p = _count("p", p)
        if not -_INT_LIMIT <= p < _INT_LIMIT:
            raise ValueError(f"transform exponent p = {p} is out of range")
    if detrend is False or detrend is None:
        detrend = "none"
    if not isinstance(detrend, str):
        raise ValueError(f"detrend must be 'constant', 'linear', 'none' or False (a function of "
                         f"the frames is not taken), got {detrend!r}")
    if not isinstance(scaling, str):
        raise ValueError(f"scaling must be 'density' or 'spectrum', got {scaling!r}")
    onesided = bool(return_onesided)
    if im is not None and onesided:
        warnings.warn("Input data is complex, switching to return_onesided=False", stacklevel=3)
        onesided = False
    compute = _vesk4.short_time_long_double if re.dtype == numpy.longdouble else \
        _vesk4.short_time_double
    return compute(re, im, float(fs), mode, values, nperseg, noverlap, max(p, 0), detrend,
                   onesided, scaling, average)


def spectrogram(x, fs=1.0, mode="F0", *values, nperseg=256, noverlap=None, p=None,
                detrend="constant", return_onesided=True, scaling="density"):
    """The periodogram of every frame of x, as
    ``scipy.signal.spectrogram(x, fs, window=vesk4.window(mode, nperseg, *values),
    nperseg=nperseg, noverlap=noverlap, nfft=2**p, detrend=detrend,
    return_onesided=return_onesided, scaling=scaling)`` computes it, on the
    library's transform.

    Returns ``(f, t, Sxx)``: the frequencies (``numpy.fft.rfftfreq(2**p, 1/fs)``
    one-sided, ``fftfreq`` two-sided), the time of each frame's centre
    (``(nperseg / 2 + i * (nperseg - noverlap)) / fs``) and ``Sxx[bin, frame]``.
    Frame i holds samples ``i * (nperseg - noverlap)`` onwards; samples after
    the last full frame are left out, as scipy leaves them.  Each column is
    bit for bit ``vesk4.periodogram(frame, fs, mode, *values, p=p,
    detrend=detrend, return_onesided=..., scaling=scaling)[1]``.

    fs
        Sampling rate (samples per unit of time), finite and positive.
    mode, *values
        "F0" (no window), "F8", "F16" or "GX" (its Gaussian width in samples
        first), optionally with "raw"; other modes make no periodogram
        (ValueError).
    nperseg, noverlap
        Samples per frame (1 ... len(x)) and shared by neighbouring frames
        (0 ... nperseg - 1; default nperseg // 8).  Others: ValueError.
    p
        Transform length 2**p per frame, at least nperseg; default the
        smallest such p.
    detrend
        "constant" (the mean of each frame removed, the default), "linear"
        (its least-squares line), "none" or False.
    return_onesided
        Bins 0 ... N/2 for real x, the inner ones doubled; complex x is always
        two-sided (with a UserWarning when one side was asked for, as scipy
        warns).
    scaling
        "density" (units**2 per unit of frequency) or "spectrum" (units**2).

    float64 data (and other real or complex dtypes, converted) give float64,
    longdouble data long double results.  A contiguous float64 or
    longdouble array (or a complex one) is read in place; the frames are
    analysed in parallel without the GIL and written into the result, whose
    memory layout is scipy's: ``Sxx`` is the transposed view of a
    ``(frames, bins)`` array.  MemoryError, before any frame, when the result
    cannot fit in the memory available.
    """
    f, t, frames = _short_time(x, fs, mode, values, nperseg, noverlap, p, detrend,
                               return_onesided, scaling, average=False)
    return f, t, frames.T


def welch(x, fs=1.0, mode="F0", *values, nperseg=256, noverlap=None, p=None,
          detrend="constant", return_onesided=True, scaling="density"):
    """The mean of the frames' periodograms (Welch's method), as
    ``scipy.signal.welch(x, fs, window=vesk4.window(mode, nperseg, *values),
    nperseg=nperseg, noverlap=noverlap, nfft=2**p, detrend=detrend,
    return_onesided=return_onesided, scaling=scaling)`` computes it.

    Returns ``(f, Pxx)``.  The arguments are those of ``spectrogram`` (but
    noverlap defaults to nperseg // 2); the frames are cut and analysed as there, and summed in blocks of 32 frames
    in order, then the blocks in order, then divided by the frame count, so
    the result does not depend on the thread count.  Only the mean is kept:
    the memory is that of one spectrum per block of frames.
    """
    f, _, mean = _short_time(x, fs, mode, values, nperseg, noverlap, p, detrend,
                             return_onesided, scaling, average=True)
    return f, mean
