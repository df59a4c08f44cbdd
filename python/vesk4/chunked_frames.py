"""Frames cut across the chunks of a dask array: one task per chunk in which
frames start, holding that chunk and, from the chunks after it, only the
samples its last frame reaches into (small getitem tasks), so no task holds
more than a chunk and one frame of samples and nothing is rechunked.  The
task runs a function on the slab of whole frames it assembled."""

import itertools
import operator

import numpy
from dask.base import tokenize


def frame_groups(chunks, nperseg, step, frames):
    """[(i0, i1, j, lo, hi)] for the chunks j (sizes ``chunks``) in which
    frames start: frames i0 .. i1 - 1 start in chunk j and read samples
    lo .. hi - 1 of the signal."""
    groups, offset = [], 0
    for j, size in enumerate(chunks):
        i0 = -(-offset // step)
        i1 = min(frames, -(-(offset + size) // step))
        if i1 > i0:
            groups.append((i0, i1, j, i0 * step, (i1 - 1) * step + nperseg))
        offset += size
    return groups


def _slab(axis, first, cut, *rest):
    """The samples of one group: a cut of its own chunk, then the heads of
    the chunks after it."""
    own = first[cut]
    if not rest:
        return own
    return numpy.concatenate((own,) + rest, axis=axis)


def _run(function, axis, i0, i1, extra, *parts):
    """function(slab, ..., *extra, i0, i1) on one slab per array, each from
    its parts: (own chunk, its cut, count of heads, heads...), after the
    ``extra`` first parts."""
    extra, parts = parts[:extra], parts[extra:]
    slabs, at = [], 0
    while at < len(parts):
        first, cut, count = parts[at:at + 3]
        slabs.append(_slab(axis, first, cut, *parts[at + 3:at + 3 + count]))
        at += 3 + count
    return function(*slabs, *extra, i0, i1)


def other_blocks(x, axis):
    """The block indices of x's axes other than axis, in order."""
    return list(itertools.product(*[range(len(c)) for d, c in enumerate(x.chunks) if d != axis]))


def with_frequency(axis, other):
    """A result block's index: the other axes' with the frequency's at axis."""
    index = list(other)
    index.insert(axis, 0)
    return index


def result_chunks(x, axis, nfreq):
    """The chunks of x's other axes with nfreq frequencies at axis."""
    chunks = [c for d, c in enumerate(x.chunks) if d != axis]
    chunks.insert(axis, (nfreq,))
    return chunks


def frame_tasks(arrays, axis, nperseg, step, frames, function, key, extra=lambda other: ()):
    """Tasks key(g, other) = function(slab, ..., *extra(other), i0, i1), a
    slab of each of ``arrays`` (dask arrays of one shape and chunking), for
    each frame group g along axis and each block index ``other`` of the
    other axes (in order).  Returns (layer, groups, other block indices)."""
    x = arrays[0]
    groups = frame_groups(x.chunks[axis], nperseg, step, frames)
    starts = numpy.concatenate(([0], numpy.cumsum(x.chunks[axis])))
    others = other_blocks(x, axis)
    head = "frame-head-" + tokenize(key(0, ()), [a.name for a in arrays])
    layer = {}

    def key_of(a, j, other):
        index = list(other)
        index.insert(axis, j)
        return (a.name, *index)

    def along(s):
        index = [slice(None)] * x.ndim
        index[axis] = s
        return tuple(index)

    for g, (i0, i1, j, lo, hi) in enumerate(groups):
        own_end = min(hi, int(starts[j + 1]))
        cut = along(slice(lo - int(starts[j]), own_end - int(starts[j])))
        later = []
        k = j + 1
        while k < len(starts) - 1 and starts[k] < hi:
            later.append((k, along(slice(0, min(hi, int(starts[k + 1])) - int(starts[k])))))
            k += 1
        for other in others:
            parts = []
            for n, a in enumerate(arrays):
                parts += [key_of(a, j, other), cut, len(later)]
                for k, s in later:
                    piece = (head, n, g, k, *other)
                    layer[piece] = (operator.getitem, key_of(a, k, other), s)
                    parts.append(piece)
            more = list(extra(other))
            layer[key(g, other)] = (_run, function, axis, i0, i1, len(more), *more, *parts)
    return layer, groups, others
