"""Short-time spectra of dask arrays chunked in any way along time.

``spectrogram``, ``stft``, ``welch``, ``csd`` and ``periodogram`` take the
arguments of the in-memory functions of the same names (``vesk4.welch``
...) and a ``dask.array`` (or anything ``dask.array.asarray`` takes)
chunked in any way, along the analysed axis and the others.  Every frame is
computed by the in-memory call from the samples it covers, where they are:
a task holds one chunk and the first samples of the chunks after it that its
last frame reaches (no rechunking), so the frames are the bits of the
in-memory call on the whole signal.  Averages add the frames in the one
order of the in-memory average (blocks of 32 frames from the signal's
first, block sums in order) through a chain of small tasks, so they too
are the in-memory bits for every chunking, worker count and scheduler.

Results are lazy: spectra are dask arrays (frames chunked as the signal's
chunks start them), frequencies and frame times numpy arrays.
"""

import inspect

import dask.array as da
from dask.base import tokenize
from dask.highlevelgraph import HighLevelGraph
import numpy

from . import chunked_calls, chunked_frames, chunked_mean, chunked_median
from . import spectral as _spectral
from .npy_chunks import read_npy

__all__ = ["spectrogram", "stft", "welch", "csd", "periodogram", "read_npy"]


def _memory(name):
    """The in-memory function of that name."""
    return getattr(_spectral, name)


class _Frames:
    """A frame task's function: the in-memory frames of a slab (time last)."""

    def __init__(self, call):
        self.call = call

    def __call__(self, *slabs_and_range):
        *slabs, i0, i1 = slabs_and_range
        frames = self.call(*slabs)[-1]
        if frames.shape[-1] != i1 - i0:
            raise RuntimeError(f"a slab of frames {i0} .. {i1 - 1} gave {frames.shape[-1]} frames")
        return frames


#: Frames an average's task computes at a time (a multiple of the block of 32).
FRAMES_PER_PIECE = 2048


class _Pieces:
    """A frame task's function for an average: the slab's frames computed a
    few blocks at a time (so they stay in the caches and the task's memory
    is its slab and one piece), returned as (head, block sums, tail)."""

    def __init__(self, call):
        self.call, self.frames_per_piece = call, FRAMES_PER_PIECE

    def __call__(self, *slabs_and_range):
        *slabs, i0, i1 = slabs_and_range
        call, axis, pieces = self.call, self.call.axis, []
        for first, end in chunked_mean.piece_bounds(i0, i1, self.frames_per_piece):
            index = [slice(None)] * slabs[0].ndim
            index[axis] = slice((first - i0) * call.step, (end - 1 - i0) * call.step + call.nperseg)
            frames = call(*[slab[tuple(index)] for slab in slabs])[-1]
            if frames.shape[-1] != end - first:
                raise RuntimeError(f"a slab of frames {first} .. {end - 1} gave {frames.shape[-1]} frames")
            pieces.append((first, frames))
        return chunked_mean.partial(pieces)


def _probe(function, call, arrays):
    """(frequencies, the result's dtype, the frames' dtype, bins) from the
    in-memory function and the frames call on one frame of zeros of each
    array's dtype, which also refuses bad arguments before any task runs;
    complex input is then analysed two-sided, as the in-memory call switches
    (with its warning, once)."""
    slabs = []
    for a in arrays:
        shape = [1] * a.ndim
        shape[call.axis] = call.nperseg
        slabs.append(numpy.zeros(shape, dtype=a.dtype))
    result = function(*slabs, **call.arguments)
    if any(numpy.iscomplexobj(a) for a in arrays) and "return_onesided" in call.arguments:
        call.arguments["return_onesided"] = False
    frames = result[-1] if call.function is function else call(*slabs)[-1]
    return result[0], result[-1].dtype, frames.dtype, frames.shape[call.axis]


