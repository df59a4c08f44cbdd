"""The library's thread count, for the whole process."""

from . import _vesk4


def set_threads(count):
    """Set how many threads one parallel loop of the library uses, the
    calling thread included, for every later analysis of this process (the
    slices of an N-D ``analyze`` run on these threads too).  ``None``
    restores the default: the processors this process may run on (its
    affinity, as ``os.sched_getaffinity(0)`` gives it), at most 4.  No result
    depends on the count.  TypeError for a count that is not a whole number,
    ValueError for one below 1."""
    _vesk4.set_threads(count)


def get_threads():
    """The number of threads one parallel loop of the library uses: the count
    given to ``set_threads``, else the default (see there)."""
    return _vesk4.get_threads()
