"""Many analyses: a thread pool in this process, files, and the dask.distributed
recipe of docs/python.md on a local cluster of two worker processes."""

import functools
import sys
import warnings

import numpy
import pytest

import vesk4
from support import assert_same_result


def signals(count, n=3000):
    rng = numpy.random.default_rng(count)
    return [rng.standard_normal(n) for _ in range(count)]


def test_analyze_many_on_four_workers_gives_the_sequential_bits_in_order():
    batch = signals(12)
    batch[3] = batch[3].astype(numpy.longdouble)
    batch[5] = (batch[5], batch[6])
    batch[7] = batch[7] + 1j * batch[8]
    pairs = [s if isinstance(s, tuple) else (s, None) for s in batch]
    expected = [vesk4.analyze(x, y, None, "F8", 1.0, 2.0) for x, y in pairs]
    results = vesk4.analyze_many(batch, None, "F8", 1.0, 2.0, workers=4)
    assert len(results) == len(batch)
    for result, reference in zip(results, expected):
        assert_same_result(result, reference)


def test_analyze_many_passes_the_first_failure_on():
    batch = signals(4, n=100)
    batch[2] = numpy.float64(5.0)
    with pytest.raises(ValueError, match="one-dimensional"):
        vesk4.analyze_many(batch, workers=2)
    with pytest.raises(ValueError, match="workers"):
        vesk4.analyze_many(signals(2), workers=0)
    assert vesk4.analyze_many([]) == []


def test_analyze_many_takes_as_many_workers_as_the_process_has_processors(monkeypatch):
    # As on a machine of 15 processors of which this process may use 4.
    sizes = []

    class Recording(vesk4.batch.ThreadPoolExecutor):
        def __init__(self, max_workers=None):
            sizes.append(max_workers)
            super().__init__(max_workers=max_workers)

    monkeypatch.setattr(vesk4.batch, "ThreadPoolExecutor", Recording)
    monkeypatch.setattr(vesk4.batch.os, "sched_getaffinity", lambda pid: {0, 3, 5, 7})
    monkeypatch.setattr(vesk4.batch.os, "cpu_count", lambda: 15)
    vesk4.analyze_many(signals(8, n=100))
    vesk4.analyze_many(signals(2, n=100))
    vesk4.analyze_many(signals(8, n=100), workers=6)
    assert sizes == [4, 2, 6]


def test_analyze_many_warns_at_the_line_that_called_it():
    batch = signals(3, n=100)
    batch[1][7] = numpy.nan
    with warnings.catch_warnings(record=True) as record:
        warnings.simplefilter("always")
        vesk4.analyze_many(batch, None, "F0", 1.0, 10.0, workers=2)
    line = sys._getframe().f_lineno - 1
    kinds = sorted((w.category.__name__, str(w.message)[:14]) for w in record)
    assert kinds == [("RuntimeWarning", "1 of 100 sampl")] + [("UserWarning", "widths inner =")] * 3
    assert {(w.filename, w.lineno) for w in record} == {(__file__, line)}


def test_analyze_file_reads_npy_npz_and_text(tmp_path):
    x, y = signals(2, n=500)
    numpy.save(tmp_path / "x.npy", x)
    numpy.savez(tmp_path / "xy.npz", x=x, y=y)
    numpy.savetxt(tmp_path / "x.txt", x, fmt="%.17g")
    assert_same_result(vesk4.analyze_file(tmp_path / "x.npy", 9, "GX raw", 50.0),
                       vesk4.analyze(x, None, 9, "GX raw", 50.0))
    assert_same_result(vesk4.analyze_file(str(tmp_path / "xy.npz")), vesk4.analyze(x, y))
    assert_same_result(vesk4.analyze_file(tmp_path / "x.txt"), vesk4.analyze(x))


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("dask.distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        yield client


def test_dask_recipe_gives_the_local_bits(client, tmp_path):
    # As in docs/python.md: analyses of in-memory signals and of files, mapped over
    # the workers; the results travel back pickled.
    batch = signals(6)
    futures = client.map(vesk4.analyze, batch, p=12, mode="F0 raw")
    remote = client.gather(futures)
    assert len(set(client.gather(client.map(_worker_pid, range(8), pure=False)))) == 2
    for result, x in zip(remote, batch):
        assert_same_result(result, vesk4.analyze(x, None, 12, "F0 raw"))

    smoothed = functools.partial(_smoothed_gx, sigma=200.0)
    for result, x in zip(client.gather(client.map(smoothed, batch)), batch):
        assert_same_result(result, vesk4.analyze(x, None, None, "GX", 200.0, 1.0, 2.0))
    # The mode values by keyword, with no function of one's own.
    windowed = client.map(vesk4.analyze, batch, mode="GX", gauss=200.0, inner=1.0, outer=2.0)
    for result, x in zip(client.gather(windowed), batch):
        assert_same_result(result, vesk4.analyze(x, None, None, "GX", 200.0, 1.0, 2.0))

    paths = []
    for i, x in enumerate(batch):
        paths.append(str(tmp_path / f"signal{i}.npy"))
        numpy.save(paths[-1], x.astype(numpy.longdouble))
    for result, x in zip(client.gather(client.map(vesk4.analyze_file, paths, mode="F2 raw")), batch):
        assert result.element == "long-double"
        assert_same_result(result, vesk4.analyze(x.astype(numpy.longdouble), None, None, "F2 raw"))


def _worker_pid(_):
    import os
    import time

    time.sleep(0.05)
    return os.getpid()


def _smoothed_gx(x, sigma):
    return vesk4.analyze(x, None, None, "GX", sigma, 1.0, 2.0)
