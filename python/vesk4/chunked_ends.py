"""The ends a short-time Fourier transform joins to a signal before it cuts
frames: the boundary extension (nperseg // 2 samples at each end: zeros,
the edge value repeated, or the even or odd reflection about the edge) and
the zeros that pad it to a whole number of steps, as scipy.signal.stft
joins them; here small dask arrays beside the chunked signal (only the
first and last samples are read, nothing is rechunked)."""

import dask.array as da
import numpy

_KINDS = ["even", "odd", "constant", "zeros", None]


def boundary(call):
    """The call's boundary extension (None: none)."""
    kind = call.argument("boundary", None)
    if kind not in _KINDS:
        raise ValueError(f"Unknown boundary option '{kind}', must be one of: {_KINDS}")
    return kind


def _along(ndim, axis, s):
    index = [slice(None)] * ndim
    index[axis] = s
    return tuple(index)


def _end(piece, kind, half, axis, left):
    """The half samples joined before (left) or after a piece of the signal's
    first (last) half + 1 samples."""
    at = lambda s: piece[_along(piece.ndim, axis, s)]  # noqa: E731
    if kind == "zeros":
        return numpy.zeros_like(at(slice(0, half)))
    edge = at(slice(0, 1)) if left else at(slice(-1, None))
    if kind == "constant":
        return numpy.ones_like(at(slice(0, half))) * edge
    mirror = at(slice(half, 0, -1)) if left else at(slice(-2, -(half + 2), -1))
    return mirror if kind == "even" else 2 * edge - mirror


def extend(x, call):
    """x with the call's boundary extension and padding joined along its axis."""
    kind, axis, n = boundary(call), call.axis, x.shape[call.axis]
    half = call.nperseg // 2
    parts = [x]
    if kind is not None and half > 0:
        if kind in ("even", "odd") and half > n - 1:
            raise ValueError(f"The extension length n ({half}) is too big. It must not exceed "
                             f"x.shape[axis]-1, which is {n - 1}.")
        ends = []
        for left in (True, False):
            s = slice(0, min(n, half + 1)) if left else slice(max(0, n - half - 1), n)
            piece = x[_along(x.ndim, axis, s)].rechunk({axis: -1})
            chunks = list(piece.chunks)
            chunks[axis] = (half,)
            ends.append(piece.map_blocks(_end, kind, half, axis, left, chunks=tuple(chunks),
                                         dtype=x.dtype))
        parts = [ends[0], x, ends[1]]
    joined = da.concatenate(parts, axis=axis) if len(parts) > 1 else x
    if call.argument("padded", False):
        step = call.nperseg - call.noverlap
        length = joined.shape[axis]
        extra = (-(length - call.nperseg) % step) % call.nperseg
        if extra:
            shape = list(joined.shape)
            shape[axis] = extra
            chunks = [c for c in joined.chunks]
            chunks[axis] = (extra,)
            zeros = da.zeros(shape, dtype=joined.dtype, chunks=tuple(chunks))
            joined = da.concatenate([joined, zeros], axis=axis)
    return joined
