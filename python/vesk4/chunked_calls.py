"""One in-memory short-time call as the chunked analyses run it on pieces of
a signal: its arguments bound once by the in-memory function's own
signature, the frames it cuts (nperseg, step, count) as the in-memory call
settles them, and the call on a slab of samples that holds whole frames,
which gives those frames' bits."""

import inspect

import numpy

from . import frames as engine


class FrameCall:
    """The in-memory ``function`` with the caller's arguments, for slabs.

    ``function(x, *args, **kwargs)`` (``signals`` arrays first) is bound by
    its signature, so a wrong argument raises the in-memory call's
    TypeError; ``nperseg`` and ``noverlap`` are settled for ``n`` samples
    along ``axis`` as the in-memory call settles them (its checks and
    warnings).  A slab goes to ``frames`` (the in-memory call that returns
    every frame: ``function`` itself, or ``average_frames`` for an average)
    with these arguments, those two explicit.
    """

    def __init__(self, function, frames, x_shape, args, kwargs, noverlap_divisor, signals=1):
        signature = inspect.signature(function)
        self.function, self.signals = frames, signals
        bound = signature.bind(*[None] * signals, *args, **kwargs)
        bound.apply_defaults()
        arguments = self.arguments = dict(bound.arguments)
        for name in list(arguments)[:signals]:
            del arguments[name]
        self.axis = axis_of(arguments.get("axis", -1), len(x_shape))
        self.n = x_shape[self.axis]
        nperseg = arguments.get("nperseg")
        if nperseg is not None and int(nperseg) < 1:
            raise ValueError("nperseg must be a positive integer")
        _, self.nperseg = engine.segments(arguments["window"], None if nperseg is None else int(nperseg),
                                          self.n)
        noverlap = arguments.get("noverlap")
        self.noverlap = self.nperseg // noverlap_divisor if noverlap is None else int(noverlap)
        if self.noverlap >= self.nperseg:
            raise ValueError("noverlap must be less than nperseg.")
        arguments.update(nperseg=self.nperseg, noverlap=self.noverlap, axis=self.axis)
        self.step = self.nperseg - self.noverlap
        self.frames = max(0, (self.n - self.noverlap) // self.step) if self.n >= self.nperseg else 0
        self.fs = arguments.get("fs", 1.0)

    def argument(self, name, default=None):
        """The bound value of one argument (default when the call has none)."""
        return self.arguments.get(name, default)

    def __call__(self, *slabs, **changes):
        """The frames call on the slabs (whole frames along self.axis),
        some arguments changed; its result ends with the frames, time last."""
        arguments = dict(self.arguments, **changes)
        if self.function is average_frames:
            return average_frames(*slabs, **arguments)
        return self.function(*slabs, **arguments)

    def times(self):
        """The frames' centre times as the in-memory call forms them:
        numpy.arange(nperseg / 2, ..., step) / fs."""
        return numpy.arange(self.nperseg / 2, self.n - self.nperseg / 2 + 1, self.step) / float(self.fs)


def axis_of(axis, ndim):
    """axis as a position in 0 .. ndim - 1 (numpy.AxisError outside)."""
    axis = int(axis)
    if not -ndim <= axis < ndim:
        raise numpy.AxisError(axis, ndim)
    return axis % ndim


def average_frames(x, y=None, fs=1.0, window="hann", nperseg=None, noverlap=None, nfft=None,
                   detrend="constant", return_onesided=True, scaling="density", axis=-1,
                   average="mean"):
    """``(f, frames)``: every frame an in-memory welch (y None) or csd
    averages, time last, in the engine's own precision (float64 or long
    double, complex for cross spectra) before the result's dtype is taken."""
    s = engine.settle(x, x if y is None else y, fs, window, nperseg, noverlap, nfft, detrend,
                      return_onesided, scaling, axis, "psd")
    s.out = numpy.result_type(s.out, numpy.complex128)
    f, _, frames = engine.compute(s, "power" if s.same else "cross", "none")
    return f, frames
