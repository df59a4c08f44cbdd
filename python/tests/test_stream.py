"""SpectrogramStream: for every way of cutting a signal into chunks (one
sample at a time, random sizes, one chunk) the frames are the bits of
vesk4.spectrogram on the whole signal and mean() those of vesk4.welch on the
samples up to the last frame; a refused input and Ctrl-C leave the stream as
it was."""

import os
import signal
import subprocess
import sys
import time

import numpy
import pytest

import vesk4
from support import assert_same_bits

def settings(**extra):
    base = dict(fs=100.0, window="hann", nperseg=64, noverlap=40)
    base.update(extra)
    return base


def whole(x, s):
    return vesk4.spectrogram(numpy.asarray(x), **s)


def chunkings(n, rng):
    sizes = rng.integers(0, 150, size=n)
    cuts = numpy.cumsum(sizes)
    random_cuts = list(cuts[cuts < n])
    return {"one sample at a time": list(range(1, n)), "random sizes": random_cuts, "one chunk": []}


def fed(x, s, cuts):
    stream = vesk4.SpectrogramStream(**s)
    times, frames = [], []
    for piece in numpy.split(x, cuts):
        t, sxx = stream.feed(piece)
        assert sxx.shape == (stream.f.shape[0], t.shape[0])
        times.append(t)
        frames.append(sxx)
    return stream, numpy.concatenate(times), numpy.concatenate(frames, axis=1)


@pytest.mark.parametrize("cutting", ["one sample at a time", "random sizes", "one chunk"])
@pytest.mark.parametrize("extra", [{}, dict(detrend="linear", scaling="spectrum", window=("tukey", 0.25)),
                                   dict(noverlap=0, return_onesided=False, nfft=100),
                                   dict(dtype=numpy.longdouble), dict(dtype=numpy.complex128),
                                   dict(mode="magnitude"), dict(mode="phase", window=("kaiser", 8.0))])
def test_any_chunking_gives_the_bits_of_the_spectrogram(cutting, extra):
    rng = numpy.random.default_rng(7)
    n = 700 if cutting == "one sample at a time" else 3000
    extra = dict(extra)
    dtype = extra.pop("dtype", numpy.float64)
    x = rng.standard_normal(n).astype(dtype)
    if dtype == numpy.complex128:
        x = x + 1j * rng.standard_normal(n)
    s = settings(**extra)
    stream, t, sxx = fed(x, s, chunkings(n, rng)[cutting])
    f, t_whole, sxx_whole = whole(x, s)
    assert_same_bits(sxx, sxx_whole)
    assert_same_bits(t, t_whole)
    assert_same_bits(stream.f, f)
    assert stream.frames == sxx_whole.shape[1]
    # The running mean: welch of the samples up to the end of the last frame.
    if s.get("mode", "psd") != "psd":
        with pytest.raises(ValueError, match="psd"):
            stream.mean()
        return
    end = s["nperseg"] + (stream.frames - 1) * (s["nperseg"] - s["noverlap"])
    welch = vesk4.welch(x[:end], s["fs"], s["window"], s["nperseg"], s["noverlap"], s.get("nfft"),
                        s.get("detrend", "constant"), s.get("return_onesided", True),
                        s.get("scaling", "density"))
    assert_same_bits(stream.mean(), welch[1])


def test_scipy_defaults():
    # ('tukey', 0.25), nperseg 256, noverlap nperseg // 8: those of scipy.signal.spectrogram.
    x = numpy.random.default_rng(11).standard_normal(2000)
    stream = vesk4.SpectrogramStream()
    t, sxx = stream.feed(x)
    f, t_whole, sxx_whole = vesk4.spectrogram(x)
    assert_same_bits(sxx, sxx_whole)
    assert_same_bits(t, t_whole)
    assert stream.frames == (2000 - 32) // 224


def test_refused_inputs_leave_the_stream_usable():
    x = numpy.random.default_rng(8).standard_normal(1000)
    stream = vesk4.SpectrogramStream(**settings())
    t, a = stream.feed(x[:300])
    for bad, error in [(numpy.ones((2, 2)), ValueError), (numpy.array(["a"]), TypeError),
                       (numpy.ones(3, complex), ValueError)]:
        with pytest.raises(error):
            stream.feed(bad)
    _, b = stream.feed(x[300:])
    assert_same_bits(numpy.concatenate([a, b], axis=1), whole(x, settings())[2])
    with pytest.raises(ValueError, match="nperseg"):
        vesk4.SpectrogramStream(nperseg=0)
    with pytest.raises(ValueError, match="no frame"):
        vesk4.SpectrogramStream(**settings()).mean()


def test_ctrl_c_stops_a_feed_and_the_stream_goes_on():
    # A feed of about 2000 frames of 16384 samples on one thread: seconds long.
    code = ("import time, numpy, vesk4\n"
            "vesk4.set_threads(1)\n"
            "s = vesk4.SpectrogramStream(window='hann', nperseg=16384, noverlap=15360)\n"
            "x = numpy.random.default_rng(1).standard_normal(1 << 21)\n"
            "s.feed(x[:20000])\n"
            "print('ready', flush=True)\n"
            "try:\n"
            "    s.feed(x)\n"
            "    print('finished', flush=True)\n"
            "except KeyboardInterrupt:\n"
            "    print('stopped', time.monotonic(), s.frames, flush=True)\n"
            "t, sxx = s.feed(x[20000:30240])\n"
            "print('usable', sxx.shape[1], s.frames, flush=True)\n")
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=dict(os.environ))
    try:
        assert child.stdout.readline() == "ready\n"
        time.sleep(0.3)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=30)
    finally:
        child.kill()
        child.wait()
    lines = out.splitlines()
    assert lines[0].startswith("stopped"), (out, err)
    _, when, frames = lines[0].split()
    assert int(frames) == 4  # the frames of the first feed only
    assert lines[1] == "usable 10 14", out
    print(f"feed stopped {1000 * (float(when) - sent):.1f} ms after SIGINT")
