"""vesk4.window, vesk4.periodogram with the library's windows and
vesk4.find_peaks against numpy and scipy.signal on the same data: the
weights are the library's, the periodogram is scipy's with those weights, the
peaks are scipy's local maxima with frequencies between bins."""

import warnings

import numpy
import pytest
import scipy.signal

import vesk4
from support import assert_same_bits

RNG = numpy.random.default_rng(23)
# A level, a drift and two tones in noise.
N_SAMPLES = 300
J = numpy.arange(N_SAMPLES)
SERIES = (40.0 + 0.05 * J + numpy.sin(2 * numpy.pi * 0.11 * J)
          + 0.3 * numpy.cos(2 * numpy.pi * 0.31 * J + 1) + 0.2 * RNG.standard_normal(N_SAMPLES))

MODES = [("F0", ()), ("F8", ()), ("F16", ()), ("GX", (60.0,))]


@pytest.mark.parametrize("mode, values", MODES)
def test_window_is_the_weighting_the_library_applies(mode, values):
    x = SERIES[:200]
    w = vesk4.window(mode, len(x), *values)
    assert w.dtype == numpy.float64 and w.shape == (200,)
    windowed = vesk4.analyze(x, None, 9, f"{mode} raw", *values)
    weighted = vesk4.analyze(x * w, None, 9, "F0 raw")
    assert_same_bits(windowed.re, weighted.re, "re")
    assert_same_bits(windowed.im, weighted.im, "im")


def window_of(mode, values):
    return (mode, *values) if values else mode


