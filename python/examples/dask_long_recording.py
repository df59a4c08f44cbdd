#!/usr/bin/python3
"""A recording longer than memory: a float32 ``.npy`` file read in chunks
where the dask tasks run, its Welch average and its spectrogram computed
chunk by chunk with the bits of the in-memory calls on the whole signal.
The spectrogram is written to a ``.npy`` file beside the input (written
aside, then renamed), never held whole in memory.

    PYTHONPATH=build/release/python /usr/bin/python3 python/examples/dask_long_recording.py [SAMPLES] [FOLDER]

SAMPLES (default 2e7) of noise with a tone are written to FOLDER (default a
temporary folder) as recording.npy first.
"""

import os
import sys
import tempfile

import dask
import numpy
from dask.distributed import Client, LocalCluster
from numpy.lib.format import open_memmap

import vesk4.dask

RATE = 48000.0
SETTINGS = dict(nperseg=1024, noverlap=512)


def write_recording(path, samples):
    """Noise and a 1 kHz tone, written in pieces (as a recorder would)."""
    out = open_memmap(path + ".part", mode="w+", dtype=numpy.float32, shape=(samples,))
    rng = numpy.random.default_rng(0)
    for start in range(0, samples, 1 << 22):
        n = min(1 << 22, samples - start)
        t = (start + numpy.arange(n)) / RATE
        out[start:start + n] = numpy.sin(2 * numpy.pi * 1000.0 * t) + rng.standard_normal(n)
    out.flush()
    del out
    os.replace(path + ".part", path)


def main(samples, folder):
    path = os.path.join(folder, "recording.npy")
    write_recording(path, samples)
    x = vesk4.dask.read_npy(path, chunks=1 << 21)
    with LocalCluster(n_workers=2, threads_per_worker=1, memory_limit="1GiB") as cluster, \
            Client(cluster):
        f, pxx = vesk4.dask.welch(x, RATE, "F16", **SETTINGS)
        f, t, sxx = vesk4.dask.spectrogram(x, RATE, "F16", **SETTINGS)
        frames = os.path.join(folder, "spectrogram.npy")
        out = open_memmap(frames + ".part", mode="w+", dtype=sxx.dtype, shape=sxx.shape)
        dask.array.store(sxx, out, lock=False)
        out.flush()
        del out
        os.replace(frames + ".part", frames)
        pxx = pxx.compute()
    print(f"{samples} samples: strongest bin {f[numpy.argmax(pxx)]:.1f} Hz; "
          f"{len(t)} frames in {frames}")


if __name__ == "__main__":
    count = int(float(sys.argv[1])) if len(sys.argv) > 1 else 20_000_000
    if len(sys.argv) > 2:
        main(count, sys.argv[2])
    else:
        with tempfile.TemporaryDirectory() as folder:
            main(count, folder)
