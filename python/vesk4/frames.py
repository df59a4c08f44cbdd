"""The short-time engine's Python side: the arguments of scipy.signal's
spectral functions checked and defaulted in scipy's order (so that a call
scipy refuses is refused with the same exception), the signals moved,
broadcast, extended and padded as scipy does, and the frames computed by the
library's front-end engine (``frontend/short_time/short_time_power.hpp``): each frame
detrended, weighted, transformed at any length and scaled in C++, on the
library's threads, the same bits on any thread count."""

import operator
import warnings

import numpy

from . import _vesk4

_LONG = (numpy.dtype(numpy.longdouble), numpy.dtype(numpy.clongdouble))
_BOUNDARIES = {"even": "even", "odd": "odd", "constant": "constant", "zeros": "zeros", None: None}
_DETRENDS = {"linear": "linear", "l": "linear", "constant": "constant", "c": "constant"}


def window_weights(window, n):
    """The weights of a window value (a name, a tuple, a float; the
    library's own 'F0', 'F8', 'F16', ('GX', width)) for n samples, by
    ``vesk4.get_window(window, n)``."""
    from . import get_window
    return numpy.asarray(get_window(window, n), dtype=numpy.float64)


def warn_not_finite(stacklevel, *arrays):
    """One RuntimeWarning for the samples of the arrays that are NaN or
    infinite, with their count, as ``analyze`` warns."""
    count = samples = 0
    for a in arrays:
        if a.dtype.kind in "fc":
            count += a.size - int(numpy.count_nonzero(numpy.isfinite(a)))
        samples += a.size
    if count:
        _vesk4.warn_not_finite(count, samples, stacklevel + 1)


def segments(window, nperseg, input_length):
    """(weights, nperseg) as scipy.signal settles them: a named window made
    at nperseg (default 256, cut to the input's length with a UserWarning),
    an array window taken as given (its length is nperseg)."""
    if isinstance(window, (str, tuple)):
        if nperseg is None:
            nperseg = 256
        if nperseg > input_length:
            warnings.warn(f"nperseg = {nperseg:d} is greater than input length  = "
                          f"{input_length:d}, using nperseg = {input_length:d}", stacklevel=4)
            nperseg = input_length
        return window_weights(window, nperseg), nperseg
    win = numpy.asarray(window)
    if len(win.shape) != 1:
        raise ValueError("window must be 1-D")
    if input_length < win.shape[-1]:
        raise ValueError("window is longer than input signal")
    if nperseg is None:
        nperseg = win.shape[0]
    elif nperseg != win.shape[0]:
        raise ValueError("value specified for nperseg is different from length of window")
    return win, nperseg


def _extend(x, n, kind):
    """x extended by n samples at both ends of its last axis: scipy's even,
    odd, constant or zero extension."""
    if kind in ("even", "odd"):
        if n < 1:
            return x
        if n > x.shape[-1] - 1:
            raise ValueError(f"The extension length n ({n}) is too big. It must not exceed "
                             f"x.shape[axis]-1, which is {x.shape[-1] - 1}.")
        left, right = x[..., n:0:-1], x[..., -2:-(n + 2):-1]
        if kind == "odd":
            left, right = 2 * x[..., :1] - left, 2 * x[..., -1:] - right
        return numpy.concatenate((left, x, right), axis=-1)
    if n < 1:
        return x
    if kind == "constant":
        return numpy.concatenate((numpy.repeat(x[..., :1], n, axis=-1), x,
                                  numpy.repeat(x[..., -1:], n, axis=-1)), axis=-1)
    zeros = numpy.zeros(x.shape[:-1] + (n,), dtype=x.dtype)
    return numpy.concatenate((zeros, x, zeros), axis=-1)


def _pad_to(a, length):
    """a with zeros appended along its last axis up to length (numpy's
    float64 zeros, as scipy pads)."""
    if a.shape[-1] >= length:
        return a
    return numpy.concatenate((a, numpy.zeros(a.shape[:-1] + (length - a.shape[-1],))), -1)


class Settings:
    """What one call of the engine needs, settled from scipy's arguments."""


