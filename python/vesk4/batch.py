"""Many analyses: on a thread pool of this process (``analyze_many``), or one
per file (``analyze_file``), the unit of work to hand to dask.distributed."""

import os
from concurrent.futures import ThreadPoolExecutor

import numpy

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


def load_samples(path):
    """The samples of a file: a .npy array (real or complex, any dtype), the
    arrays "x" and, if present, "y" of a .npz archive, or a text file of one
    number per line (read as float64).  Returns (x, y), y None when absent."""
    path = os.fspath(path)
    if path.endswith(".npy"):
        return numpy.load(path), None
    if path.endswith(".npz"):
        with numpy.load(path) as archive:
            return archive["x"], archive["y"] if "y" in archive else None
    return numpy.loadtxt(path, ndmin=1), None


def analyze_file(path, p=None, mode="F0 raw", *values):
    """``analyze`` on the samples of one file (see ``load_samples``); reading
    the file where the analysis runs spares sending the samples around, so
    it is the unit of work to map over many files with dask.distributed."""
    x, y = load_samples(path)
    return run(x, y, p, mode, values, stacklevel=2)
