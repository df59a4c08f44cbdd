"""vesk's --window, --nfft, --average-method, --spectrogram-mode, --csd and
--coherence run the engine vesk4's scipy-style functions run: the command
line's tables hold vesk4's numbers for the same data and settings (to the
bit where both take the engine's values as they are), and scipy's."""

import os
import pathlib
import subprocess

import numpy
import pytest
import scipy.signal

import vesk4

ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = os.environ.get("VESK4_CLI_PROGRAM", str(ROOT / "build" / "release" / "cli" / "vesk"))

pytestmark = pytest.mark.skipif(not os.path.exists(CLI), reason="vesk is not built")


@pytest.fixture(scope="module")
def signals(tmp_path_factory):
    """Two related noisy signals of 3001 samples, as columns x and y of one
    file and y alone in another."""
    rng = numpy.random.default_rng(27)
    x = rng.standard_normal(3001)
    y = numpy.convolve(x, [0.5, 0.3, 0.2], mode="same") + 0.3 * rng.standard_normal(3001)
    folder = tmp_path_factory.mktemp("signals")
    both = folder / "xy.txt"
    numpy.savetxt(both, numpy.c_[x, y], header="x y", comments="", fmt="%.17g")
    alone = folder / "y.txt"
    numpy.savetxt(alone, y, header="x", comments="", fmt="%.17g")
    return x, y, str(both), str(alone)


def run(path, *args):
    return subprocess.run([CLI, path, "--re", "x", *map(str, args), "-q"], capture_output=True, text=True)


def columns(path, *args):
    """The table's columns by name, as float64 arrays."""
    r = run(path, *args)
    assert r.returncode == 0, r.stderr
    lines = [line for line in r.stdout.splitlines() if not line.startswith("#")]
    names = lines[0].split("\t")
    values = numpy.array([[float(v) for v in line.split("\t")] for line in lines[1:]])
    return {name: values[:, c] for c, name in enumerate(names)}


def same(ours, theirs):
    assert ours.shape == theirs.shape
    assert numpy.array_equal(ours, theirs), numpy.max(numpy.abs(ours - theirs))


def near(ours, theirs, tolerance):
    assert ours.shape == theirs.shape
    assert numpy.max(numpy.abs(ours - theirs)) <= tolerance * numpy.max(numpy.abs(theirs))


# (command-line window, the same window as vesk4 and scipy take it)
WINDOWS = [(None, "hann"), ("hamming", "hamming"), ("kaiser,8.6", ("kaiser", 8.6)), ("tukey,0.3", ("tukey", 0.3)),
           ("dpss,2.5", ("dpss", 2.5)), ("chebwin,80", ("chebwin", 80.0)), ("F16", "F16"),
           ("exponential,,40", ("exponential", None, 40.0))]


@pytest.mark.parametrize("option, window", WINDOWS, ids=str)
@pytest.mark.parametrize("nperseg, nfft", [(256, None), (200, 301), (128, 128)])
def test_average_is_vesk4_welch(signals, option, window, nperseg, nfft):
    x, _, path, _ = signals
    args = ["--average", nperseg] + (["--window", option] if option else []) + (["--nfft", nfft] if nfft else [])
    t = columns(path, *args)
    f, p = vesk4.welch(x, 1.0, window, nperseg, nfft=nfft)
    same(t["frequency_cycles_per_sample"], f)
    same(t["psd"], p)
    if window != "F16":
        near(t["psd"], scipy.signal.welch(x, 1.0, window, nperseg, nfft=nfft)[1], 1e-12)


@pytest.mark.parametrize("scaling", ["density", "spectrum"])
def test_median_average_is_vesk4_welchs(signals, scaling):
    x, _, path, _ = signals
    t = columns(path, "--average", "300,100", "--average-method", "median", "--scaling", scaling)
    _, p = vesk4.welch(x, nperseg=300, noverlap=100, average="median", scaling=scaling)
    same(t["psd" if scaling == "density" else "power"], p)


@pytest.mark.parametrize("option, window, nfft", [("hamming", "hamming", None), (None, "boxcar", 4096),
                                                  ("blackman", "blackman", 3500), (None, "boxcar", 1000)])
