"""The mean of frames computed in many tasks, in the one order of the
in-memory average (frontend::frame_mean, through the extension): each task
sums the whole blocks of 32 frames it holds and keeps the frames of blocks
cut by its borders; a chain of small tasks then adds the pieces group after
group, so the bits are those of the whole signal's mean for any cut."""

import numpy

from . import _vesk4

_BLOCK = 32
_SUFFIXES = {"f": "float32", "d": "float64", "g": "longdouble", "F": "complex64",
             "D": "complex128", "G": "clongdouble"}


def _kernels(dtype):
    suffix = _SUFFIXES.get(numpy.dtype(dtype).char, "")
    try:
        return (getattr(_vesk4, "_frame_block_sums_" + suffix),
                getattr(_vesk4, "_frame_fold_" + suffix), getattr(_vesk4, "_frame_mean_" + suffix))
    except AttributeError:
        raise TypeError(f"frames of dtype {dtype} cannot be averaged") from None


def rows_of(frames):
    """The frames (time last) as a C-contiguous (frames, values) array."""
    return numpy.ascontiguousarray(numpy.moveaxis(frames, -1, 0).reshape(frames.shape[-1], -1))


def partial(pieces):
    """(head, sums, tail) of consecutive frames given as pieces (first frame
    index, frames with time last), cut only at block boundaries: the frames
    before the first whole block, the sums of the whole blocks and the
    frames after them; with no whole block, all frames are head."""
    pieces = [(i, rows_of(frames)) for i, frames in pieces]
    i0, i1 = pieces[0][0], pieces[-1][0] + len(pieces[-1][1])
    first, end = -(-i0 // _BLOCK) * _BLOCK, i1 // _BLOCK * _BLOCK
    every = [rows for _, rows in pieces]
    if end <= first:
        return numpy.concatenate(every) if len(every) > 1 else every[0], every[0][:0], every[0][:0]
    sums_of = _kernels(every[0].dtype)[0]
    heads, sums, tails = [], [], []
    for start, rows in pieces:
        a = min(max(first, start), start + len(rows)) - start
        b = min(max(end, start), start + len(rows)) - start
        heads.append(rows[:a])
        sums.append(sums_of(rows[a:b]))
        tails.append(rows[b:])
    return numpy.concatenate(heads), numpy.concatenate(sums), numpy.concatenate(tails)


def piece_bounds(i0, i1, frames_per_piece):
    """Cuts of frames i0 .. i1 - 1 into pieces of frames_per_piece frames (a
    multiple of the block) at block boundaries: [(first, end), ...]."""
    cuts = [i0] + list(range(-(-i0 // _BLOCK) * _BLOCK, i1, frames_per_piece)) + [i1]
    cuts = sorted(set(cuts))
    return list(zip(cuts[:-1], cuts[1:]))


def link(state, piece):
    """The running state (total, blocks, open frames) after one more group's
    piece; state None before the first group."""
    head, sums, tail = piece
    fold = _kernels(head.dtype)[1]
    total, blocks, pending = state if state is not None else (None, 0, head[:0])
    head = numpy.concatenate((pending, head)) if len(pending) else head
    total, blocks, count = fold(total, blocks, head, sums, tail)
    seen = numpy.concatenate((head, tail)) if len(tail) else head
    return total, blocks, seen[len(seen) - count:]


def finish(state, shape, dtype):
    """The mean of all frames from the last state, in the frames' shape
    without time, as dtype (the in-memory result's, taken after the mean)."""
    total, blocks, pending = state
    mean = _kernels(pending.dtype)[2](total, blocks, pending)
    return mean.reshape(shape).astype(dtype, copy=False)


def chain(layer, pieces, links, mean_key, shape, dtype):
    """Adds to layer the chain of tasks (links, g) over the keys ``pieces``
    (in frame order) and the task mean_key of their mean."""
    previous = None
    for g, key in enumerate(pieces):
        current = (links, g)
        layer[current] = (link, previous, key)
        previous = current
    layer[mean_key] = (finish, previous, shape, dtype)
