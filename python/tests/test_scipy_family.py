"""The scipy.signal family beyond the matrix: signatures equal to scipy
1.10's, istft(stft(x)) returning x for every NOLA window and overlap, one
RuntimeWarning with the count for NaN input, lombscargle's bits on any
thread count, and the engine's frames against a slow long double DFT."""

import inspect
import warnings

import numpy
import pytest
import scipy.signal

import vesk4
from vesk4 import value_forms
from support import assert_same_bits

FAMILY = ["periodogram", "welch", "csd", "coherence", "spectrogram", "stft", "istft",
          "check_COLA", "check_NOLA", "lombscargle", "get_window"]


@pytest.mark.parametrize("name", FAMILY)
def test_the_signature_is_scipys(name):
    ours = inspect.signature(getattr(vesk4, name))
    theirs = inspect.signature(getattr(scipy.signal, name))
    assert [(p.name, p.kind, p.default) for p in ours.parameters.values()] == \
        [(p.name, p.kind, p.default) for p in theirs.parameters.values()]


ROUND_TRIP_WINDOWS = ["hann", "hamming", "blackman", "boxcar", "bartlett", ("tukey", 0.5),
                      ("kaiser", 6.0), "F8", "F16", ("GX", 30.0), "cosine", "flattop"]


@pytest.mark.parametrize("window", ROUND_TRIP_WINDOWS, ids=str)
def test_istft_of_stft_returns_the_signal_for_every_nola_overlap(window):
    rng = numpy.random.default_rng(3)
    x = rng.standard_normal(1000)
    for nperseg in (64, 99):
        for noverlap in (nperseg // 4, nperseg // 2, 3 * nperseg // 4, nperseg - 1):
            if not vesk4.check_NOLA(window, nperseg, noverlap):
                continue
            for nfft in (None, nperseg + 3):
                _, _, Z = vesk4.stft(x, 1.0, window, nperseg, noverlap, nfft)
                _, back = vesk4.istft(Z, 1.0, window, nperseg, noverlap, nfft)
                assert numpy.max(numpy.abs(back[:x.size] - x)) <= 1e-12 * numpy.max(numpy.abs(x)), \
                    (window, nperseg, noverlap, nfft)
    z = x + 1j * rng.standard_normal(1000)
    _, _, Z = vesk4.stft(z, 1.0, window, 64, 48, return_onesided=False)
    _, back = vesk4.istft(Z, 1.0, window, 64, 48, input_onesided=False)
    assert numpy.max(numpy.abs(back[:z.size] - z)) <= 1e-12 * numpy.max(numpy.abs(z))


@pytest.mark.parametrize("call", [
    lambda x: vesk4.welch(x, nperseg=64), lambda x: vesk4.periodogram(x),
    lambda x: vesk4.spectrogram(x, nperseg=64), lambda x: vesk4.stft(x, nperseg=64),
    lambda x: vesk4.csd(x, x[::-1], nperseg=64), lambda x: vesk4.coherence(x, x[::-1], nperseg=64),
    lambda x: vesk4.lombscargle(numpy.arange(x.size, dtype=float), x, numpy.ones(3)),
    lambda x: vesk4.istft(vesk4.stft(numpy.nan_to_num(x), nperseg=64)[2] * x[0]),
])
def test_nan_input_warns_once_with_the_count(call):
    x = numpy.random.default_rng(1).standard_normal(500)
    x[[0, 17, 300]] = numpy.nan
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call(x)
    ours = [w for w in caught if issubclass(w.category, RuntimeWarning) and "not finite" in str(w.message)]
    assert len(ours) == 1, [str(w.message) for w in caught]
    assert str(ours[0].message).split()[0].isdigit()
    assert ours[0].filename == __file__


def test_lombscargle_has_the_same_bits_on_any_thread_count():
    rng = numpy.random.default_rng(8)
    t = numpy.sort(rng.uniform(0, 100, 3000))
    y = numpy.sin(0.7 * t) + rng.standard_normal(3000)
    freqs = numpy.linspace(0.01, 3, 2001)
    before = vesk4.get_threads()
    try:
        results = []
        for threads in (1, 3, 4):
            vesk4.set_threads(threads)
            results.append(vesk4.lombscargle(t, y, freqs, precenter=True, normalize=True))
    finally:
        vesk4.set_threads(before)
    for r in results[1:]:
        assert_same_bits(results[0], r, "lombscargle")
    reference = scipy.signal.lombscargle(t, y, freqs, precenter=True, normalize=True)
    assert numpy.max(numpy.abs(results[0] - reference)) <= 1e-10 * numpy.max(reference)


def slow_dft(x, nfft):
    """X_k of x zero-padded to nfft, in long double with exact angle reduction."""
    pi = numpy.arccos(numpy.longdouble(-1))
    padded = numpy.zeros(nfft, dtype=numpy.longdouble)
    padded[:x.size] = x
    k = numpy.arange(nfft)
    angle = 2 * pi * ((k[:, None] * numpy.arange(nfft)[None, :]) % nfft) / nfft
    return (padded * numpy.cos(angle)).sum(axis=1), -(padded * numpy.sin(angle)).sum(axis=1)


@pytest.mark.parametrize("nfft", [97, 100, 128, 211])
def test_a_frames_power_is_the_exact_dfts(nfft):
    x = numpy.random.default_rng(nfft).standard_normal(90).astype(numpy.longdouble)
    w = vesk4.get_window("hann", 90)
    _, P = vesk4.welch(x, 1.0, w, 90, 0, nfft, False, False, "spectrum")
    re, im = slow_dft(x * w.astype(numpy.longdouble), nfft)
    exact = (re * re + im * im) / numpy.sum(w.astype(numpy.longdouble)) ** 2
    # Any length in long double; 2**p is the library's own transform, whose
    # accuracy is its defined arithmetic's (the accuracy table).
    bound = 1e-14 if nfft & (nfft - 1) == 0 else 1e-17
    assert numpy.max(numpy.abs(P - exact)) <= bound * numpy.max(exact)


@pytest.mark.parametrize("shapes, axis", [(((2, 700), (700,)), -1), (((700, 3), (700, 1)), 0),
                                          (((3, 1, 500), (2, 500)), -1)])
def test_coherence_in_one_pass_has_the_bits_of_its_three_averages_ratio(shapes, axis):
    rng = numpy.random.default_rng(4)
    x, y = rng.standard_normal(shapes[0]), rng.standard_normal(shapes[1])
    for window, detrend in (("hann", "constant"), ("F16", "linear"), (("kaiser", 4.0), False)):
        f, C = vesk4.coherence(x, y, 10.0, window, 128, 96, 130, detrend, axis)
        _, Pxx = vesk4.welch(x, 10.0, window, 128, 96, 130, detrend, axis=axis)
        _, Pyy = vesk4.welch(y, 10.0, window, 128, 96, 130, detrend, axis=axis)
        _, Pxy = vesk4.csd(x, y, 10.0, window, 128, 96, 130, detrend, axis=axis)
        # |Pxy|^2 / Pxx / Pyy as the front ends form it (the command line too).
        assert_same_bits(C, value_forms.coherence(Pxx, Pyy, Pxy), f"{window} {detrend}")