def _arrays(arrays, axis):
    """The signals as dask arrays of one shape and chunking: two signals'
    lengths along axis evened by zeros of their own dtype (as the in-memory
    call pads the shorter), then broadcast."""
    arrays = [da.asarray(a) for a in arrays]
    if any(a.ndim == 0 for a in arrays):
        raise ValueError("x: samples must have at least one dimension")
    if len(arrays) > 1:
        length = max(a.shape[axis] for a in arrays)
        padded = []
        for a in arrays:
            if a.shape[axis] < length:
                shape = list(a.shape)
                shape[axis] = length - a.shape[axis]
                a = da.concatenate([a, da.zeros(shape, dtype=a.dtype)], axis=axis)
            padded.append(a)
        arrays = da.broadcast_arrays(*padded)
        pairs = [part for a in arrays for part in (a, tuple(range(a.ndim)))]
        _, arrays = da.core.unify_chunks(*pairs)
        arrays = list(arrays)
    return arrays


def _setup(name, arrays, args, kwargs, frames, noverlap_divisor):
    function = _memory(name)
    axis = kwargs.get("axis", -1)
    arrays = _arrays(arrays, int(axis) if isinstance(axis, (int, numpy.integer)) else -1)
    call = chunked_calls.FrameCall(function, frames or function, arrays[0].shape, args, kwargs,
                                   noverlap_divisor, signals=len(arrays))
    f, dtype, frames_dtype, nfreq = _probe(function, call, arrays)
    return arrays, call, f, dtype, frames_dtype, nfreq


def _frames_array(arrays, call, f, dtype, nfreq, label):
    """The lazy array of every frame, (..., frequency at the axis, ..., time)."""
    x = arrays[0]
    name = label + "-" + tokenize(call.arguments, [a.name for a in arrays], label)
    layer, groups, others = chunked_frames.frame_tasks(
        arrays, call.axis, call.nperseg, call.step, call.frames, _Frames(call),
        lambda g, other: (name, *chunked_frames.with_frequency(call.axis, other), g))
    graph = HighLevelGraph.from_collections(name, layer, dependencies=arrays)
    chunks = chunked_frames.result_chunks(x, call.axis, nfreq) + [tuple(i1 - i0 for i0, i1, *_ in groups)]
    return da.Array(graph, name, chunks, dtype=dtype)


def _mean_array(arrays, call, dtype, nfreq, label):
    """The lazy mean of every frame, in the in-memory average's order."""
    x = arrays[0]
    token = tokenize(call.arguments, [a.name for a in arrays], label)
    name, pieces = label + "-" + token, label + "-piece-" + token
    layer, groups, others = chunked_frames.frame_tasks(
        arrays, call.axis, call.nperseg, call.step, call.frames,
        _Pieces(call), lambda g, other: (pieces, g, *other))
    chunks = chunked_frames.result_chunks(x, call.axis, nfreq)
    for other in others:
        index = chunked_frames.with_frequency(call.axis, other)
        shape = tuple(chunks[d][i] for d, i in enumerate(index))
        chunked_mean.chain(layer, [(pieces, g, *other) for g in range(len(groups))],
                           (name + "-link", *other), (name, *index), shape, dtype)
    graph = HighLevelGraph.from_collections(name, layer, dependencies=arrays)
    return da.Array(graph, name, chunks, dtype=dtype)


def spectrogram(x, *args, **kwargs):
    """``vesk4.spectrogram`` of a dask array: ``(f, t, Sxx)``, ``Sxx`` a lazy
    dask array with the in-memory call's shape, dtype and bits, its frames
    (last axis) chunked as the signal's chunks start them."""
    arrays, call, f, dtype, _, nfreq = _setup("spectrogram", [x], args, kwargs, None, 8)
    return f, call.times(), _frames_array(arrays, call, f, dtype, nfreq, "vesk4-spectrogram")


