"""vesk --follow: a stream analysed as it arrives.  The table it writes is
the batch run's on the samples written (text, WAV on a pipe, headerless PCM,
averages), each frame's rows appear before the writer goes on past the
frame's last sample, a signal ends the run with the rows of every complete
frame, a stalled source resumes, a growing file and a FIFO are followed, and
the peak memory does not grow with the stream's length."""

import os
import select
import signal
import subprocess
import threading
import time

import numpy
import pytest

import struct

from test_files import VESK, needs_vesk, tones, write_audio

pytestmark = needs_vesk

SPECTROGRAM = ["--spectrogram", "256,128"]


def batch(args, data):
    run = subprocess.run([str(VESK), "-", *args], input=data, capture_output=True, check=True)
    return run.stdout


def follow(args, data, **kw):
    run = subprocess.run([str(VESK), "-", "--follow", *args], input=data, capture_output=True, **kw)
    return run


def text_bytes(x):
    return "".join(f"{v!r}\n" for v in x).encode()


def noise(n, seed=0):
    return numpy.random.default_rng(seed).standard_normal(n)


def audio_bytes(tmp_path, frames, rate, kind="wav"):
    path = tmp_path / f"x.{kind}"
    write_audio(path, frames, rate, kind)
    return path.read_bytes()


def live_wav(samples, rate):
    """s16 mono WAV as a recorder writes it to a pipe: sizes it cannot know, set to the largest."""
    size = 0x7FFFFFFF
    return (b"RIFF" + struct.pack("<I", size) + b"WAVE" + b"fmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16) + b"data" + struct.pack("<I", size) +
            samples.astype("<i2").tobytes())


@pytest.mark.parametrize("case", ["text", "text-csv", "wav", "wav-long", "wav-live", "flac", "aiff", "raw-s16", "raw-f32-ch2", "raw-u8", "window-nfft", "average",
                                  "average-raw", "long-double"])
def test_follow_equals_the_batch_run(tmp_path, case):
    x = noise(3000, 1)
    args, data = list(SPECTROGRAM), None
    if case.startswith("text"):
        data = text_bytes(x)
        if case == "text-csv":
            args += ["--rate", "100", "--table-format", "csv"]
    elif case == "wav":
        data = audio_bytes(tmp_path, numpy.stack([x * 0.3, x[::-1] * 0.2], axis=1), 8000)
        args += ["--channel", "mix"]
    elif case == "wav-long":  # beyond what is kept of the header's region (1 MiB)
        data = audio_bytes(tmp_path, numpy.tile(numpy.stack([x * 0.3, x * 0.2], axis=1), (200, 1)), 8000)
        args = ["--spectrogram", "1024,0", "--channel", "2"]
    elif case == "wav-live":
        data = live_wav(x * 3000, 16000)
    elif case in ("flac", "aiff"):
        data = audio_bytes(tmp_path, tones(3000, 2), 8000, case)
    elif case == "raw-s16":
        data = (x * 4000).astype("<i2").tobytes()
        args += ["--raw-format", "s16le", "--rate", "48000"]
    elif case == "raw-f32-ch2":
        data = numpy.stack([x, -x], axis=1).astype("<f4").tobytes()
        args += ["--raw-format", "f32le", "--rate", "48000", "--channels", "2", "--channel", "2"]
    elif case == "raw-u8":
        data = (128 + x * 30).clip(0, 255).astype("u1").tobytes()
        args += ["--raw-format", "u8", "--rate", "8000", "--mode", "F8"]
    elif case == "window-nfft":
        data = text_bytes(x)
        args += ["--window", "kaiser,8", "--nfft", "300", "--detrend", "linear"]
    elif case == "long-double":
        data = text_bytes(x)
        args += ["--type", "long-double", "--detrend", "linear"]
    if case.startswith("average"):
        args = ["--average", "200,50"]
        data = text_bytes(x) if case == "average" else (x * 4000).astype("<i2").tobytes()
        if case == "average-raw":
            args += ["--raw-format", "s16le", "--rate", "48000", "--peaks", "3"]
        out = tmp_path / "mean.tsv"
        run = follow(args + ["-o", str(out)], data)
        assert run.returncode == 0, run.stderr
        assert out.read_bytes() == batch(args, data)
        return
    run = follow(args, data)
    assert run.returncode == 0, run.stderr
    assert run.stdout == batch(args, data)