def settle(x, y, fs, window, nperseg, noverlap, nfft, detrend, return_onesided, scaling, axis,
           mode, boundary=None, padded=False, stacklevel=3):
    """The checks and defaults of a short-time call in scipy's order; returns
    a Settings, or (empty arrays) for an empty input as scipy returns them.
    mode is 'psd' (powers, or cross spectra of two signals) or 'stft'
    (the scaled transforms)."""
    if boundary not in _BOUNDARIES:
        raise ValueError(f"Unknown boundary option '{boundary}', must be one of: "
                         f"{list(_BOUNDARIES.keys())}")
    same = y is x
    if not same and mode != "psd":
        raise ValueError("x and y must be equal if mode is 'stft'")
    axis = int(axis)
    x = numpy.asarray(x)
    if not same:
        y = numpy.asarray(y)
        out = numpy.result_type(x, y, numpy.complex64)
        xouter, youter = list(x.shape), list(y.shape)
        xouter.pop(axis)
        youter.pop(axis)
        try:
            outer = numpy.broadcast_shapes(tuple(xouter), tuple(youter))
        except ValueError as e:
            raise ValueError("x and y cannot be broadcast together.") from e
    else:
        out = numpy.result_type(x, numpy.complex64)
    if same and x.size == 0:
        return numpy.empty(x.shape), numpy.empty(x.shape), numpy.empty(x.shape)
    if not same and (x.size == 0 or y.size == 0):
        empty = numpy.moveaxis(numpy.empty(outer + (min(x.shape[axis], y.shape[axis]),)), -1, axis)
        return empty, empty, empty
    if x.ndim > 1 and axis != -1:
        x = numpy.moveaxis(x, axis, -1)
        if not same and y.ndim > 1:
            y = numpy.moveaxis(y, axis, -1)
    if not same and x.shape[-1] != y.shape[-1]:
        x, y = _pad_to(x, y.shape[-1]), _pad_to(y, x.shape[-1])
    if nperseg is not None:
        nperseg = int(nperseg)
        if nperseg < 1:
            raise ValueError("nperseg must be a positive integer")
    win, nperseg = segments(window, nperseg, x.shape[-1])
    if nfft is None:
        nfft = nperseg
    elif nfft < nperseg:
        raise ValueError("nfft must be greater than or equal to nperseg.")
    else:
        nfft = int(nfft)
    noverlap = nperseg // 2 if noverlap is None else int(noverlap)
    if noverlap >= nperseg:
        raise ValueError("noverlap must be less than nperseg.")
    step = nperseg - noverlap
    if boundary is not None:
        x = _extend(x, nperseg // 2, boundary)
        if not same:
            y = _extend(y, nperseg // 2, boundary)
    if padded:
        add = -(x.shape[-1] - nperseg) % step % nperseg
        x = numpy.concatenate((x, numpy.zeros(x.shape[:-1] + (add,))), axis=-1)
        if not same:
            y = numpy.concatenate((y, numpy.zeros(y.shape[:-1] + (add,))), axis=-1)
    if scaling not in ("density", "spectrum"):
        raise ValueError(f"Unknown scaling: {scaling!r}")
    onesided = bool(return_onesided)
    if onesided and (numpy.iscomplexobj(x) or (not same and numpy.iscomplexobj(y))):
        warnings.warn("Input data is complex, switching to return_onesided=False",
                      stacklevel=stacklevel + 1)
        onesided = False
    s = Settings()
    s.x, s.y, s.same, s.out, s.axis = x, (x if same else y), same, out, axis
    # The frames' rows broadcast as numpy broadcasts the two signals' frames.
    s.outer = x.shape[:-1] if same else numpy.broadcast_shapes(x.shape[:-1], y.shape[:-1])
    s.win, s.nperseg, s.nfft, s.noverlap, s.step = win, nperseg, nfft, noverlap, step
    s.detrend, s.scaling, s.onesided, s.fs = detrend, scaling, onesided, fs
    s.boundary, s.mode = boundary, mode
    return s


def _parts(a, shape, part):
    """The real and imaginary parts of a broadcast to shape, as C-contiguous
    (rows, n) arrays of the part type (None for the parts of real samples)."""
    a = numpy.broadcast_to(a, shape)
    rows = (-1, shape[-1])
    if a.dtype.kind == "c":
        return (numpy.ascontiguousarray(a.real, dtype=part).reshape(rows),
                numpy.ascontiguousarray(a.imag, dtype=part).reshape(rows))
    return numpy.ascontiguousarray(a, dtype=part).reshape(rows), None


def _detrended_frames(s, a):
    """The frames of a (along its last axis) as scipy cuts them, passed
    through the caller's detrend function as scipy passes them (with the
    frame axis where the caller's axis was), laid end to end."""
    shape = a.shape[:-1] + ((a.shape[-1] - s.noverlap) // s.step, s.nperseg)
    strides = a.strides[:-1] + (s.step * a.strides[-1], a.strides[-1])
    frames = numpy.lib.stride_tricks.as_strided(a, shape=shape, strides=strides)
    if s.axis != -1:
        d = s.detrend(numpy.moveaxis(frames, -1, s.axis))
        d = numpy.moveaxis(numpy.asarray(d), s.axis, -1)
    else:
        d = numpy.asarray(s.detrend(frames))
    return d.reshape(d.shape[:-2] + (d.shape[-2] * d.shape[-1],))


def compute(s, value, average="none"):
    """The engine's frames: value 'power' (x alone), 'cross' (conj(X) Y) or
    'spectrum' (X sqrt(scale)); average 'none', 'mean' or 'median'.  Returns
    (f, t, result) with result (..., bins, frames) as scipy orders it (or
    (..., bins) averaged), in scipy's dtype."""
    x, y = s.x, s.y
    if x.dtype.kind not in "biufc" or y.dtype.kind not in "biufc":
        raise TypeError(f"samples must be numbers, got dtype {x.dtype if x.dtype.kind not in 'biufc' else y.dtype}")
    frames = (x.shape[-1] - s.noverlap) // s.step
    nperseg, noverlap, detrend = s.nperseg, s.noverlap, s.detrend
    if not detrend:
        detrend = "none"
    elif callable(detrend):
        x = _detrended_frames(s, x)
        if value == "cross":
            y = _detrended_frames(s, y)
        noverlap, detrend = 0, "none"
    elif not isinstance(detrend, str) or detrend not in _DETRENDS:
        raise ValueError("Trend type must be 'linear' or 'constant'.")
    else:
        detrend = _DETRENDS[detrend]
    two = value in ("cross", "joint")
    long = x.dtype in _LONG or (two and y.dtype in _LONG)
    part = numpy.longdouble if long else numpy.float64
    shape = tuple(s.outer) + (x.shape[-1],)
    xr, xi = _parts(x, shape, part)
    yr, yi = _parts(y, shape, part) if two else (None, None)
    engine = _vesk4.short_time_rows_long_double if long else _vesk4.short_time_rows_double
    if frames > 1 and average not in ("none", "mean", "median"):
        raise ValueError(f'average must be "median" or "mean", got {average}')
    if isinstance(s.fs, (int, float)) and s.fs == 0:
        raise ZeroDivisionError("fs = 0: the frequencies are k / (nfft / fs)")  # as scipy's 1 / fs
    win = numpy.asarray(s.win)
    if win.dtype.kind == "c":
        raise TypeError("window: complex weights are not taken; give real weights")
    f, _, result = engine(xr, xi, yr, yi, win.astype(numpy.float64).tolist(), nperseg, noverlap,
                          s.nfft, float(s.fs), detrend, s.onesided, s.scaling, value,
                          "mean" if average != "none" and frames == 1 else average)
    t = numpy.arange(s.nperseg / 2, s.x.shape[-1] - s.nperseg / 2 + 1, s.step) / float(s.fs)
    if s.boundary is not None:
        t -= s.nperseg / 2 / s.fs
    if value == "joint":
        # The cross spectrum, then both signals' periodograms (frontend's joint frames).
        bins = f.shape[0]
        real = numpy.empty(0, s.out).real.dtype
        parts = (result[..., :2 * bins].copy().view(numpy.clongdouble if long else numpy.complex128),
                 result[..., 2 * bins:3 * bins], result[..., 3 * bins:])
        return f, t, tuple(numpy.moveaxis(p.reshape(tuple(s.outer) + p.shape[1:]).astype(
            s.out if k == 0 else real, copy=False), -1, s.axis) for k, p in enumerate(parts))
    if value != "power":
        result = result.view(numpy.clongdouble if long else numpy.complex128)
        kind = s.out
    else:
        kind = numpy.empty(0, s.out).real.dtype
    result = result.reshape(tuple(s.outer) + result.shape[1:]).astype(kind, copy=False)
    # The bins' axis where the signal's was; the frames' (if any) last.
    if average == "none":
        result = numpy.moveaxis(result, -1, s.axis - 1 if s.axis < 0 else s.axis)
    else:
        result = numpy.moveaxis(result, -1, s.axis)
    return f, t, result
