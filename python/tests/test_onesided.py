"""A Result of real input in numpy's one-sided terms: its one side as
numpy.fft.rfft orders it, rfftfreq's frequencies, its peaks, and the plot
that follows them (log frequency axis, peak markers)."""

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402
import pickle  # noqa: E402
import pytest  # noqa: E402

import vesk4  # noqa: E402

N = 1024
J = numpy.arange(N)
TONES = numpy.cos(2 * numpy.pi * 100.37 * J / N) + 0.3 * numpy.cos(2 * numpy.pi * 300.5 * J / N)


def test_real_input_has_one_side_as_rfft_orders_it():
    result = vesk4.analyze(TONES, None, 10, "F16 raw")
    assert result.real_input
    one = result.onesided_spectrum
    assert one.shape == (N // 2 + 1,)
    centred = result.spectrum
    assert numpy.array_equal(one[:-1], centred[N // 2:])
    assert one[-1] == centred[0]  # the Nyquist bin, read as +fs/2
    assert numpy.array_equal(result.rfreqs(0.5), numpy.fft.rfftfreq(N, 0.5))
    # Complex input, or two arrays, keep both sides.
    for other in (vesk4.analyze(TONES + 0j), vesk4.analyze(TONES, numpy.zeros(N))):
        assert not other.real_input
        with pytest.raises(ValueError, match="real input"):
            other.onesided_spectrum
    # The flag survives a pickle.
    assert pickle.loads(pickle.dumps(result)).real_input


def test_peaks_of_a_result_between_bins():
    result = vesk4.analyze(TONES, None, 10, "F16", 1.0, 2.0)
    peaks = result.peaks(2, d=1 / 8000)
    assert numpy.allclose(peaks["frequency"] * N / 8000, [100.37, 300.5], atol=0.1, rtol=0)
    assert numpy.array_equal(peaks["period"], 1 / peaks["frequency"])
    # Two-sided for complex input: the tones at their positive frequencies only.
    z = numpy.exp(2j * numpy.pi * 100.37 * J / N)
    peaks = vesk4.analyze(z, None, 10, "F16 raw").peaks(1)
    assert abs(peaks["frequency"][0] * N - 100.37) < 0.1


def test_plot_is_one_sided_with_a_log_axis_and_peak_markers():
    result = vesk4.analyze(TONES, None, 12, "F16 raw")
    ax = result.plot(d=0.001, logx=True, peaks=2)
    try:
        curve, markers = ax.get_lines()
        frequencies, _ = curve.get_data()
        assert numpy.array_equal(frequencies, result.rfreqs(0.001))
        assert ax.get_xscale() == "log" and ax.get_xlim()[0] > 0
        marked, _ = markers.get_data()
        assert numpy.array_equal(marked, result.peaks(2, 0.001)["frequency"])
        assert len(ax.texts) == 2 and "period" in ax.texts[0].get_text()
        assert "one-sided" in ax.get_title()
    finally:
        plt.close(ax.figure)


@pytest.mark.parametrize("name", [vesk4.window, vesk4.periodogram, vesk4.find_peaks,
                                  vesk4.Result.peaks, vesk4.Result.rfreqs,
                                  vesk4.Result.onesided_spectrum],
                         ids=lambda o: getattr(o, "__name__", repr(o)))
def test_the_spectra_are_documented(name):
    import inspect

    assert len(inspect.getdoc(name) or "") > 40


def test_slices_of_real_input_have_one_side_each():
    block = numpy.stack([TONES, 2 * TONES, TONES[::-1]])  # (3, N)
    result = vesk4.analyze(block, None, 10, "F16 raw")
    assert result.shape == (3,) and result.real_input
    one = result.onesided_spectrum
    assert one.shape == (3, N // 2 + 1)
    for k in range(3):
        single = vesk4.analyze(block[k], None, 10, "F16 raw")
        assert numpy.array_equal(one[k], single.onesided_spectrum)
    assert pickle.loads(pickle.dumps(result)).real_input
    with pytest.raises(ValueError, match="one block"):
        result.peaks(1)
    ax = result.plot()
    try:
        assert len(ax.get_lines()) == 3
        assert numpy.array_equal(ax.get_lines()[0].get_xdata(), result.rfreqs())
    finally:
        plt.close(ax.figure)
