"""One in-memory short-time call as the chunked analyses run it on pieces of
a signal: its arguments bound once by the in-memory function's own
signature, the frames it cuts (nperseg, step, count) and the call on a slab
of samples that holds whole frames, which gives those frames' bits."""

import inspect
import warnings

import numpy

from . import short_time


class FrameCall:
    """The in-memory ``function`` with the caller's arguments, for slabs.

    ``function(x, *args, **kwargs)`` is bound by its signature (so a wrong
    argument raises the in-memory call's TypeError); ``nperseg`` and
    ``noverlap`` are resolved for a signal of ``n`` samples along ``axis`` as
    the in-memory call resolves them.  A slab is given to ``frames`` (the
    in-memory call that returns every frame: ``function`` itself or the
    spectrogram of an average) with the arguments it takes, those two
    explicit.
    """

    def __init__(self, function, frames, x_shape, args, kwargs, spectrogram_defaults, signals=1):
        signature = inspect.signature(function)
        self.function = frames
        axis = -1
        if "axis" not in signature.parameters and "axis" in kwargs:
            kwargs = dict(kwargs)  # a one-dimensional in-memory call, run along the rows
            axis = kwargs.pop("axis")
        bound = signature.bind(*[None] * signals, *args, **kwargs)
        self.signals = signals
        bound.apply_defaults()
        arguments = self.arguments = dict(bound.arguments)
        self.axis = axis_of(arguments.get("axis", axis), len(x_shape))
        self.n = x_shape[self.axis]
        self.nperseg, self.noverlap = _segments(arguments, self.n, spectrogram_defaults)
        arguments["nperseg"] = self.nperseg
        arguments["noverlap"] = self.noverlap
        self.step = self.nperseg - self.noverlap
        self.frames = (self.n - self.noverlap) // self.step if self.n >= self.nperseg else 0
        self.fs = float(arguments.get("fs", 1.0))

    def argument(self, name, default=None):
        """The bound value of one argument (default when the call has none)."""
        return self.arguments.get(name, default)

    def __call__(self, *slabs, **changes):
        """The in-memory frames call on the slabs (whole frames along
        self.axis), with some arguments changed."""
        arguments = dict(self.arguments)
        arguments.update(changes)
        if "axis" in arguments:
            arguments["axis"] = self.axis
        elif slabs[0].ndim != 1:
            return _along_rows(self, slabs, changes)
        args, kwargs = call_arguments(self.function, arguments)
        return self.function(*slabs, *args[self.signals:], **kwargs)

    def times(self, first=0, count=None):
        """The centre times of frames first .. first + count - 1, as the
        in-memory call forms them: (nperseg / 2 + i * step) / fs."""
        count = self.frames - first if count is None else count
        index = numpy.arange(first, first + count, dtype=numpy.float64)
        return (self.nperseg / 2 + index * self.step) / self.fs


def axis_of(axis, ndim):
    """axis as a position in 0 .. ndim - 1 (numpy.AxisError outside)."""
    axis = int(axis)
    if not -ndim <= axis < ndim:
        raise numpy.AxisError(axis, ndim)
    return axis % ndim


def _segments(arguments, n, spectrogram_defaults):
    """(nperseg, noverlap) of the in-memory call for n samples."""
    nperseg = arguments.get("nperseg")
    window = arguments.get("window")
    if nperseg is None:
        nperseg = len(window) if isinstance(window, numpy.ndarray) else 256
        if nperseg > n and not isinstance(window, numpy.ndarray):
            nperseg = n
    else:
        nperseg = short_time._count("nperseg", nperseg)
        if "window" in arguments and nperseg > n:
            warnings.warn(f"nperseg = {nperseg:d} is greater than input length  = {n:d}, "
                          f"using nperseg = {n:d}", stacklevel=4)
            nperseg = n
    noverlap = arguments.get("noverlap")
    if noverlap is None:
        noverlap = nperseg // 8 if spectrogram_defaults else nperseg // 2
    noverlap = short_time._count("noverlap", noverlap)
    if nperseg < 1 or nperseg > n:
        raise ValueError(f"nperseg = {nperseg} must be 1 ... {n} (the signal's samples)")
    if not 0 <= noverlap < nperseg:
        raise ValueError(f"noverlap = {noverlap} must be at least 0 and less than nperseg = {nperseg}")
    return nperseg, noverlap


def call_arguments(function, arguments):
    """(args, kwargs) for function from bound arguments, in its order."""
    args, kwargs = [], {}
    for name, parameter in inspect.signature(function).parameters.items():
        if name not in arguments:
            continue
        if parameter.kind == parameter.VAR_POSITIONAL:
            args.extend(arguments[name])
        elif parameter.kind == parameter.KEYWORD_ONLY:
            kwargs[name] = arguments[name]
        elif parameter.kind == parameter.VAR_KEYWORD:
            kwargs.update(arguments[name])
        else:
            args.append(arguments[name])
    return args, kwargs


def _along_rows(call, slabs, changes):
    """A one-dimensional in-memory call on each row of the slabs along
    call.axis: its results stacked with the frequencies at the axis, time last."""
    moved = [numpy.moveaxis(slab, call.axis, -1) for slab in slabs]
    rows = [m.reshape(-1, m.shape[-1]) for m in moved]
    results = [call(*row, **changes) for row in zip(*rows)]
    moved = moved[0]
    head, last = results[0][:-1], [r[-1] for r in results]
    stacked = numpy.stack(last).reshape(moved.shape[:-1] + last[0].shape)
    return (*head, numpy.moveaxis(stacked, -2, call.axis))
