"""The library's thread count, for the whole process."""

import operator
import os
import warnings

from . import _vesk4


def thread_cap():
    """The most threads ``set_threads`` sets: the processors this process may
    run on (its affinity, ``os.sched_getaffinity(0)``); more would only wait
    for one another."""
    return max(1, len(os.sched_getaffinity(0)))


def set_threads(count):
    """Set how many threads one parallel loop of the library uses, the
    calling thread included, for every later analysis of this process (the
    slices of an N-D ``analyze`` run on these threads too).  ``None``
    restores the default: the processors this process may run on (its
    affinity, as ``os.sched_getaffinity(0)`` gives it), at most 4.  A count
    above those processors is capped at their number with a RuntimeWarning
    that names it.  No result depends on the count.  TypeError for a count
    that is not a whole number, ValueError for one below 1."""
    try:
        whole = None if isinstance(count, bool) else operator.index(count)
    except TypeError:
        whole = None  # the extension says what is wrong
    cap = thread_cap()
    if whole is not None and whole > cap:
        _vesk4.set_threads(whole)  # the extension's refusal of a count out of range first
        warnings.warn(f"set_threads({whole}): capped at {cap} threads, the processors this process "
                      "may run on (os.sched_getaffinity(0))", RuntimeWarning, stacklevel=2)
        count = cap
    _vesk4.set_threads(count)


def get_threads():
    """The number of threads one parallel loop of the library uses: the count
    given to ``set_threads``, else the default (see there)."""
    return _vesk4.get_threads()
