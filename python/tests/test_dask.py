"""vesk4.dask and vesk4.xarray: short-time spectra of chunked arrays, bit for
bit the in-memory calls on the whole signal, for every chunking and
scheduler; the memory-limited cluster; the xarray coordinates."""

import os
import pathlib
import subprocess
import sys
import warnings

import dask
import dask.array as da
import numpy
import pytest

import vesk4
import vesk4.chunked_median
import vesk4.dask
import vesk4.xarray

distributed = pytest.importorskip("dask.distributed")

N = 12000
RNG = numpy.random.default_rng(30)
SIGNAL = RNG.standard_normal(N)

# (name, positional arguments after the signals, keywords): each in-memory
# function the chunked ones mirror, with settings that cut frames across
# chunk borders; csd takes a second signal.
CALLS = [
    ("spectrogram", (2.0,), dict(nperseg=256, noverlap=56)),
    ("spectrogram", (1.0, "hann", 100, 99), dict(detrend="linear", mode="magnitude")),
    ("spectrogram", (1.0, ("GX", 20.0), 90), dict(nfft=97, mode="phase")),
    ("stft", (2.0,), dict(nperseg=100)),
    ("stft", (1.0, "F8", 101, 60), dict(boundary="odd", scaling="psd")),
    ("stft", (1.0, "hann", 64), dict(boundary="even", padded=False)),
    ("welch", (3.0, "F16", 64, 32), {}),
    ("welch", (1.0,), dict(nperseg=256, scaling="spectrum", return_onesided=False)),
    ("welch", (1.0,), dict(nperseg=128, average="median")),
    ("csd", (2.0,), dict(nperseg=200, detrend=False)),
    ("csd", (2.0,), dict(nperseg=128, average="median")),
]
OTHER = RNG.standard_normal(N)


def random_chunks(n, seed, largest):
    rng = numpy.random.default_rng(seed)
    sizes = []
    while sum(sizes) < n:
        sizes.append(int(min(rng.integers(1, largest), n - sum(sizes))))
    return tuple(sizes)


CHUNKINGS = {
    "one chunk": N,
    "smaller than a frame": 37,
    "the frame size": 256,
    "random sizes": random_chunks(N, 1, 3000),
    "random, some of one sample": random_chunks(N, 2, 300),
}


def signals(name, x, y):
    return (x, y) if name == "csd" else (x,)


def in_memory(name, x, args, kwargs, y=None):
    """The in-memory call on the whole signal."""
    return getattr(vesk4, name)(*signals(name, x, y), *args, **kwargs)


def bits(a):
    """The bytes of a's values (long double on its 10 bytes, not its padding)."""
    a = numpy.ascontiguousarray(a)
    if a.dtype.kind in "fc" and a.dtype.itemsize // (2 if a.dtype.kind == "c" else 1) == 16:
        parts = a.view(numpy.longdouble) if a.dtype.kind == "c" else a
        return parts.view(numpy.uint8).reshape(-1, 16)[:, :10].tobytes()
    return a.tobytes()


def assert_bits(got, expected):
    assert len(got) == len(expected)
    for g, e in zip(got, expected):
        g = numpy.asarray(g)
        assert g.dtype == e.dtype and g.shape == e.shape
        assert bits(g) == bits(e)


def chunked(name, x, args, kwargs, y=None, **compute):
    result = getattr(vesk4.dask, name)(*signals(name, x, y), *args, **kwargs)
    assert isinstance(result[-1], da.Array)
    return (*result[:-1], result[-1].compute(**compute))


@pytest.mark.parametrize("chunks", CHUNKINGS.values(), ids=CHUNKINGS.keys())
@pytest.mark.parametrize("name,args,kwargs", CALLS)
def test_every_chunking_gives_the_bits_of_the_in_memory_call(chunks, name, args, kwargs):
    x, y = da.from_array(SIGNAL, chunks=chunks), da.from_array(OTHER, chunks=chunks)
    assert_bits(chunked(name, x, args, kwargs, y), in_memory(name, SIGNAL, args, kwargs, OTHER))


@pytest.mark.parametrize("name,args,kwargs", CALLS)
def test_chunks_along_a_second_axis_and_other_dtypes(name, args, kwargs):
    x = RNG.standard_normal((3, 4000))
    y = RNG.standard_normal((3, 4000))
    cases = [x, x.astype(numpy.float32), x.astype(numpy.longdouble), x + 1j * x[::-1]]
    for data in cases:
        d = da.from_array(data, chunks=((2, 1), random_chunks(4000, 3, 900)))
        e = da.from_array(y, chunks=((1, 2), random_chunks(4000, 4, 700)))
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UserWarning)  # complex input: two-sided
            expected = in_memory(name, data, args, kwargs, y)
            got = chunked(name, d, args, kwargs, e)
        assert_bits(got, expected)
    # The analysed axis first, the frequencies then where it was.
    d = da.from_array(x.T, chunks=(random_chunks(4000, 5, 1200), (1, 2)))
    e = da.from_array(y.T, chunks=(random_chunks(4000, 6, 1100), (2, 1)))
    assert_bits(chunked(name, d, args, dict(kwargs, axis=0), e),
                in_memory(name, x.T, args, dict(kwargs, axis=0), y.T))


