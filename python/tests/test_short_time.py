"""vesk4.spectrogram and vesk4.welch with the library's own windows against
scipy.signal on the same data, every frame the bits of vesk4.periodogram of
its samples, the mean in frame_mean's order, and the resource guards."""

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


WINDOWS = ["F0", "F16", ("GX", 40.0)]
DETRENDS = ["constant", "linear", False]
SETTINGS = [(window, detrend, scaling, onesided) for window in WINDOWS for detrend in DETRENDS
            for scaling in ("density", "spectrum") for onesided in (True, False)]


@pytest.mark.parametrize("window,detrend,scaling,onesided", SETTINGS)
def test_the_librarys_windows_agree_with_scipy(window, detrend, scaling, onesided):
    x = samples(3001)
    nperseg, noverlap, nfft = 200, 75, 256
    f, t, s = vesk4.spectrogram(x, RATE, window, nperseg, noverlap, nfft, detrend, onesided, scaling)
    kw = dict(fs=RATE, window=vesk4.get_window(window, nperseg), nperseg=nperseg, nfft=nfft,
              detrend=detrend, scaling=scaling, return_onesided=onesided)
    f2, t2, s2 = scipy.signal.spectrogram(x, noverlap=noverlap, **kw)
    assert_same_bits(f, f2, "f")
    assert_same_bits(t, t2, "t")
    assert s.shape == s2.shape and s.dtype == numpy.float64
    assert numpy.max(numpy.abs(s - s2)) <= 1e-10 * numpy.max(s2)
    f, pxx = vesk4.welch(x, RATE, window, nperseg, None, nfft, detrend, onesided, scaling)
    f2, pxx2 = scipy.signal.welch(x, **kw)
    assert_same_bits(f, f2, "f")
    assert numpy.max(numpy.abs(pxx - pxx2)) <= 1e-10 * numpy.max(pxx2)


FRAME_CASES = [
    ("F0", "constant", "density", numpy.float64),
    ("F16", "linear", "spectrum", numpy.longdouble),
    (("GX", 30.0), False, "density", numpy.complex128),
    ("F8", "constant", "spectrum", numpy.clongdouble),
]


@pytest.mark.parametrize("window,detrend,scaling,dtype", FRAME_CASES)
def test_every_frame_is_one_periodogram(window, detrend, scaling, dtype):
    rng = numpy.random.default_rng(5)
    x = samples(2500).astype(dtype)
    if numpy.dtype(dtype).kind == "c":
        x = x + 1j * rng.standard_normal(x.shape[0])
    nperseg, noverlap, nfft = 90, 31, 256
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # complex input: two-sided
        f, t, s = vesk4.spectrogram(x, RATE, window, nperseg, noverlap, nfft, detrend,
                                    scaling=scaling)
        step = nperseg - noverlap
        assert s.shape[1] == (x.shape[0] - noverlap) // step
        for i in range(s.shape[1]):
            _, single = vesk4.periodogram(x[i * step: i * step + nperseg], RATE, window, nfft,
                                          detrend, scaling=scaling)
            assert_same_bits(numpy.ascontiguousarray(s[:, i]), single, f"frame {i}")
        # The average: blocks of 32 frames summed in order, then the blocks.
        _, mean = vesk4.welch(x, RATE, window, nperseg, noverlap, nfft, detrend, scaling=scaling)
    frames = s.T
    total = None
    for b in range(0, frames.shape[0], 32):
        block = frames[b].copy()
        for row in frames[b + 1: b + 32]:
            block = block + row
        total = block if total is None else total + block
    assert_same_bits(mean, total / frames.shape[0], "welch")


def test_strided_and_complex_views_give_the_bits_of_copies():
    x = samples(9000)
    _, _, strided = vesk4.spectrogram(x[::3], RATE, "F0", 128)
    _, _, copied = vesk4.spectrogram(numpy.ascontiguousarray(x[::3]), RATE, "F0", 128)
    assert_same_bits(strided, copied, "strided")
    _, _, backwards = vesk4.spectrogram(x[::-1], RATE, "F0", 128)
    _, _, flipped = vesk4.spectrogram(x[::-1].copy(), RATE, "F0", 128)
    assert_same_bits(backwards, flipped, "reversed")
    z = x[:4000] + 1j * x[4000:8000]
    with pytest.warns(UserWarning, match="switching to return_onesided=False"):
        f, _, s = vesk4.spectrogram(z, RATE, "F0", 128)
    f2, _, s2 = scipy.signal.spectrogram(z, RATE, window=numpy.ones(128), nperseg=128,
                                         return_onesided=False)
    assert_same_bits(f, f2, "f")
    assert numpy.max(numpy.abs(s - s2)) <= 1e-10 * numpy.max(s2)
    _, _, ints = vesk4.spectrogram(numpy.arange(1000) % 7, 1.0, "F0", 64)
    _, _, floats = vesk4.spectrogram((numpy.arange(1000) % 7).astype(float), 1.0, "F0", 64)
    assert_same_bits(ints, floats, "integers")


def test_a_result_that_cannot_fit_is_refused_before_any_frame():
    # 2**21 samples in frames of 8192 sharing 8191: about 2 million frames of
    # 4097 bins, 65 GB, under an address-space limit of 2 GiB.
    code = ("import resource, numpy, vesk4\n"
            "resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))\n"
            "x = numpy.zeros(1 << 21)\n"
            "for call in (vesk4.spectrogram, vesk4.welch):\n"
            "    try:\n"
            "        call(x, window='F0', nperseg=8192, noverlap=8191)\n"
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
            "    vesk4.welch(x, window='F0', nperseg=256, noverlap=255)\n"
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