@pytest.mark.parametrize("mode, values", MODES)
@pytest.mark.parametrize("detrend", [False, "constant", "linear"])
@pytest.mark.parametrize("onesided", [True, False])
@pytest.mark.parametrize("scaling", ["density", "spectrum"])
@pytest.mark.parametrize("n, nfft", [(300, 512), (256, 256), (300, 256)])
def test_periodogram_is_scipys_with_the_librarys_window(mode, values, detrend, onesided, scaling,
                                                        n, nfft):
    x, fs = SERIES[:n], 12.0
    f, P = vesk4.periodogram(x, fs, window_of(mode, values), nfft, detrend, onesided, scaling)
    used = min(n, nfft)  # scipy takes the first nfft samples
    f_ref, P_ref = scipy.signal.periodogram(
        x, fs, window=vesk4.window(mode, used, *values), nfft=nfft, detrend=detrend,
        return_onesided=onesided, scaling=scaling)
    assert P.shape == P_ref.shape == (nfft // 2 + 1 if onesided else nfft,)
    assert numpy.array_equal(f, f_ref)
    assert numpy.max(numpy.abs(P - P_ref)) <= 1e-10 * numpy.max(P_ref)


def test_periodogram_lengths_and_dtypes():
    # Any length: nfft = n by default, as scipy.
    f, P = vesk4.periodogram(SERIES, 1.0, "F0")
    f_ref, P_ref = scipy.signal.periodogram(SERIES, window=numpy.ones(N_SAMPLES))
    assert numpy.array_equal(f, f_ref) and P.shape == (151,)
    assert numpy.max(numpy.abs(P - P_ref)) <= 1e-10 * P_ref.max()
    assert P[0] < 1e-20 * P.max()  # no mean left at zero frequency
    # Long double samples give long double values of the same spectrum.
    _, P_long = vesk4.periodogram(SERIES.astype(numpy.longdouble), 1.0, "F0")
    assert P_long.dtype == numpy.longdouble
    assert numpy.max(numpy.abs(P_long - P)) <= 1e-10 * P.max()
    # nfft 1 and 2: the first samples alone, one and two bins.
    for nfft, bins in ((1, 1), (2, 2)):
        f, P = vesk4.periodogram(SERIES, 1.0, "F0", nfft, False)
        assert f.shape == P.shape == (bins,)
    # A sine of amplitude 1 on a bin: power 1/2 in its bin, as scipy gives it.
    _, power = vesk4.periodogram(numpy.sin(2 * numpy.pi * 8 * numpy.arange(64) / 64), 1.0, "F0",
                                 scaling="spectrum")
    assert abs(power.max() - 0.5) < 1e-12


def test_periodogram_of_complex_and_n_dimensional_input():
    z = SERIES + 1j * SERIES[::-1]
    with pytest.warns(UserWarning, match="complex"):
        f, P = vesk4.periodogram(z, 2.0, "F16", 512)
    f_ref, P_ref = scipy.signal.periodogram(z, 2.0, window=vesk4.window("F16", 300), nfft=512,
                                            return_onesided=False)
    assert numpy.array_equal(f, f_ref)
    assert numpy.max(numpy.abs(P - P_ref)) <= 1e-10 * P_ref.max()
    # Rows along any axis, as scipy takes them; each row its own periodogram.
    block = numpy.stack([SERIES, 2 * SERIES, SERIES[::-1]], axis=1)  # (300, 3)
    f, P = vesk4.periodogram(block, 1.0, "F8", 512, "linear", axis=0)
    f_ref, P_ref = scipy.signal.periodogram(block, window=vesk4.window("F8", 300), nfft=512,
                                            axis=0, detrend="linear")
    assert P.shape == P_ref.shape == (257, 3)
    assert numpy.max(numpy.abs(P - P_ref)) <= 1e-10 * P_ref.max()
    for k in range(3):
        assert_same_bits(P[:, k].copy(), vesk4.periodogram(block[:, k], 1.0, "F8", 512,
                                                           "linear")[1], f"row {k}")
    # A detrending function, applied to each block as scipy applies it.
    median = lambda a: a - numpy.median(a, axis=-1, keepdims=True)  # noqa: E731
    _, P_fn = vesk4.periodogram(SERIES, 1.0, "F0", 512, median)
    _, P_ref = scipy.signal.periodogram(SERIES, nfft=512, window=numpy.ones(300), detrend=median)
    assert numpy.max(numpy.abs(P_fn - P_ref)) <= 1e-10 * P_ref.max()
    # Empty input: empty results, as scipy returns them.
    f, P = vesk4.periodogram(numpy.zeros(0))
    assert f.shape == P.shape == (0,)


@pytest.mark.parametrize("call, error, text", [
    (lambda: vesk4.window("F2", 10), ValueError, "applies no window"),
    (lambda: vesk4.window("F8", -1), ValueError, "negative"),
    (lambda: vesk4.find_peaks([0.0, 1.0], [1.0, 2.0, 3.0]), ValueError, "equal length"),
    (lambda: vesk4.find_peaks([0.0, 1.0, 2.0], [1j, 2.0, 3.0]), TypeError, "real"),
    (lambda: vesk4.find_peaks([0.0, 1.0, 2.0], [1.0, 2.0, 1.0], -1), ValueError, "negative"),
])
def test_refusals_name_the_fault(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_local_maxima_are_scipys_plateaus_included():
    values = RNG.integers(0, 4, 2000).astype(float)  # many flat tops
    values[100:104] = 9.0
    values[500] = numpy.nan
    peaks = vesk4.find_peaks(numpy.arange(2000.0), values)
    assert numpy.array_equal(numpy.sort(peaks["bin"]), scipy.signal.find_peaks(values)[0])
    # Strongest first, and for equal values the lower bin first.
    order = numpy.lexsort((peaks["bin"], -peaks["value"]))
    assert numpy.array_equal(order, numpy.arange(len(peaks)))
    assert len(vesk4.find_peaks(numpy.arange(2000.0), values, 3)) == 3
    # Ends are never peaks; fewer than three values have none.
    assert len(vesk4.find_peaks([0.0, 1.0, 2.0], [5.0, 1.0, 5.0])) == 0
    assert len(vesk4.find_peaks([0.0, 1.0], [1.0, 2.0])) == 0


N = 1024


def tone(bin_position, amplitude=1.0, phase=0.3):
    return amplitude * numpy.cos(2 * numpy.pi * bin_position * numpy.arange(N) / N + phase)


# (signal, mode, detrend, expected peak frequencies in bins, strongest first, tolerance in bins)
PEAK_CASES = {
    "on a bin": (tone(100.0), "F16", "constant", [100.0], 1e-9),
    "between bins": (tone(100.37), "F16", "constant", [100.37], 0.1),
    "half a bin off": (tone(200.5), "F16", "constant", [200.5], 0.1),
    "between bins, F8": (tone(57.81), "F8", "constant", [57.81], 0.1),
    "two close tones": (tone(150.3) + 0.5 * tone(162.8, phase=1.1), "F16", "constant",
                        [150.3, 162.8], 0.1),
    "a mean far above a cycle, detrended": (1000.0 + tone(40.2), "F16", "constant", [40.2], 0.1),
}


@pytest.mark.parametrize("name", PEAK_CASES)
def test_peaks_at_the_tones(name):
    x, mode, detrend, expected, tolerance = PEAK_CASES[name]
    f, P = vesk4.periodogram(x, 1.0, mode, 1 << (len(x) - 1).bit_length(), detrend)
    peaks = vesk4.find_peaks(f, P, len(expected))
    assert numpy.allclose(peaks["frequency"] * N, expected, atol=tolerance, rtol=0), peaks
    assert numpy.array_equal(peaks["period"], 1 / peaks["frequency"])
    assert numpy.array_equal(peaks["value"], P[peaks["bin"]])


def test_a_mean_undetrended_leaks_while_detrended_the_cycle_leads():
    # 1000 samples zero-padded to 1024: the mean leaks into side lobes.
    x = (1000.0 + tone(40.2))[:1000]
    f, P = vesk4.periodogram(x, 1.0, "F0", N, False)
    # The mean's side lobes outrank the cycle, which is not even a peak.
    leaked = vesk4.find_peaks(f, P)
    assert numpy.all(numpy.abs(leaked["frequency"] * N - 40.2) > 2)
    f, P = vesk4.periodogram(x, 1.0, "F0", N)
    cycle = vesk4.find_peaks(f, P, 1)[0]
    assert abs(cycle["frequency"] * N - 40.2) < 0.5
    assert leaked[0]["value"] > 10 * cycle["value"]
