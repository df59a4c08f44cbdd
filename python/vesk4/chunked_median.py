"""The exact median over frames computed in many tasks, for any frame count:
radix selection over the values' bit patterns in passes.  Each value is
mapped to an unsigned key of the same order (the sign bit flipped, or all
bits for negatives), one byte a pass: every task counts, for each output
value and wanted rank, the next key byte of its frames that match the
bytes chosen so far; the counts are summed (integers, any order) and the
byte that holds the rank is chosen.  After one pass per key byte the keys,
so the order statistics, are exact; the median is formed from them as
numpy.median forms it, then divided by scipy's median bias.  Each pass
computes the frames again from a fresh copy of the input's graph (bound to
the previous pass), so no pass keeps the signal in memory."""

from dask.delayed import Delayed
from dask.base import tokenize
from dask.graph_manipulation import bind
from dask.highlevelgraph import HighLevelGraph
import dask.array as da
import numpy

from . import _vesk4, chunked_frames, chunked_mean

_RADIX = 256


def _real_values(rows):
    """(frames, values) real array: complex values as their parts, interleaved."""
    if rows.dtype.kind == "c":
        return rows.view(rows.real.dtype)
    return rows


def key_bytes(values):
    """Order-preserving big-endian key bytes of real values, (..., bytes)."""
    dtype = values.dtype
    if dtype == numpy.longdouble and dtype.itemsize > 8:
        raw = values.view(numpy.uint8).reshape(values.shape + (dtype.itemsize,))[..., 9::-1].copy()
        negative = raw[..., :1] >= 0x80
        raw ^= numpy.where(negative, numpy.uint8(0xFF), numpy.uint8(0))
        raw[..., 0] ^= numpy.where(negative[..., 0], numpy.uint8(0), numpy.uint8(0x80))
        return raw
    unsigned = numpy.dtype(f"u{dtype.itemsize}")
    bits = values.view(unsigned)
    top = unsigned.type(1) << unsigned.type(8 * dtype.itemsize - 1)
    bits = bits ^ numpy.where(bits >= top, unsigned.type(~unsigned.type(0)), top)
    return bits.astype(unsigned.newbyteorder(">")).view(numpy.uint8).reshape(values.shape + (dtype.itemsize,))


def value_of(keys, dtype):
    """The real values (dtype) of key bytes (..., bytes): key_bytes inverted."""
    keys = numpy.array(keys, dtype=numpy.uint8)
    if dtype == numpy.longdouble and dtype.itemsize > 8:
        negative = keys[..., :1] < 0x80
        keys ^= numpy.where(negative, numpy.uint8(0xFF), numpy.uint8(0))
        keys[..., 0] ^= numpy.where(negative[..., 0], numpy.uint8(0), numpy.uint8(0x80))
        raw = numpy.zeros(keys.shape[:-1] + (dtype.itemsize,), numpy.uint8)
        raw[..., :10] = keys[..., ::-1]
        return raw.view(dtype)[..., 0]
    unsigned = numpy.dtype(f"u{dtype.itemsize}")
    bits = numpy.ascontiguousarray(keys).view(unsigned.newbyteorder(">"))[..., 0].astype(unsigned)
    top = unsigned.type(1) << unsigned.type(8 * dtype.itemsize - 1)
    bits = numpy.where(bits >= top, bits ^ top, bits ^ unsigned.type(~unsigned.type(0)))
    return bits.astype(unsigned).view(dtype)


def _ranks(frames):
    """numpy.median's ranks for a frame count."""
    half = frames // 2
    return [half] if frames % 2 else [half - 1, half]


class _Counts:
    """A pass's task function: (counts[rank, value, byte], any NaN per value)
    of the frames of a slab whose keys match the chosen prefixes."""

    def __init__(self, call, depth):
        self.call, self.depth = call, depth

    def __call__(self, *slabs_and_range):
        *slabs, state, i0, i1 = slabs_and_range
        values = _real_values(chunked_mean.rows_of(self.call(*slabs)[-1]))
        keys = key_bytes(values)
        prefixes = state[0]
        counts = numpy.zeros(prefixes.shape[:2] + (_RADIX,), numpy.int64)
        columns = numpy.arange(values.shape[1]) * _RADIX
        for r, prefix in enumerate(prefixes):
            match = numpy.all(keys[..., :self.depth] == prefix[:, :self.depth], axis=-1)
            index = (columns + keys[..., self.depth])[match]
            counts[r] = numpy.bincount(index, minlength=counts[r].size).reshape(counts[r].shape)
        return counts, numpy.isnan(values).any(axis=0)