def _average(name, arrays, args, kwargs):
    arrays, call, f, dtype, frames_dtype, nfreq = _setup(name, arrays, args, kwargs,
                                                         chunked_calls.average_frames, 2)
    label = "vesk4-" + name
    average = call.argument("average")
    if call.frames > 1 and average not in ("mean", "median"):  # the probe has one frame only
        raise ValueError(f'average must be "median" or "mean", got {average}')
    if average == "median" and call.frames > 1:
        return f, chunked_median.median_array(arrays, call, frames_dtype, dtype, nfreq, label)
    return f, _mean_array(arrays, call, dtype, nfreq, label)


def welch(x, *args, **kwargs):
    """``vesk4.welch`` of a dask array: ``(f, Pxx)``, ``Pxx`` lazy with the
    in-memory call's bits: every frame as the in-memory call computes it,
    their mean in its order (whole blocks of 32 frames summed where the
    frames are, the sums and the frames of cut blocks added by a chain of
    tasks in frame order).  ``average='median'`` is exact, by selection over
    the frames in passes (``vesk4.chunked_median``)."""
    return _average("welch", [x], args, kwargs)


def csd(x, y, *args, **kwargs):
    """``vesk4.csd`` of two dask arrays (the shorter padded with zeros, the
    other axes broadcast, chunks unified): ``(f, Pxy)``, ``Pxy`` lazy with
    the in-memory call's bits, the mean (or exact median) of every frame's
    cross spectrum in the in-memory average's order."""
    if x is y:
        return _average("welch", [x], args, kwargs)  # the in-memory csd(x, x): powers
    return _average("csd", [x, y], args, kwargs)


def stft(x, *args, **kwargs):
    """``vesk4.stft`` of a dask array: ``(f, t, Zxx)``, ``Zxx`` lazy with the
    in-memory call's bits.  The boundary extension and the padding are
    small arrays joined to the signal's ends (``chunked_ends``); the frames
    of the joined signal are then cut as the in-memory call cuts them."""
    from . import chunked_ends

    x = _arrays([x], -1)[0]
    first = chunked_calls.FrameCall(_memory("stft"), _memory("stft"), x.shape, args, kwargs, 2)
    joined = chunked_ends.extend(x, first)
    extended = chunked_ends.boundary(first) is not None
    arguments = dict(first.arguments, boundary=None, padded=False)
    arrays, call, f, dtype, _, nfreq = _setup("stft", [joined], (), arguments, None, 2)
    times = call.times() - call.nperseg / 2 / call.fs if extended else call.times()
    return f, times, _frames_array(arrays, call, f, dtype, nfreq, "vesk4-stft")


class _Periodogram:
    """A block's task: the in-memory periodogram of its rows."""

    def __init__(self, function, args, kwargs):
        self.function, self.args, self.kwargs = function, args, kwargs

    def __call__(self, block):
        return self.function(block, *self.args, **self.kwargs)[-1]


def periodogram(x, *args, **kwargs):
    """``vesk4.periodogram`` of a dask array along its axis: ``(f, Pxx)``,
    ``Pxx`` lazy, one task per block of the other axes.  A periodogram is
    one frame of the whole axis, so that axis is joined into one chunk (each
    task holds whole rows); chunk the other axes to bound a task's memory."""
    function = _memory("periodogram")
    x = da.asarray(x)
    bound = inspect.signature(function).bind(None, *args, **kwargs)
    bound.apply_defaults()
    axis = chunked_calls.axis_of(bound.arguments.get("axis", -1), x.ndim)
    x = x.rechunk({axis: -1})
    task = _Periodogram(function, args, kwargs)
    row = numpy.zeros([1] * x.ndim, x.dtype).repeat(x.shape[axis], axis=axis)
    f, probe = function(row, *args, **kwargs)
    chunks = list(x.chunks)
    chunks[axis] = (probe.shape[axis],)
    return f, x.map_blocks(task, chunks=tuple(chunks), dtype=probe.dtype)
