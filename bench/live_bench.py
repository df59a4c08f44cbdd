#!/usr/bin/python3
"""vesk --follow on a live stream: the delay from a frame's last sample to
its rows, and the speed at full speed beside the batch run.

    /usr/bin/python3 bench/live_bench.py [--vesk build/rel/cli/vesk]
        [--seconds 10] [--full-seconds 120] [--cores 2-5]

Latency: a writer feeds 48 kHz s16 audio of 8 channels in real time (20 ms
chunks) into `vesk - --follow --raw-format s16le --rate 48000 --channels 8
--spectrogram 1024,512`; for every frame, the delay from the write of the
chunk holding its last sample to the arrival of its last row (median, p99;
target: p99 within 5 ms).  Throughput: --full-seconds of the same audio
through a pipe at full speed, with and without --follow, on the same cores
(fastest of five, interleaved; target: --follow takes no longer).  One JSON object per
line on standard output, as every benchmark prints them.
"""

import argparse
import json
import os
import subprocess
import threading
import time

import numpy

RATE, CHANNELS, NPERSEG, STEP = 48000, 8, 1024, 512


def audio(seconds):
    rng = numpy.random.default_rng(5)
    return (rng.standard_normal((int(seconds * RATE), CHANNELS)) * 3000).astype("<i2")


def command(vesk, follow):
    return [vesk, "-", *(["--follow"] if follow else []), "--raw-format", "s16le", "--rate", str(RATE),
            "--channels", str(CHANNELS), "--spectrogram", f"{NPERSEG},{NPERSEG - STEP}"]


def latencies(vesk, seconds, cores):
    x = audio(seconds)
    proc = subprocess.Popen(["taskset", "-c", cores, *command(vesk, True)], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    bins = NPERSEG // 2 + 1
    arrivals = []

    def read():
        # Big reads, rows counted by their line ends: the reader adds little delay.
        fd, head, rows, pending = proc.stdout.fileno(), None, 0, b""
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                return
            now = time.monotonic()
            if head is None:
                pending += chunk
                lines = pending.split(b"\n")
                numbered = [i for i, text in enumerate(lines) if text[:1].isdigit()]
                if not numbered:
                    continue
                head = numbered[0]
                chunk = pending
            rows += chunk.count(b"\n")
            done = (rows - head) // bins if head is not None else 0
            while len(arrivals) < done:
                arrivals.append(now)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    chunk = RATE // 50
    sent = []  # (samples written so far, time of the write)
    start = time.monotonic()
    for i in range(0, len(x), chunk):
        due = start + i / RATE
        time.sleep(max(0.0, due - time.monotonic()))
        proc.stdin.write(x[i:i + chunk].tobytes())
        proc.stdin.flush()
        sent.append((min(len(x), i + chunk), time.monotonic()))
    proc.stdin.close()
    proc.wait()
    reader.join()
    delays = []
    ends = numpy.array([n for n, _ in sent])
    for frame, arrived in enumerate(arrivals):
        last = frame * STEP + NPERSEG  # samples up to the frame's last
        written = sent[int(numpy.searchsorted(ends, last))][1]
        delays.append(arrived - written)
    return numpy.array(delays)


def full_speed(vesk, seconds, cores, follow, path):
    with open(path, "rb") as data:
        start = time.monotonic()
        feeder = subprocess.Popen(["cat"], stdin=data, stdout=subprocess.PIPE)
        subprocess.run(["taskset", "-c", cores, *command(vesk, follow)], stdin=feeder.stdout,
                       stdout=subprocess.DEVNULL, check=True)
        feeder.stdout.close()
        feeder.wait()
        return time.monotonic() - start


def line(case, ours, reference, name, target, cores):
    print(json.dumps({"table": "live", "case": case, "ours": ours, "reference": reference,
                      "reference_name": name, "ratio": ours / reference, "target": target,
                      "cores": cores}), flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vesk", default=os.path.join(here, "..", "build", "rel", "cli", "vesk"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--full-seconds", type=float, default=120.0)
    parser.add_argument("--cores", default="2-5")
    args = parser.parse_args()

    d = latencies(args.vesk, args.seconds, args.cores)
    budget = 0.005
    what = f"nperseg {NPERSEG}, step {STEP}, {RATE // 1000} kHz, {CHANNELS} channels, 20 ms chunks"
    line(f"frame latency median ({what})", float(numpy.median(d)), budget, "5 ms budget", None, args.cores)
    line(f"frame latency p99 ({what})", float(numpy.percentile(d, 99)), budget, "5 ms budget", 1.0, args.cores)

    path = f"/tmp/live_bench_{os.getpid()}.s16"
    audio(args.full_seconds).tofile(path)
    try:
        # Interleaved, the fastest of five each: the machine's other work hits both alike.
        times = {False: [], True: []}
        for _ in range(5):
            for follow in (False, True):
                times[follow].append(full_speed(args.vesk, args.full_seconds, args.cores, follow, path))
        batch, follow = min(times[False]), min(times[True])
    finally:
        os.unlink(path)
    line(f"--follow at full speed, {args.full_seconds:g} s of audio ({what.split(', 20')[0]})", follow, batch,
         "vesk batch run", 1.0, args.cores)


if __name__ == "__main__":
    main()
