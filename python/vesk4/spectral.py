"""scipy.signal's spectral estimates with scipy 1.10's signatures, positional
order and defaults: ``periodogram``, ``welch``, ``csd``, ``coherence``,
``spectrogram`` and ``stft``, each frame computed by the library's
short-time engine (``vesk4.frames``).  A call scipy accepts gives scipy's
result (shapes, dtypes, frequencies and times equal; values to rounding); a
call scipy refuses is refused with the same exception type.  Windows are
``vesk4.get_window``'s (scipy's names, tuples and floats, and the library's
own 'F0', 'F8', 'F16', ('GX', width)); arrays are used as given."""

import numpy

from . import frames, value_forms

_MODES = ["psd", "complex", "magnitude", "angle", "phase"]


def _average(x, y, fs, window, nperseg, noverlap, nfft, detrend, return_onesided, scaling,
             axis, average, warn=True):
    s = frames.settle(x, y, fs, window, nperseg, noverlap, nfft, detrend, return_onesided,
                      scaling, axis, "psd", stacklevel=4)
    if isinstance(s, tuple):
        return s[0], s[2]
    if warn:
        frames.warn_not_finite(3, s.x) if s.same else frames.warn_not_finite(3, s.x, s.y)
    f, _, P = frames.compute(s, "power" if s.same else "cross", average)
    return f, P


def _joint(x, y, fs, window, nperseg, noverlap, nfft, detrend, axis):
    """(f, (Pxy, Pxx, Pyy)) from one pass over the frames, each transformed
    once, with the bits of csd and of the two welch calls; None where those
    calls would see different signals (complex ones, other lengths, a
    detrend function) and are made one by one."""
    xa, ya = numpy.asarray(x), numpy.asarray(y)
    if callable(detrend) or xa.dtype.kind not in "biuf" or ya.dtype.kind not in "biuf":
        return None
    try:
        if xa.ndim == 0 or ya.ndim == 0 or xa.shape[axis] != ya.shape[axis] or xa.size == 0 \
                or ya.size == 0:
            return None
    except IndexError:
        return None
    s = frames.settle(xa, ya, fs, window, nperseg, noverlap, nfft, detrend, True, "density", axis,
                      "psd", stacklevel=4)
    f, _, parts = frames.compute(s, "joint", "mean")
    return f, parts


def periodogram(x, fs=1.0, window="boxcar", nfft=None, detrend="constant", return_onesided=True,
                scaling="density", axis=-1):
    """Power spectral density (scaling 'density') or power spectrum
    ('spectrum') of x along ``axis``, as ``scipy.signal.periodogram``:
    ``(f, Pxx)``, f from ``numpy.fft.rfftfreq(nfft, 1/fs)`` (``fftfreq``
    two-sided).  nfft defaults to the length of x (any length); a shorter
    nfft cuts x to its first nfft samples, a longer one pads with zeros.
    ``window='F0'`` with ``nfft=2**p`` gives the bits the library's own
    periodogram gives; float32 input gives float32 (computed in float64),
    longdouble input long double results."""
    x = numpy.asarray(x)
    if x.size == 0:
        return numpy.empty(x.shape), numpy.empty(x.shape)
    if window is None:
        window = "boxcar"
    if nfft is None:
        nperseg = x.shape[axis]
    elif nfft == x.shape[axis]:
        nperseg = nfft
    elif nfft > x.shape[axis]:
        nperseg = x.shape[axis]
    else:
        cut = [numpy.s_[:]] * len(x.shape)
        cut[axis] = numpy.s_[:nfft]
        x = x[tuple(cut)]
        nperseg, nfft = nfft, None
    if hasattr(window, "size") and window.size != nperseg:
        raise ValueError("the size of the window must be the same size of the input on the "
                         "specified axis")
    return _average(x, x, fs, window, nperseg, 0, nfft, detrend, return_onesided, scaling, axis,
                    "mean")


def welch(x, fs=1.0, window="hann", nperseg=None, noverlap=None, nfft=None, detrend="constant",
          return_onesided=True, scaling="density", axis=-1, average="mean"):
    """Welch's estimate of the power spectral density of x, as
    ``scipy.signal.welch``: ``(f, Pxx)``, the mean (frames added in the
    library's fixed order, frontend/short_time/frame_mean.hpp) or the median (divided
    by scipy's median bias) of the frames' periodograms.  nperseg defaults
    to 256 (cut to the signal's length with a UserWarning) or the window
    array's length, noverlap to nperseg // 2, nfft to nperseg (any length);
    detrend is 'constant', 'linear', False or a function of the frames."""
    return _average(x, x, fs, window, nperseg, noverlap, nfft, detrend, return_onesided, scaling,
                    axis, average)


