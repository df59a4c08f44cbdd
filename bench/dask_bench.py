#!/usr/bin/python3
"""vesk4.dask on a LocalCluster of 1, 2 and 4 single-thread worker
processes against the in-memory calls on the same cores, and the
memory-limited cluster on a memory-mapped file.

    taskset -c 8-11 env PYTHONPATH=build/release/python /usr/bin/python3 bench/dask_bench.py
        [--samples 1e9] [--reference-samples 2e8] [--spectrogram-samples 2e8]
        [--workers 1 2 4] [--chunk 8388608] [--memory-samples 4e8] [--file PATH]

The signal is float32 noise in a .npy file (written once, aside then
renamed; --file, default build/bench-data/dask_signal.npy), read in chunks
where the tasks run (vesk4.dask.read_npy).  For w workers the process and
its cluster are pinned to the first w cores given (taskset), each worker
using one library thread; the in-memory
reference runs there on w library threads, on the first --reference-samples
samples held in memory (the whole signal would not fit), the faster of two
runs, its time scaled to
the same sample count (the work is linear in it).  Welch uses the whole
signal; the spectrogram --spectrogram-samples (its frames would not fit in
memory: the tasks keep one frame per chunk, the in-memory call all).
Prints the BRIEF's JSON lines; the memory run prints the peak resident
memory of each worker against its limit, and whether any worker paused,
spilled or restarted.
"""

import argparse
import json
import os
import pathlib
import threading
import time

import dask.array as da
import numpy
from dask.distributed import Client, LocalCluster
from numpy.lib.format import open_memmap

import vesk4
import vesk4.dask

SETTINGS = dict(nperseg=256, noverlap=128)
ARGS = (1.0, "F8")


def write_signal(path, samples):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and numpy.load(path, mmap_mode="r").shape == (samples,):
        return
    part = path.with_suffix(".part.npy")
    out = open_memmap(part, mode="w+", dtype=numpy.float32, shape=(samples,))
    rng = numpy.random.default_rng(1)
    for start in range(0, samples, 1 << 24):
        out[start:start + (1 << 24)] = rng.standard_normal(min(1 << 24, samples - start),
                                                           dtype=numpy.float32)
    out.flush()
    del out
    os.replace(part, path)


def first_frames(block):
    return block[..., :1]


def run_dask(x, kind):
    start = time.perf_counter()
    if kind == "welch":
        vesk4.dask.welch(x, *ARGS, **SETTINGS)[1].compute()
    else:
        s = vesk4.dask.spectrogram(x, *ARGS, **SETTINGS)[2]
        s.map_blocks(first_frames, chunks=s.chunks[:-1] + ((1,) * len(s.chunks[-1]),)).compute()
    return time.perf_counter() - start


def run_memory(path, samples, kind, threads):
    x = numpy.array(numpy.load(path, mmap_mode="r")[:samples])
    vesk4.set_threads(threads)
    start = time.perf_counter()
    getattr(vesk4, kind)(x, *ARGS, **SETTINGS)
    return time.perf_counter() - start


def line(table, case, ours, reference, name, target, cores, **extra):
    print(json.dumps(dict(table=table, case=case, ours=ours, reference=reference, reference_name=name,
                          ratio=ours / reference, target=target, cores=cores, **extra)), flush=True)


def cpu_list(cores):
    return ",".join(map(str, cores))


def scaling(args, path, cores):
    times = {}
    for kind, samples in (("welch", args.samples), ("spectrogram", args.spectrogram_samples)):
        for w in args.workers:
            os.sched_setaffinity(0, cores[:w])
            x = vesk4.dask.read_npy(path, chunks=args.chunk)[:samples]
            with LocalCluster(n_workers=w, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                client.run(vesk4.set_threads, 1)  # one library thread per single-thread worker
                ours = run_dask(x, kind)
            best = min(run_memory(path, args.reference_samples, kind, w) for _ in range(2))
            reference = best * samples / args.reference_samples
            times[kind, w] = ours
            # The targets are welch's: 4 workers 3x one, and within 1.3x of the in-memory call.
            line("dask", f"{kind} of {samples:.0e} float32 samples, {w} single-thread workers "
                 f"({samples / ours:.3g} samples/s)", ours, reference,
                 f"in-memory vesk4.{kind} on {w} threads", 1.3 if kind == "welch" and w == 4 else None,
                 cpu_list(cores[:w]))
        if 1 in args.workers and 4 in args.workers:
            line("dask", f"{kind}: 4 workers against 1", times[kind, 4], times[kind, 1],
                 "the same on 1 worker", 1 / 3 if kind == "welch" else None, cpu_list(cores[:4]))
    os.sched_setaffinity(0, cores)


def watch_memory(client, peaks, stop):
    import psutil  # noqa: F401  (present with distributed)

    def rss():
        import psutil
        return psutil.Process().memory_info().rss

    while not stop.is_set():
        for worker, value in client.run(rss).items():
            peaks[worker] = max(peaks.get(worker, 0), value)
        stop.wait(0.2)


def memory(args, path, cores):
    limit = 1 << 30
    x = vesk4.dask.read_npy(path, chunks=args.chunk)[:args.memory_samples]
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, memory_limit=limit,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        workers = set(client.scheduler_info()["workers"])
        client.run(vesk4.set_threads, 1)
        peaks, stop = {}, threading.Event()
        watcher = threading.Thread(target=watch_memory, args=(client, peaks, stop))
        watcher.start()
        start = time.perf_counter()
        vesk4.dask.welch(x, *ARGS, **SETTINGS)[1].compute()
        seconds = time.perf_counter() - start
        stop.set()
        watcher.join()
        logs = str(client.get_worker_logs()) + str(client.get_worker_logs(nanny=True))
        spilled = sum(client.run(lambda dask_worker: len(getattr(dask_worker.data, "slow", ()))).values())
        restarted = set(client.scheduler_info()["workers"]) != workers or "Restarting" in logs
    peak = max(peaks.values())
    line("dask memory", f"welch of {args.memory_samples:.0e} float32 samples (memory-mapped .npy), "
         f"2 workers of 1 GiB: peak worker memory, bytes ({seconds:.1f} s)", float(peak), float(limit),
         "memory_limit", 0.8, cpu_list(cores[:2]), paused="Pausing" in logs, spilled=spilled,
         restarted=restarted)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", type=float, default=1e9)
    parser.add_argument("--reference-samples", type=float, default=2e8)
    parser.add_argument("--spectrogram-samples", type=float, default=2e8)
    parser.add_argument("--memory-samples", type=float, default=4e8)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--chunk", type=int, default=1 << 23)
    parser.add_argument("--file", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[1] / "build" / "bench-data"
                        / "dask_signal.npy")
    args = parser.parse_args()
    for name in ("samples", "reference_samples", "spectrogram_samples", "memory_samples"):
        setattr(args, name, int(getattr(args, name)))
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < max(args.workers):
        parser.error(f"{max(args.workers)} workers need as many cores; this process may use {len(cores)}")
    write_signal(args.file, max(args.samples, args.memory_samples))
    scaling(args, args.file, cores)
    if args.memory_samples:
        memory(args, args.file, cores)


if __name__ == "__main__":
    main()