def test_averages_computed_a_few_blocks_at_a_time_give_the_same_bits(monkeypatch):
    monkeypatch.setattr(vesk4.dask, "FRAMES_PER_PIECE", 64)
    x = da.from_array(SIGNAL, chunks=random_chunks(N, 7, 6000))
    for name, args, kwargs in [c for c in CALLS if c[0] in ("welch", "csd")]:
        y = da.from_array(OTHER, chunks=3000)
        assert_bits(chunked(name, x, args, kwargs, y), in_memory(name, SIGNAL, args, kwargs, OTHER))


def test_the_frame_chunks_follow_the_signal_chunks():
    x = da.from_array(SIGNAL, chunks=(5000, 5000, 2000))
    f, t, s = vesk4.dask.spectrogram(x, 1.0, nperseg=256, noverlap=128)
    # Frames start every 128 samples: 40 in the first chunk, 39 in the second ...
    assert s.chunks[-1] == (40, 39, 13) and len(t) == sum(s.chunks[-1])
    assert s.chunks[0] == (129,)


def test_no_task_holds_more_than_its_chunk_and_one_frame():
    x = da.from_array(SIGNAL, chunks=4000)
    _, _, s = vesk4.dask.spectrogram(x, 1.0, nperseg=256, noverlap=0)
    graph = dict(s.__dask_graph__())
    heads = [k for k in graph if isinstance(k, tuple) and str(k[0]).startswith("frame-head")]
    assert heads, "frames that span a border read the next chunk's head"
    for k in heads:
        index = graph[k][2]
        assert index[0].stop - index[0].start <= 256


def test_bad_arguments_are_refused_as_the_in_memory_call_refuses_them():
    x = da.from_array(SIGNAL, chunks=1000)
    for kwargs in (dict(nperseg=256, noverlap=256), dict(nperseg=0), dict(nperseg=256, nfft=3),
                   dict(window="no such window"), dict(scaling="loud"), dict(average="mode")):
        with pytest.raises(ValueError) as memory:
            vesk4.welch(SIGNAL, 1.0, **kwargs)
        with pytest.raises(ValueError) as chunked_error:
            vesk4.dask.welch(x, 1.0, **kwargs)
        assert str(chunked_error.value) == str(memory.value)
    with pytest.raises(TypeError):
        vesk4.dask.spectrogram(x, 1.0, "hann", 256, 128, 256, "constant", True, "density", -1,
                               "psd", "one too many")


def test_median_keys_keep_the_order_of_the_values_and_give_them_back():
    specials = [0.0, -0.0, numpy.inf, -numpy.inf, 5e-324, -5e-324, 1.0, -1.0, 2.5e300]
    for dtype in (numpy.float32, numpy.float64, numpy.longdouble):
        v = numpy.concatenate([RNG.standard_normal(500) * 10.0 ** RNG.integers(-30, 30, 500),
                               specials]).astype(dtype)
        keys = vesk4.chunked_median.key_bytes(v)
        back = vesk4.chunked_median.value_of(keys, numpy.dtype(dtype))
        assert numpy.array_equal(back, v) and numpy.array_equal(numpy.signbit(back), numpy.signbit(v))
        order = numpy.lexsort(keys.T[::-1])
        assert numpy.all(v[order][1:] >= v[order][:-1])


@pytest.mark.parametrize("frames", [1, 2, 7, 64])
def test_median_for_odd_even_and_single_frame_counts_and_tied_values(frames):
    nperseg = 64
    x = SIGNAL[:nperseg * frames].copy()
    x[: nperseg * frames // 2] = 0.0  # half the frames alike: equal values, zeros of both signs
    y = -SIGNAL[:nperseg * frames]
    settings = dict(nperseg=nperseg, noverlap=0, average="median", detrend=False)
    for name in ("welch", "csd"):
        expected = in_memory(name, x, (1.0, "boxcar"), settings, y)
        got = chunked(name, da.from_array(x, chunks=50), (1.0, "boxcar"), settings,
                      da.from_array(y, chunks=70))
        assert_bits(got, expected)


@pytest.fixture(scope="module")
def thread_cluster():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=False,
                                  dashboard_address=None) as cluster:
        yield cluster


@pytest.mark.parametrize("scheduler", ["threads", "processes", "sync", "distributed"])
def test_every_scheduler_gives_the_same_bits(scheduler, thread_cluster):
    x = da.from_array(SIGNAL, chunks=random_chunks(N, 4, 2500))
    for name, args, kwargs in CALLS[:3]:
        expected = in_memory(name, SIGNAL, args, kwargs)
        if scheduler == "distributed":
            with distributed.Client(thread_cluster) as client:
                result = getattr(vesk4.dask, name)(x, *args, **kwargs)
                got = (*result[:-1], client.compute(result[-1]).result())
        else:
            got = chunked(name, x, args, kwargs, scheduler=scheduler)
        assert_bits(got, expected)