def csd(x, y, fs=1.0, window="hann", nperseg=None, noverlap=None, nfft=None, detrend="constant",
        return_onesided=True, scaling="density", axis=-1, average="mean"):
    """The cross power spectral density of x and y, as ``scipy.signal.csd``:
    ``(f, Pxy)``, the average of the frames' ``conj(X) * Y`` (complex; real
    when y is x).  The shapes other than ``axis`` broadcast; the shorter
    signal is padded with zeros to the longer's length; a median takes the
    real and imaginary parts apart.  Arguments as ``welch``."""
    return _average(x, y, fs, window, nperseg, noverlap, nfft, detrend, return_onesided, scaling,
                    axis, average)


def coherence(x, y, fs=1.0, window="hann", nperseg=None, noverlap=None, nfft=None,
              detrend="constant", axis=-1):
    """The magnitude-squared coherence ``|Pxy|**2 / (Pxx * Pyy)`` of x and y,
    as ``scipy.signal.coherence``: ``(f, Cxy)`` from ``welch`` and ``csd``
    with these arguments."""
    joint = _joint(x, y, fs, window, nperseg, noverlap, nfft, detrend, axis)
    if joint is not None:
        f, (Pxy, Pxx, Pyy) = joint
    else:
        f, Pxx = _average(x, x, fs, window, nperseg, noverlap, nfft, detrend, True, "density",
                          axis, "mean", warn=False)
        _, Pyy = _average(y, y, fs, window, nperseg, noverlap, nfft, detrend, True, "density",
                          axis, "mean", warn=False)
        _, Pxy = _average(x, y, fs, window, nperseg, noverlap, nfft, detrend, True, "density",
                          axis, "mean", warn=False)
    frames.warn_not_finite(2, numpy.asarray(x), numpy.asarray(y))
    # One formula for both paths: the three averages at their common shape.
    Pxx, Pyy, Pxy = numpy.broadcast_arrays(Pxx, Pyy, Pxy)
    return f, value_forms.coherence(Pxx, Pyy, Pxy)


def spectrogram(x, fs=1.0, window=("tukey", .25), nperseg=None, noverlap=None, nfft=None,
                detrend="constant", return_onesided=True, scaling="density", axis=-1,
                mode="psd"):
    """Every frame's spectrum, as ``scipy.signal.spectrogram``: ``(f, t, Sxx)``
    with the frequencies along ``axis`` and the frames last; t the frames'
    centres ``(nperseg / 2 + i * (nperseg - noverlap)) / fs``.  mode 'psd'
    (periodograms), 'complex' (the transforms scaled by the square root of
    the scale), 'magnitude' (their absolute values), 'angle' (their angles)
    or 'phase' (the angles unwrapped as scipy unwraps them).  noverlap
    defaults to nperseg // 8; samples after the last full frame are left
    out, as scipy leaves them."""
    if mode not in _MODES:
        raise ValueError(f"unknown value for mode {mode}, must be one of {_MODES}")
    window, nperseg = frames.segments(window, nperseg, input_length=x.shape[axis])
    if noverlap is None:
        noverlap = nperseg // 8
    s = frames.settle(x, x, fs, window, nperseg, noverlap, nfft, detrend, return_onesided,
                      scaling, axis, "psd" if mode == "psd" else "stft")
    if isinstance(s, tuple):
        return s
    frames.warn_not_finite(2, s.x)
    f, t, S = frames.compute(s, "power" if mode == "psd" else "spectrum")
    if mode in ("magnitude", "angle", "phase"):
        S = value_forms.spectrogram_values(S, mode, axis - 1 if axis < 0 else axis)
    return f, t, S


def stft(x, fs=1.0, window="hann", nperseg=256, noverlap=None, nfft=None, detrend=False,
         return_onesided=True, boundary="zeros", padded=True, axis=-1, scaling="spectrum"):
    """The short-time Fourier transform of x, as ``scipy.signal.stft``:
    ``(f, t, Zxx)``, each frame's transform scaled by ``1 / sum(w)``
    (scaling 'spectrum') or ``1 / sqrt(fs * sum(w**2))`` ('psd').  boundary
    ('zeros', 'even', 'odd', 'constant' or None) extends x by nperseg // 2
    samples at both ends; padded appends zeros to fill the last frame; t is
    then counted from the first sample of x."""
    if scaling == "psd":
        scaling = "density"
    elif scaling != "spectrum":
        raise ValueError(f"Parameter {scaling=} not in ['spectrum', 'psd']!")
    s = frames.settle(x, x, fs, window, nperseg, noverlap, nfft, detrend, return_onesided,
                      scaling, axis, "stft", boundary, padded)
    if isinstance(s, tuple):
        return s
    frames.warn_not_finite(2, s.x)
    return frames.compute(s, "spectrum")
