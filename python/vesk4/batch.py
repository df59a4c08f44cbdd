"""Many analyses on a thread pool of this process (``analyze_many``); one per
file, the unit of work to hand to dask.distributed, is ``analyze_file``
(vesk4.files)."""

import os
from concurrent.futures import ThreadPoolExecutor

from . import _vesk4
from .analysis import Call


def _pair(signal):
    """(x, y) for a tuple of two sample arrays, else (signal, None)."""
    if isinstance(signal, tuple) and len(signal) == 2:
        return signal
    return signal, None


def _default_workers():
    """The processors this process may run on (its CPU affinity)."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def analyze_many(signals, p=None, mode="F0 raw", *values, workers=None, inner=None, outer=None,
                 gauss=None, freq=None, sigma=None):
    """Analyse every signal of the iterable with the same p, mode and values
    (by position or by keyword, as ``analyze`` takes them); returns the list
    of ``vesk4.Result`` in the order of the signals.

    A signal is what ``analyze`` takes as x, or a tuple (x, y) of real and
    imaginary parts.  Every signal is checked first, on the calling thread:
    bad arguments raise before any analysis starts, and the warnings of
    ``analyze`` point at the line that called ``analyze_many``.  The analyses
    then run on a pool of ``workers`` threads (default: the processors this
    process may run on, ``len(os.sched_getaffinity(0))``); the library runs
    without the GIL, so they proceed in parallel.  The first signal that
    fails raises its exception and stops the analyses still running, as
    Ctrl-C (KeyboardInterrupt) does; the results are bit for bit those of
    ``analyze``.
    """
    if workers is not None and workers < 1:
        raise ValueError(f"workers = {workers} must be at least 1")
    keywords = dict(inner=inner, outer=outer, gauss=gauss, freq=freq, sigma=sigma)
    calls = []
    for signal in signals:
        x, y = _pair(signal)
        call = Call(x, y, p, mode, values, keywords)
        call.check(stacklevel=2)
        calls.append(call)
    if not calls:
        return []
    stop = _vesk4.StopFlag()
    pool = ThreadPoolExecutor(max_workers=min(workers or _default_workers(), len(calls)))
    try:
        futures = [pool.submit(call.construct, 0, stop) for call in calls]
        return [future.result() for future in futures]
    except BaseException:
        stop.set()
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