def untroubled(client):
    """No worker paused, spilled to disk or restarted (as their logs say)."""
    logs = str(client.get_worker_logs()) + str(client.get_worker_logs(nanny=True))
    for word in ("Pausing", "Restarting", "spill", "Spill", "memory limit"):
        assert word not in logs, word
    spilled = client.run(lambda dask_worker: len(getattr(dask_worker.data, "slow", ())))
    assert not any(spilled.values())


def test_a_memory_limited_process_cluster_reads_a_memory_mapped_file(tmp_path):
    n = 6_000_000
    path = tmp_path / "long.npy"
    out = numpy.lib.format.open_memmap(path, mode="w+", dtype=numpy.float32, shape=(n,))
    out[:] = numpy.random.default_rng(5).standard_normal(n)
    out.flush()
    settings = dict(nperseg=512, noverlap=256)
    x = vesk4.dask.read_npy(path, chunks=1 << 19)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  memory_limit="600MiB", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        workers = set(client.scheduler_info()["workers"])
        f, pxx = vesk4.dask.welch(x, 1.0, "F8", **settings)
        pxx = client.compute(pxx).result()
        _, _, sxx = vesk4.dask.spectrogram(x, 1.0, "F8", **settings)
        expected_frames = client.compute(sxx[:, 11000:11100]).result()
        untroubled(client)
        assert set(client.scheduler_info()["workers"]) == workers
    whole = numpy.asarray(numpy.load(path, mmap_mode="r"))
    assert pxx.tobytes() == vesk4.welch(whole, 1.0, "F8", **settings)[1].tobytes()
    frames = vesk4.spectrogram(whole[11000 * 256:(11100 - 1) * 256 + 512], 1.0, "F8", **settings)[2]
    assert expected_frames.tobytes() == frames.tobytes()


def test_xarray_results_carry_frequency_and_time_coordinates_and_units():
    rate, n = 250.0, 5000
    time = numpy.datetime64("2026-01-01T00:00:00") + numpy.arange(n) * numpy.timedelta64(4, "ms")
    data = RNG.standard_normal((2, n))
    array = vesk4.xarray.xarray.DataArray(
        da.from_array(data, chunks=(1, 777)), dims=("sensor", "time"),
        coords={"time": time, "sensor": ["a", "b"]}, attrs={"units": "V"})
    s = vesk4.xarray.spectrogram(array, "time", "F8", nperseg=250, noverlap=125)
    assert isinstance(s.data, da.Array) and s.dims == ("sensor", "frequency", "time")
    f, t, frames = in_memory("spectrogram", data, (rate, "F8"), dict(nperseg=250, noverlap=125))
    assert_bits((s.frequency.values, s.values), (f, frames))
    assert s.time.values[0] == time[0] + numpy.timedelta64(500, "ms")
    assert s.attrs["units"] == "(V)**2/Hz" and s.frequency.attrs["units"] == "Hz"
    assert list(s.sensor.values) == ["a", "b"]
    seconds = array.assign_coords(time=numpy.arange(n) / rate).compute()
    w = vesk4.xarray.welch(seconds, "time", "F8", nperseg=250, scaling="spectrum")
    assert w.dims == ("sensor", "frequency") and isinstance(w.data, numpy.ndarray)
    assert w.attrs["units"] == "V**2"
    uneven = seconds.assign_coords(time=numpy.sort(RNG.uniform(0, 20, n)))
    with pytest.raises(ValueError, match="evenly spaced"):
        vesk4.xarray.welch(uneven, "time", nperseg=250)


EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"
# Each example with a small input (an output path where it writes one).
EXAMPLE_ARGUMENTS = {
    "plot_two_tones.py": lambda tmp: [str(tmp / "plot.png")],
    "dask_many_signals.py": lambda tmp: ["3"],
    "dask_long_recording.py": lambda tmp: ["300000", str(tmp)],
}


@pytest.mark.parametrize("script", sorted(p.name for p in EXAMPLES.glob("*.py")))
def test_every_example_runs_as_a_script(script, tmp_path):
    assert script in EXAMPLE_ARGUMENTS, "give the new example a small input here"
    run = subprocess.run([sys.executable, str(EXAMPLES / script), *EXAMPLE_ARGUMENTS[script](tmp_path)],
                         capture_output=True, text=True, timeout=120, env=dict(os.environ))
    assert run.returncode == 0, run.stderr


def test_the_in_memory_calls_take_arrays_that_came_through_a_pickle():
    # Worker processes receive their chunks unpickled, with dtype objects of their own.
    import pickle
    x = pickle.loads(pickle.dumps(SIGNAL[:2000], protocol=5))
    assert_bits(vesk4.welch(x, 1.0, nperseg=100), vesk4.welch(SIGNAL[:2000], 1.0, nperseg=100))
