"""vesk4.spectrogram and vesk4.welch against scipy.signal on the same data,
every frame the bits of vesk4.periodogram of its samples, and the refusals."""

import signal
import subprocess
import sys
import time
import warnings

import numpy
import pytest
import scipy.signal

import vesk4
from support import assert_same_bits

RATE = 8000.0


def samples(n, seed=2):
    rng = numpy.random.default_rng(seed)
    t = numpy.arange(n) / RATE
    return (numpy.sin(2 * numpy.pi * 440.0 * t) + 0.5 * rng.standard_normal(n)
            + 3.0 + 0.002 * numpy.arange(n))


MODES = [("F0", ()), ("F16 raw", ()), ("GX", (40.0,))]
DETRENDS = [("constant", "constant"), ("linear", "linear"), (False, False)]
SETTINGS = [(mode, values, detrend, scaling, onesided)
            for mode, values in MODES for detrend in DETRENDS
            for scaling in ("density", "spectrum") for onesided in (True, False)]


def scipy_arguments(mode, values, nperseg, p, detrend, scaling, onesided):
    return dict(fs=RATE, window=vesk4.window(mode, nperseg, *values), nperseg=nperseg,
                nfft=2**p, detrend=detrend, scaling=scaling, return_onesided=onesided)


@pytest.mark.parametrize("mode,values,detrend,scaling,onesided", SETTINGS)
def test_agrees_with_scipy(mode, values, detrend, scaling, onesided):
    x = samples(3001)
    ours, theirs = detrend
    nperseg, noverlap, p = 200, 75, 8
    f, t, s = vesk4.spectrogram(x, RATE, mode, *values, nperseg=nperseg, noverlap=noverlap,
                                detrend=ours, return_onesided=onesided, scaling=scaling)
    kw = scipy_arguments(mode, values, nperseg, p, theirs, scaling, onesided)
    f2, t2, s2 = scipy.signal.spectrogram(x, noverlap=noverlap, **kw)
    assert_same_bits(f, f2, "f")
    assert_same_bits(t, t2, "t")
    assert s.shape == s2.shape and s.dtype == numpy.float64
    assert numpy.max(numpy.abs(s - s2)) <= 1e-10 * numpy.max(s2)

    f, pxx = vesk4.welch(x, RATE, mode, *values, nperseg=nperseg, detrend=ours,
                         return_onesided=onesided, scaling=scaling)
    f2, pxx2 = scipy.signal.welch(x, **kw)
    assert_same_bits(f, f2, "f")
    assert numpy.max(numpy.abs(pxx - pxx2)) <= 1e-10 * numpy.max(pxx2)