def _add(*parts):
    counts = sum(p[0] for p in parts)
    nan = numpy.logical_or.reduce([p[1] for p in parts])
    return counts, nan


def _choose(state, counts, depth):
    """The state after one pass: each rank's next key byte and the rank
    left within the values that share the longer prefix."""
    prefixes, left, nan = state
    counts, seen_nan = counts
    prefixes, left = prefixes.copy(), left.copy()
    below = numpy.cumsum(counts, axis=-1)
    byte = numpy.argmax(below > left[..., None], axis=-1)
    taken = numpy.take_along_axis(below - counts, byte[..., None], axis=-1)[..., 0]
    prefixes[..., depth] = byte
    return prefixes, left - taken, nan | seen_nan


def _median(state, frames_dtype, dtype, frames, shape):
    """The in-memory median from the selected keys: the middle value or the
    two middle values' mean, divided by the median bias (each part of a
    complex value apart), as dtype."""
    prefixes, _, nan = state
    frames_dtype = numpy.dtype(frames_dtype)
    real = numpy.zeros(0, frames_dtype).real.dtype
    ordered = value_of(prefixes, real)
    value = ordered[0] if len(ordered) == 1 else (ordered[0] + ordered[1]) / real.type(2)
    value = numpy.where(value == 0, real.type(0), value)  # +0 for a zero median, as in memory
    value = value / real.type(_vesk4._frame_median_bias(frames))
    value = numpy.where(nan, real.type(numpy.nan), value)
    if frames_dtype.kind == "c":
        value = value.view(frames_dtype)
    return value.reshape(shape).astype(dtype, copy=False)


def _tree(layer, keys, name):
    """Sums of the count pairs of keys by a binary tree; returns the root."""
    level = 0
    while len(keys) > 1:
        next_keys = []
        for i in range(0, len(keys), 8):
            key = (name, level, i)
            layer[key] = (_add, *keys[i:i + 8])
            next_keys.append(key)
        keys, level = next_keys, level + 1
    return keys[0]


def _initial(values, ranks, depth):
    prefixes = numpy.zeros((len(ranks), values, depth), numpy.uint8)
    left = numpy.repeat(numpy.array(ranks, numpy.int64)[:, None], values, axis=1)
    return prefixes, left, numpy.zeros(values, bool)


def median_array(arrays, call, frames_dtype, result_dtype, nfreq, label):
    """The lazy median over every frame (time last) divided by the median
    bias: one pass of tasks per key byte, each pass on its own copy of the
    input graph, bound to the pass before."""
    x = arrays[0]
    dtype = numpy.dtype(frames_dtype)
    real = numpy.zeros(0, dtype).real.dtype
    depth = 10 if real == numpy.longdouble and real.itemsize > 8 else real.itemsize
    name = label + "-" + tokenize(call.arguments, [a.name for a in arrays], label)
    chunks = chunked_frames.result_chunks(x, call.axis, nfreq)
    others = chunked_frames.other_blocks(x, call.axis)
    shapes = {o: tuple(chunks[d][i] for d, i in enumerate(chunked_frames.with_frequency(call.axis, o)))
              for o in others}
    layer = {(name + "-start", *o): (_initial, int(numpy.prod(shapes[o])) * (2 if dtype.kind == "c" else 1),
                                     _ranks(call.frames), depth) for o in others}
    graph = HighLevelGraph.from_collections(name + "-start", layer, dependencies=[])
    states = {o: (name + "-start", *o) for o in others}
    previous = [Delayed(k, graph, layer=name + "-start") for k in states.values()]
    for byte in range(depth):
        inputs = list(bind(arrays, previous)) if byte else arrays
        step = f"{name}-byte{byte}"
        layer, groups, _ = chunked_frames.frame_tasks(
            inputs, call.axis, call.nperseg, call.step, call.frames, _Counts(call, byte),
            lambda g, o: (step + "-counts", g, *o), extra=lambda o: [states[o]])
        for o in others:
            root = _tree(layer, [(step + "-counts", g, *o) for g in range(len(groups))],
                         step + "-sum-" + "-".join(map(str, o)))
            layer[(step, *o)] = (_choose, states[o], root, byte)
        graph = HighLevelGraph.from_collections(step, layer, dependencies=inputs + previous)
        states = {o: (step, *o) for o in others}
        previous = [Delayed(k, graph, layer=step) for k in states.values()]
    layer = {(name, *chunked_frames.with_frequency(call.axis, o)):
             (_median, states[o], dtype, result_dtype, call.frames, shapes[o]) for o in others}
    graph = HighLevelGraph.from_collections(name, layer, dependencies=previous)
    return da.Array(graph, name, chunks, dtype=result_dtype)
