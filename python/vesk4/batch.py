"""Many analyses on a thread pool of this process (``analyze_many``); one per
file, the unit of work to hand to dask.distributed, is ``analyze_file``
(vesk4.files)."""

import os
from concurrent.futures import ThreadPoolExecutor

from .analysis import run


def _pair(signal):
    """(x, y) for a tuple of two sample arrays, else (signal, None)."""
    if isinstance(signal, tuple) and len(signal) == 2:
        return signal
    return signal, None


def analyze_many(signals, p=None, mode="F0 raw", *values, workers=None, inner=None, outer=None,
                 gauss=None, freq=None, sigma=None):
    """Analyse every signal of the iterable with the same p, mode and values
    (by position or by keyword, as ``analyze`` takes them); returns the list
    of ``vesk4.Result`` in the order of the signals.

    A signal is what ``analyze`` takes as x, or a tuple (x, y) of real and
    imaginary parts.  The analyses run on a pool of ``workers`` threads
    (default: the number of processors); the library runs without the GIL,
    so they proceed in parallel.  The first signal that fails raises its
    exception; the results are bit for bit those of ``analyze``.
    """
    if workers is not None and workers < 1:
        raise ValueError(f"workers = {workers} must be at least 1")
    keywords = dict(inner=inner, outer=outer, gauss=gauss, freq=freq, sigma=sigma)

    def one(signal):
        x, y = _pair(signal)
        return run(x, y, p, mode, values, stacklevel=4, keywords=keywords)

    with ThreadPoolExecutor(max_workers=workers or os.cpu_count() or 1) as pool:
        return list(pool.map(one, signals))