def test_window_or_nfft_alone_is_vesk4_periodogram(signals, option, window, nfft):
    x, _, path, _ = signals
    t = columns(path, *(["--window", option] if option else []), *(["--nfft", nfft] if nfft else []))
    f, p = vesk4.periodogram(x, 1.0, window, nfft)
    same(t["frequency_cycles_per_sample"], f)
    same(t["psd"], p)
    near(t["psd"], scipy.signal.periodogram(x, 1.0, window, nfft)[1], 1e-12)


@pytest.mark.parametrize("mode", ["psd", "magnitude", "angle", "phase"])
def test_spectrogram_modes_are_vesk4_spectrograms(signals, mode):
    x, _, path, _ = signals
    t = columns(path, "--spectrogram", "120,20", "--spectrogram-mode", mode, "--nfft", "125")
    f, times, s = vesk4.spectrogram(x, nperseg=120, noverlap=20, nfft=125, mode=mode)
    rows = s.T.ravel()  # the table: frame by frame, each frame's bins in order
    same(t["time_samples"], numpy.repeat(times, len(f)))
    same(t[mode], rows)
    near(t[mode], scipy.signal.spectrogram(x, nperseg=120, noverlap=20, nfft=125, mode=mode)[2].T.ravel(), 1e-12)


@pytest.mark.parametrize("second", ["column", "file"])
@pytest.mark.parametrize("frames", [[], ["--average", "500,250"], ["--average", "300", "--average-method", "median"]])
def test_csd_is_vesk4_csd(signals, second, frames):
    x, y, path, alone = signals
    t = columns(path, "--csd", "y" if second == "column" else alone, *frames)
    nperseg = int(frames[1].split(",")[0]) if frames else 256
    noverlap = int(frames[1].split(",")[1]) if frames and "," in frames[1] else None
    average = "median" if "median" in frames else "mean"
    f, p = vesk4.csd(x, y, nperseg=nperseg, noverlap=noverlap, average=average)
    same(t["csd_re"], p.real)
    same(t["csd_im"], p.imag)
    near(t["csd_re"] + 1j * t["csd_im"], scipy.signal.csd(x, y, nperseg=nperseg, noverlap=noverlap,
                                                             average=average)[1], 1e-12)


def test_coherence_is_vesk4_coherence(signals):
    x, y, path, _ = signals
    t = columns(path, "--coherence", "y", "--average", "400", "--window", "hamming")
    f, c = vesk4.coherence(x, y, window="hamming", nperseg=400)
    same(t["coherence"], c)
    near(t["coherence"], scipy.signal.coherence(x, y, window="hamming", nperseg=400)[1], 1e-12)


# A window or size that cannot be used: exit status 2, in words.
REFUSED = [
    (["--window", "hanning"], "unknown window"),
    (["--window", "kaiser"], "needs parameters"),
    (["--average", "256", "--window", "dpss,200"], "NW must be less than half the length"),
    (["--average", "256", "--window", "kbd,4"], "only symmetric"),
    (["--average", "256", "--window", "gaussian,0"], "not finite or all zero"),
    (["--average", "256", "--nfft", "100"], "nfft = 100 is less than nperseg = 256"),
    (["--average", "256", "--nfft", "0"], "--nfft must be a positive whole number"),
    (["--nfft", str(2**30 + 1)], "exceeds the transform's limit"),
    (["--average", "256", "--nfft", "300", "--exponent", "9"], "give one"),
    (["--average", "256", "--window", "hann", "--mode", "F8"], "give --window alone"),
    (["--spectrogram", "64", "--average-method", "median"], "--average-method goes with"),
    (["--average", "64", "--spectrogram-mode", "phase"], "--spectrogram-mode goes with"),
    (["--spectrogram", "64", "--csd", "y"], "not with --spectrogram"),
    (["--coherence", "y", "--average-method", "median"], "coherence takes the mean"),
    (["--csd", "y", "--coherence", "y"], "give one of them"),
    (["--csd", "nosuchcolumn"], "nosuchcolumn"),
]


@pytest.mark.parametrize("args, words", REFUSED, ids=lambda v: " ".join(v) if isinstance(v, list) else v)
def test_refusals(signals, args, words):
    r = run(signals[2], *args)
    assert r.returncode == 2, r.stderr
    assert words in r.stderr
    assert r.stdout == ""
