"""The inverse short-time Fourier transform and the conditions for it, with
scipy 1.10's signatures: ``istft`` (the frames transformed back at any
length and overlap-added by the library's front-end code,
``frontend/short_time/overlap_add.hpp``), ``check_COLA`` and ``check_NOLA``."""

import warnings

import numpy

from . import _vesk4, frames


def _window(window, nperseg, message="window must have length of nperseg"):
    if isinstance(window, str) or type(window) is tuple:
        return frames.window_weights(window, nperseg)
    win = numpy.asarray(window)
    if len(win.shape) != 1:
        raise ValueError("window must be 1-D")
    if win.shape[0] != nperseg:
        raise ValueError(message)
    return win


def _sums(win, nperseg, noverlap, power):
    """Each of the step samples' sum over the frames that overlap there of
    the weights (power 1) or their squares (power 2), in frame order."""
    step = nperseg - noverlap
    w = numpy.asarray(win, dtype=numpy.result_type(win, numpy.float64)) ** power
    sums = sum(w[i * step:(i + 1) * step] for i in range(nperseg // step))
    if nperseg % step != 0:
        sums[:nperseg % step] += w[-(nperseg % step):]
    return sums


def check_COLA(window, nperseg, noverlap, tol=1e-10):
    """Whether the window's frames, nperseg - noverlap apart, add up to a
    constant (the constant overlap-add condition) within tol, as
    ``scipy.signal.check_COLA``."""
    nperseg = int(nperseg)
    if nperseg < 1:
        raise ValueError("nperseg must be a positive integer")
    if noverlap >= nperseg:
        raise ValueError("noverlap must be less than nperseg.")
    noverlap = int(noverlap)
    sums = _sums(_window(window, nperseg), nperseg, noverlap, 1)
    return bool(numpy.max(numpy.abs(sums - numpy.median(sums))) < tol)


def check_NOLA(window, nperseg, noverlap, tol=1e-10):
    """Whether the squared weights of the overlapping frames add up to more
    than tol at every sample (the nonzero overlap-add condition, which makes
    the short-time transform invertible), as ``scipy.signal.check_NOLA``."""
    nperseg = int(nperseg)
    if nperseg < 1:
        raise ValueError("nperseg must be a positive integer")
    if noverlap >= nperseg:
        raise ValueError("noverlap must be less than nperseg")
    if noverlap < 0:
        raise ValueError("noverlap must be a nonnegative integer")
    noverlap = int(noverlap)
    return bool(numpy.min(_sums(_window(window, nperseg), nperseg, noverlap, 2)) > tol)


def _settle(Zxx, nperseg, noverlap, nfft, input_onesided, time_axis, freq_axis):
    if Zxx.ndim < 2:
        raise ValueError("Input stft must be at least 2d!")
    if freq_axis == time_axis:
        raise ValueError("Must specify differing time and frequency axes!")
    default = 2 * (Zxx.shape[freq_axis] - 1) if input_onesided else Zxx.shape[freq_axis]
    if nperseg is None:
        nperseg = default
    else:
        nperseg = int(nperseg)
        if nperseg < 1:
            raise ValueError("nperseg must be a positive integer")
    if nfft is None:
        nfft = nperseg if input_onesided and nperseg == default + 1 else default
    elif nfft < nperseg:
        raise ValueError("nfft must be greater than or equal to nperseg.")
    else:
        nfft = int(nfft)
    noverlap = nperseg // 2 if noverlap is None else int(noverlap)
    if noverlap >= nperseg:
        raise ValueError("noverlap must be less than nperseg.")
    return nperseg, noverlap, nfft


def istft(Zxx, fs=1.0, window="hann", nperseg=None, noverlap=None, nfft=None,
          input_onesided=True, boundary=True, time_axis=-1, freq_axis=-2, scaling="spectrum"):
    """The signal whose short-time Fourier transform is Zxx, as
    ``scipy.signal.istft``: ``(t, x)``.  Each frame's spectrum (one-sided:
    bins 0 ... nfft/2 of a real signal) is transformed back at nfft, cut to
    nperseg samples, scaled back (scaling 'spectrum' or 'psd', as ``stft``
    scaled it), weighted and overlap-added in frame order, then divided by
    the overlapping squared weights (a UserWarning where they vanish: the
    NOLA condition fails).  boundary removes nperseg // 2 samples at both
    ends, as ``stft(boundary=...)`` added them."""
    Zxx = numpy.asarray(Zxx)
    if Zxx.dtype.kind != "c":  # scipy's "+ 0j"; complex input is read as it is
        Zxx = Zxx + 0j
    freq_axis, time_axis = int(freq_axis), int(time_axis)
    nperseg, noverlap, nfft = _settle(Zxx, nperseg, noverlap, nfft, input_onesided, time_axis,
                                      freq_axis)
    step = nperseg - noverlap
    if time_axis != Zxx.ndim - 1 or freq_axis != Zxx.ndim - 2:
        freq_axis = Zxx.ndim + freq_axis if freq_axis < 0 else freq_axis
        time_axis = Zxx.ndim + time_axis if time_axis < 0 else time_axis
        outer = [a for a in range(Zxx.ndim) if a not in (time_axis, freq_axis)]
        Zxx = numpy.transpose(Zxx, outer + [freq_axis, time_axis])
    win = _window(window, nperseg, f"window must have length of {nperseg}")
    if scaling == "spectrum":
        scale = float(numpy.sum(win))
    elif scaling == "psd":
        scale = float(numpy.sqrt(fs * sum(win ** 2)))
    else:
        raise ValueError(f"Parameter {scaling=} not in ['spectrum', 'psd']!")
    frames.warn_not_finite(2, Zxx)
    long = Zxx.dtype == numpy.clongdouble
    part = numpy.longdouble if long else numpy.float64
    outer_shape = Zxx.shape[:-2]
    z = numpy.swapaxes(Zxx.reshape((-1,) + Zxx.shape[-2:]), -1, -2)
    z = numpy.ascontiguousarray(z.astype(numpy.clongdouble if long else numpy.complex128, copy=False))
    z = z.view(part).reshape(z.shape + (2,))
    add = _vesk4.overlap_add_rows_long_double if long else _vesk4.overlap_add_rows_double
    re, im, norm = add(z, nfft, bool(input_onesided), numpy.asarray(win, numpy.float64).tolist(),
                       step, scale)
    x = re if input_onesided else re + 1j * im
    if boundary:
        x, norm = x[..., nperseg // 2:-(nperseg // 2)], norm[nperseg // 2:-(nperseg // 2)]
    if numpy.sum(norm > 1e-10) != len(norm):
        warnings.warn("NOLA condition failed, STFT may not be invertible", stacklevel=2)
    x /= numpy.where(norm > 1e-10, norm, 1.0)  # x is this call's own array
    kind = numpy.empty(0, Zxx.dtype)
    x = x.astype(kind.real.dtype if input_onesided else kind.dtype, copy=False)
    x = x.reshape(outer_shape + x.shape[-1:])
    if x.ndim > 1 and time_axis != Zxx.ndim - 1:
        if freq_axis < time_axis:
            time_axis -= 1
        x = numpy.moveaxis(x, -1, time_axis)
    return numpy.arange(x.shape[0]) / float(fs), x
