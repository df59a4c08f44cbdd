#!/usr/bin/python3
"""Many signals on a dask.distributed cluster: each worker process imports
vesk4 and analyses whole signals; results travel back pickled.  The
``if __name__ == "__main__":`` guard is needed: the worker processes import
this file, and without it each would start a cluster of its own.

    PYTHONPATH=build/release/python /usr/bin/python3 python/examples/dask_many_signals.py [SIGNALS]

For a cluster started by ``dask-scheduler`` and ``dask-worker``, replace the
LocalCluster by ``Client("tcp://scheduler:8786")``; the workers need vesk4
on their path (installed, or PYTHONPATH).
"""

import sys

import numpy
from dask.distributed import Client, LocalCluster

import vesk4


def main(count):
    rng = numpy.random.default_rng(0)
    signals = [rng.standard_normal(4096) for _ in range(count)]
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True) as cluster, \
            Client(cluster) as client:
        results = client.gather(client.map(vesk4.analyze, signals, p=12, mode="F0 raw"))
        windowed = client.gather(client.map(vesk4.analyze, signals, mode="GX", gauss=200.0,
                                            inner=1.0, outer=2.0))
    for result, x in zip(results, signals):
        assert result.spectrum.tobytes() == vesk4.analyze(x, p=12, mode="F0 raw").spectrum.tobytes()
    print(f"{len(results)} signals analysed on 2 worker processes, the bits of local calls; "
          f"strongest bin of the first windowed: {int(numpy.argmax(abs(windowed[0].spectrum)))}")


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 8)