def rows_of(text):
    return [line for line in text.splitlines() if line and not line.startswith("#") and line[0].isdigit()]


class Reader:
    """Reads the program's standard output on a thread, noting when each line came."""

    def __init__(self, stream):
        self.lines, self.times = [], []
        self.thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self.thread.start()

    def _run(self, stream):
        for line in iter(stream.readline, b""):
            self.lines.append(line.decode())
            self.times.append(time.monotonic())

    def wait_rows(self, count, limit=20.0):
        end = time.monotonic() + limit
        while len(rows_of("".join(self.lines))) < count:
            assert time.monotonic() < end, f"rows of {count} expected, got {len(rows_of(''.join(self.lines)))}"
            time.sleep(0.001)


def test_each_frame_appears_before_the_writer_goes_on():
    # The writer feeds 20 ms chunks in real time and, at the end of frames
    # 3 and 7, waits for their rows before it writes the next sample: rows
    # held back in a buffer would never come.
    rate, nperseg, step = 8000, 256, 128
    x = noise(rate, 2)
    bins = nperseg // 2 + 1
    proc = subprocess.Popen([str(VESK), "-", "--follow", "--raw-format", "f32le", "--rate", str(rate),
                             "--spectrogram", f"{nperseg},{nperseg - step}"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    chunk = rate // 50
    ends = {nperseg + k * step: k for k in (3, 7)}
    written, latencies = 0, []
    while written < len(x):
        stop = min(len(x), written + chunk, *[e for e in ends if e > written] or [len(x)])
        proc.stdin.write(x[written:stop].astype("<f4").tobytes())
        proc.stdin.flush()
        sent = time.monotonic()
        written = stop
        if written in ends:
            reader.wait_rows((ends[written] + 1) * bins)
            latencies.append(reader.times[-1] - sent)
        time.sleep(0.02)
    proc.stdin.close()
    assert proc.wait(timeout=20) == 0
    reader.thread.join()
    frames = (len(x) - (nperseg - step)) // step
    assert len(rows_of("".join(reader.lines))) == frames * bins
    print("frame's last sample written -> its rows read:", [f"{1000 * t:.2f} ms" for t in latencies])


@pytest.mark.parametrize("sig,status", [(signal.SIGINT, 130), (signal.SIGTERM, 143)])
def test_a_signal_ends_with_every_complete_frame(sig, status):
    x = (noise(5000, 3) * 5000).astype("<i2")
    args = ["--raw-format", "s16le", "--rate", "48000", *SPECTROGRAM]
    proc = subprocess.Popen([str(VESK), "-", "--follow", *args], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    sent = x[:1000]  # frames 0 .. 5 complete, a partial one after them
    proc.stdin.write(sent.tobytes())
    proc.stdin.flush()
    reader.wait_rows(6 * 129)
    proc.send_signal(sig)
    assert proc.wait(timeout=20) == status
    reader.thread.join()
    proc.stdin.close()
    assert "interrupted" in proc.stderr.read().decode()
    assert "".join(reader.lines).encode() == batch(args, sent.tobytes())


def test_a_stalled_source_resumes(tmp_path):
    x = noise(4000, 4)
    data = text_bytes(x)
    proc = subprocess.Popen([str(VESK), "-", "--follow", *SPECTROGRAM], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    half = data.index(b"\n", len(data) // 2) + 1
    proc.stdin.write(data[:half - 3])  # a line cut in two by the stall
    proc.stdin.flush()
    reader.wait_rows(129)
    time.sleep(0.3)
    proc.stdin.write(data[half - 3:])
    proc.stdin.close()
    assert proc.wait(timeout=20) == 0
    reader.thread.join()
    assert "".join(reader.lines).encode() == batch(SPECTROGRAM, data)


@pytest.mark.parametrize("kind", ["growing file", "fifo"])
def test_a_growing_file_and_a_fifo_are_followed(tmp_path, kind):
    x = noise(3000, 5)
    data = text_bytes(x)
    path = tmp_path / "stream.txt"
    if kind == "fifo":
        os.mkfifo(path)
    else:
        path.write_bytes(data[:1000])
    proc = subprocess.Popen([str(VESK), str(path), "--follow", *SPECTROGRAM], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    if kind == "fifo":
        with open(path, "wb") as fifo:
            cut = data.index(b"\n", 300 * 20) + 1  # beyond the first frame
            fifo.write(data[:cut])
            fifo.flush()
            reader.wait_rows(129)
            fifo.write(data[cut:])
        assert proc.wait(timeout=20) == 0
    else:
        with open(path, "ab") as grow:
            grow.write(data[1000:])
        frames = (len(x) - 128) // 128
        reader.wait_rows(frames * 129)
        proc.send_signal(signal.SIGTERM)  # a followed file has no end but a signal
        assert proc.wait(timeout=20) == 143
    reader.thread.join()
    # The batch run on the same name, once it is a file of the bytes written.
    path.unlink()
    path.write_bytes(data)
    saved = subprocess.run([str(VESK), str(path), *SPECTROGRAM], capture_output=True, check=True)
    assert "".join(reader.lines).encode() == saved.stdout


@pytest.mark.parametrize("args,words", [
    (["--follow"], "give --spectrogram"),
    (["--follow", "--average", "256"], "give -o"),
    (["--every", "2", "--spectrogram", "256"], "use it with --follow"),
    (["--follow", "--spectrogram", "256", "--raw-format", "s16le"], "give --rate"),
    (["--follow", "--spectrogram", "256", "--start", "1"], "--start and --duration"),
    (["--follow", "--spectrogram", "256", "--time", "1"], "give --rate instead of --time"),
    (["--channels", "2", "--spectrogram", "256"], "use it with --raw-format"),
    (["--follow", "--spectrogram", "256", "--every", "0"], "positive number of seconds"),
    (["--follow", "--spectrogram", "256", "--spectrogram-mode", "magnitude"], "need the whole signal"),
    (["--follow", "--average", "256", "--average-method", "median", "-o", "m.tsv"], "need the whole signal"),
])
def test_refused_combinations(args, words):
    run = subprocess.run([str(VESK), "-", *args], input=b"1\n2\n", capture_output=True)
    assert run.returncode == 2
    assert words in run.stderr.decode()


def test_two_inputs_are_refused(tmp_path):
    a = tmp_path / "a.txt"
    a.write_text("1\n2\n")
    run = subprocess.run([str(VESK), str(a), str(a), "--follow", *SPECTROGRAM], capture_output=True)
    assert run.returncode == 2 and "one stream" in run.stderr.decode()


def peak_rss_kib(seconds, out, rate=48000):
    """The peak resident memory (VmHWM) of --follow --average over `seconds`
    of 48 kHz s16 mono written at full speed, read once every sample is in
    the mean (the run then waits for more: the file shows every sample while
    the stream stalls) and before the stream ends."""
    block = (noise(rate, 6) * 3000).astype("<i2").tobytes()
    proc = subprocess.Popen([str(VESK), "-", "--follow", "--raw-format", "s16le", "--rate", str(rate),
                             "--average", "1024,0", "-o", str(out), "--every", "0.05"],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    writer = threading.Thread(target=lambda: [proc.stdin.write(block) for _ in range(int(seconds))])
    writer.start()
    total = f"of n = {int(seconds) * rate} samples"
    end = time.monotonic() + 120
    while not (out.exists() and total in out.read_text().splitlines()[1]):
        assert time.monotonic() < end and proc.poll() is None, proc.stderr.read()
        time.sleep(0.02)
    with open(f"/proc/{proc.pid}/status") as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM"))
    writer.join()
    proc.stdin.close()
    assert proc.wait(timeout=20) == 0, proc.stderr.read()
    return peak


def test_memory_does_not_grow_with_the_stream(tmp_path):
    # A minute and an hour of 48 kHz audio at full speed: the same peak.
    short = peak_rss_kib(60, tmp_path / "short.tsv")
    long = peak_rss_kib(3600, tmp_path / "long.tsv")
    print(f"peak RSS: 1 min {short} KiB, 1 hour {long} KiB")
    assert long <= 1.1 * short


@pytest.mark.parametrize("kind", ["spectrogram", "average"])
def test_the_plot_is_rewritten_while_the_stream_goes_on(tmp_path, kind):
    # The plot appears once frames are there, while the stream is still open,
    # and is replaced whole (no temporary is left behind).
    x = numpy.cos(0.2 * numpy.arange(20000)) + 0.1 * noise(20000, 9)
    plot = tmp_path / "live.png"
    args = ["--raw-format", "f64le", "--rate", "1000", "--plot", str(plot), "--every", "0.01"]
    args += ["--spectrogram", "256,128", "--plot-span", "5"] if kind == "spectrogram" else \
        ["--average", "256", "-o", str(tmp_path / "mean.tsv")]
    proc = subprocess.Popen([str(VESK), "-", "--follow", *args], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    proc.stdin.write(x[:10000].astype("<f8").tobytes())
    proc.stdin.flush()
    end = time.monotonic() + 20
    while not plot.exists():
        assert time.monotonic() < end and proc.poll() is None, "no plot while the stream is open"
        time.sleep(0.01)
    first = plot.read_bytes()
    proc.stdin.write(x[10000:].astype("<f8").tobytes())
    proc.stdin.close()
    assert proc.wait(timeout=20) == 0, proc.stderr.read()
    reader.thread.join()
    assert first[:8] == b"\x89PNG\r\n\x1a\n" and plot.read_bytes()[:8] == first[:8]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(
        ["live.png"] + (["mean.tsv"] if kind == "average" else []))


def test_a_reader_that_does_not_read_holds_the_source_back():
    # Nobody reads the rows: vesk waits on its output, its queue fills, and
    # then the writer waits on the pipe; the memory stays that of a batch.
    data = (noise(1 << 22, 10) * 3000).astype("<i2").tobytes() * 4  # 32 MiB
    proc = subprocess.Popen([str(VESK), "-", "--follow", "--raw-format", "s16le", "--rate", "48000",
                             "--spectrogram", "256,0"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    written = [0]

    def write():
        try:
            for at in range(0, len(data), 1 << 16):
                proc.stdin.write(data[at:at + (1 << 16)])
                written[0] = at + (1 << 16)
        except BrokenPipeError:
            pass

    writer = threading.Thread(target=write, daemon=True)
    writer.start()
    # Wait until the writer stops getting on.
    last, still = -1, 0
    while still < 25:
        time.sleep(0.02)
        still = still + 1 if written[0] == last else 0
        last = written[0]
    with open(f"/proc/{proc.pid}/status") as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM"))
    print(f"written {written[0] >> 20} MiB of {len(data) >> 20} MiB, peak {peak} KiB")
    assert written[0] < len(data) // 2, "the source was not held back"
    assert peak < 200 * 1024, f"{peak} KiB held"
    proc.stdout.close()  # the reader goes away: vesk ends on the broken pipe
    assert proc.wait(timeout=20) != 0
    writer.join()


def test_a_stop_in_the_middle_of_a_line_ends_before_it():
    # The frames of the whole lines; the half line the stop cut is not a sample.
    x = noise(1000, 12)
    data = text_bytes(x)
    cut = data.index(b"\n", 600 * 20) + 5
    proc = subprocess.Popen([str(VESK), "-", "--follow", *SPECTROGRAM], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader = Reader(proc.stdout)
    proc.stdin.write(data[:cut])
    proc.stdin.flush()
    whole_lines = data[:data.rindex(b"\n", 0, cut) + 1]
    reader.wait_rows((len(whole_lines.splitlines()) - 128) // 128 * 129)
    time.sleep(0.05)  # the half line read too
    proc.send_signal(signal.SIGINT)
    assert proc.wait(timeout=20) == 130
    reader.thread.join()
    proc.stdin.close()
    assert "".join(reader.lines).encode() == batch(SPECTROGRAM, whole_lines)