def test_defaults_are_scipys():
    # nperseg 256, noverlap nperseg // 8 (spectrogram) and // 2 (welch), the
    # mean removed, one-sided density; scipy's layout of Sxx.
    x = samples(5000)
    kw = dict(window=numpy.ones(256))
    f, t, s = vesk4.spectrogram(x)
    f2, t2, s2 = scipy.signal.spectrogram(x, **kw)
    assert_same_bits(t, t2, "t")
    assert s.shape == s2.shape == (129, (5000 - 32) // 224)
    assert s.T.flags.c_contiguous
    f, pxx = vesk4.welch(x)
    f2, pxx2 = scipy.signal.welch(x, **kw)
    assert numpy.max(numpy.abs(pxx - pxx2)) <= 1e-10 * numpy.max(pxx2)


FRAME_CASES = [
    ("F0", (), "constant", "density", numpy.float64),
    ("F16", (), "linear", "spectrum", numpy.longdouble),
    ("GX", (30.0,), "none", "density", numpy.complex128),
    ("F8", (), "constant", "spectrum", numpy.clongdouble),
]


@pytest.mark.parametrize("mode,values,detrend,scaling,dtype", FRAME_CASES)
def test_every_frame_is_one_periodogram(mode, values, detrend, scaling, dtype):
    rng = numpy.random.default_rng(5)
    x = samples(2500).astype(dtype)
    if numpy.dtype(dtype).kind == "c":
        x = x + 1j * rng.standard_normal(x.shape[0])
    nperseg, noverlap, p = 90, 31, 8
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # complex input: two-sided
        f, t, s = vesk4.spectrogram(x, RATE, mode, *values, nperseg=nperseg, noverlap=noverlap,
                                    p=p, detrend=detrend, scaling=scaling)
        step = nperseg - noverlap
        assert s.shape[1] == (x.shape[0] - noverlap) // step
        for i in range(s.shape[1]):
            _, single = vesk4.periodogram(x[i * step: i * step + nperseg], RATE, mode, *values,
                                          p=p, detrend=detrend, scaling=scaling)
            assert_same_bits(numpy.ascontiguousarray(s[:, i]), single, f"frame {i}")
        # The average: blocks of 32 frames summed in order, then the blocks.
        _, mean = vesk4.welch(x, RATE, mode, *values, nperseg=nperseg, noverlap=noverlap, p=p,
                              detrend=detrend, scaling=scaling)
    frames = s.T
    total = None
    for b in range(0, frames.shape[0], 32):
        block = frames[b].copy()
        for row in frames[b + 1: b + 32]:
            block = block + row
        total = block if total is None else total + block
    assert_same_bits(mean, total / frames.shape[0], "welch")


def test_strided_and_complex_views_read_in_place():
    x = samples(9000)
    _, _, strided = vesk4.spectrogram(x[::3], RATE, nperseg=128)
    _, _, copied = vesk4.spectrogram(numpy.ascontiguousarray(x[::3]), RATE, nperseg=128)
    assert_same_bits(strided, copied, "strided")
    _, _, backwards = vesk4.spectrogram(x[::-1], RATE, nperseg=128)
    _, _, flipped = vesk4.spectrogram(x[::-1].copy(), RATE, nperseg=128)
    assert_same_bits(backwards, flipped, "reversed")
    z = x[:4000] + 1j * x[4000:8000]
    with pytest.warns(UserWarning, match="switching to return_onesided=False"):
        f, _, s = vesk4.spectrogram(z, RATE, nperseg=128)
    f2, _, s2 = scipy.signal.spectrogram(z, RATE, window=numpy.ones(128), nperseg=128,
                                         return_onesided=False)
    assert_same_bits(f, f2, "f")
    assert numpy.max(numpy.abs(s - s2)) <= 1e-10 * numpy.max(s2)
    _, _, ints = vesk4.spectrogram(numpy.arange(1000) % 7, nperseg=64)
    _, _, floats = vesk4.spectrogram((numpy.arange(1000) % 7).astype(float), nperseg=64)
    assert_same_bits(ints, floats, "integers")


@pytest.mark.parametrize("call", [vesk4.spectrogram, vesk4.welch])
@pytest.mark.parametrize("kwargs,error,text", [
    (dict(nperseg=0), ValueError, "nperseg = 0 must be at least 1"),
    (dict(nperseg=-3), ValueError, "nperseg = -3 must be at least 1"),
    (dict(nperseg=1001), ValueError, "nperseg = 1001 exceeds the signal's 1000 samples"),
    (dict(nperseg=100, noverlap=100), ValueError, "noverlap = 100 must be less than nperseg = 100"),
    (dict(nperseg=100, noverlap=-1), ValueError, "noverlap = -1 must be at least 0"),
    (dict(nperseg=2**70), ValueError, "exceeds the signal's 1000 samples"),
    (dict(nperseg=100, noverlap=-2**70), ValueError, "must be at least 0"),
    (dict(nperseg=-2**70), ValueError, "must be at least 1"),
    (dict(nperseg=100, p=6), ValueError, "fewer than nperseg = 100: p must be at least 7"),
    (dict(mode="FX"), ValueError, "makes no periodogram"),
    (dict(mode="F2"), ValueError, "makes no periodogram"),
    (dict(mode="F0 F1"), ValueError, "F0 F1 F2 F4 F8 F16 GX FC FX FE FW"),
    (dict(mode="GX"), ValueError, "Gaussian width"),
    (dict(scaling="psd"), ValueError, "density, spectrum"),
    (dict(detrend="quadratic"), ValueError, "quadratic"),
    (dict(detrend=len), ValueError, "detrend"),
    (dict(fs=0.0), ValueError, "fs"),
    (dict(fs=float("nan")), ValueError, "fs"),
    (dict(nperseg=256.0), TypeError, "nperseg must be an integer"),
    (dict(noverlap="1"), TypeError, "noverlap must be an integer"),
    (dict(mode=0), TypeError, "mode must be a str"),
])
def test_bad_input(call, kwargs, error, text):
    with pytest.raises(error, match=text.replace("(", r"\(").replace(")", r"\)")):
        call(samples(1000), **kwargs)


@pytest.mark.parametrize("call", [vesk4.spectrogram, vesk4.welch])
def test_bad_samples(call):
    with pytest.raises(ValueError, match="one-dimensional"):
        call(numpy.zeros((2, 500)))
    with pytest.raises(TypeError, match="samples must be numbers"):
        call(numpy.array(["a"] * 300))
    with pytest.raises(ValueError, match="exceeds the signal's 0 samples"):
        call(numpy.zeros(0))


def test_a_result_that_cannot_fit_is_refused_before_any_frame():
    # 2**21 samples in frames of 8192 sharing 8191: about 2 million frames of
    # 4097 bins, 65 GB, under an address-space limit of 2 GiB.
    code = ("import resource, numpy, vesk4\n"
            "resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))\n"
            "x = numpy.zeros(1 << 21)\n"
            "for call in (vesk4.spectrogram, vesk4.welch):\n"
            "    try:\n"
            "        call(x, nperseg=8192, noverlap=8191)\n"
            "        print('computed')\n"
            "    except MemoryError as e:\n"
            "        print('refused:', e)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("refused: the analysis needs about 63.8 GiB of memory"), lines[0]
    # The average keeps one spectrum per block of 32 frames: about 2 GiB here,
    # beyond what the address-space limit leaves.
    assert lines[1].startswith("refused: the analysis needs about 2.0 GiB"), lines[1]
    assert "address-space limit of 2.0 GiB" in lines[1], lines[1]


def test_ctrl_c_stops_a_long_run_between_frames():
    # About four million frames, several seconds of work: SIGINT half a second
    # in gives KeyboardInterrupt at once, not at the end.
    code = ("import time, numpy, vesk4\n"
            "x = numpy.random.default_rng(1).standard_normal(1 << 22)\n"
            "print('started', flush=True)\n"
            "start = time.perf_counter()\n"
            "try:\n"
            "    vesk4.welch(x, nperseg=256, noverlap=255)\n"
            "    print('finished')\n"
            "except KeyboardInterrupt:\n"
            "    print('interrupted after', time.perf_counter() - start)\n")
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "started\n"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=60)
    assert out.startswith("interrupted after"), out
    assert float(out.split()[-1]) < 2.0, out
