"""The module against numpy's own conventions: numpy.fft.fft, the frequency
axis of fftfreq, scipy's Gaussian window, and the dtype rules."""

import numpy
import pytest
import scipy.signal

import vesk4
from support import assert_same_bits

EPS = numpy.finfo(numpy.float64).eps


def fft_tolerance(x, nfft):
    """Both transforms are radix-2 style: every output is a sum whose partial
    sums never exceed sum |x_j|, and each of the log2(nfft) stages adds a
    rounding of a few eps (butterfly add, twiddle product, twiddle error) to
    each; 5 eps per stage and transform bounds the difference of the two."""
    stages = max(1, int(numpy.log2(nfft)))
    return 2 * 5 * stages * EPS * float(numpy.sum(numpy.abs(x)))


@pytest.mark.parametrize("n,p", [(2500, 12), (4096, 12), (1000, 10), (7, 3), (1, 0)])
@pytest.mark.parametrize("complex_samples", [False, True])
def test_transform_is_numpy_fft_zero_padded(n, p, complex_samples):
    rng = numpy.random.default_rng(n)
    x = rng.standard_normal(n)
    if complex_samples:
        x = x + 1j * rng.standard_normal(n)
    result = vesk4.analyze(x, None, p, "F0 raw")
    expected = numpy.fft.fft(x, 2**p)
    assert result.transform.dtype == numpy.complex128
    assert numpy.max(numpy.abs(result.transform - expected)) <= fft_tolerance(x, 2**p)


def test_long_double_transform_meets_numpy_at_double_precision():
    x = numpy.random.default_rng(3).standard_normal(1000)
    result = vesk4.analyze(x.astype(numpy.longdouble), None, 10, "F0 raw")
    assert result.transform.dtype == numpy.clongdouble
    difference = result.transform.astype(numpy.complex128) - numpy.fft.fft(x, 1024)
    assert numpy.max(numpy.abs(difference)) <= fft_tolerance(x, 1024)


def test_spectrum_is_the_centred_transform_scaled_to_the_block_power():
    x = numpy.random.default_rng(4).standard_normal(2500)
    result = vesk4.analyze(x, None, 12, "F0 raw")
    centred = numpy.fft.fftshift(result.transform)
    # The finishing stage scales to nfft * E / n^2, E the block energy (rms^2 = E / n).
    power = numpy.sum(numpy.abs(result.spectrum) ** 2)
    assert power == pytest.approx(result.nfft * result.rms**2 / len(x), rel=1e-12)
    factor = numpy.sqrt(power / numpy.sum(numpy.abs(centred) ** 2))
    assert numpy.max(numpy.abs(result.spectrum - factor * centred)) <= \
        1e-12 * numpy.max(numpy.abs(result.spectrum))
    assert result.rms == pytest.approx(numpy.sqrt(numpy.mean(x**2)), rel=1e-14)


@pytest.mark.parametrize("n,p", [(2500, 12), (5, 3), (1, 0), (64, 6), (3, 1)])
@pytest.mark.parametrize("d", [1.0, 0.001, 1 / 3, 44100.0, -2.0])
def test_freqs_are_numpys_axis_bit_for_bit(n, p, d):
    result = vesk4.analyze(numpy.ones(n), None, p, "F0 raw")
    assert_same_bits(result.freqs(d), numpy.fft.fftshift(numpy.fft.fftfreq(result.nfft, d)))


def test_freqs_of_a_segmented_spectrum_span_its_segment_length():
    x = numpy.cos(0.5 * numpy.arange(300))
    result = vesk4.analyze(x, None, 3, "FX raw", 0.25, 10.0)
    assert result.nfft == 512
    assert_same_bits(result.freqs(), numpy.fft.fftshift(numpy.fft.fftfreq(512)))


@pytest.mark.parametrize("d", [0.0, float("inf"), float("nan")])
def test_freqs_refuse_a_spacing_without_an_axis(d):
    with pytest.raises(ValueError, match="spacing"):
        vesk4.analyze(numpy.ones(8)).freqs(d)


@pytest.mark.parametrize("n,p,sigma", [(300, 9, 40.0), (301, 9, 12.5), (1024, 10, 200.0),
                                       (64, 8, 3.0)])
def test_gaussian_window_is_scipys_gaussian(n, p, sigma):
    """scipy's gaussian(M, std, sym=True) is exp(-((j - (M-1)/2) / std)^2 / 2),
    the library's weight with M = n and std = sigma; the two forms round
    differently, by a few eps of each weight."""
    rng = numpy.random.default_rng(n)
    x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    result = vesk4.analyze(x, None, p, "GX raw", sigma)
    window = scipy.signal.windows.gaussian(n, sigma, sym=True)
    expected = numpy.fft.fft(window * x, 2**p)
    tolerance = fft_tolerance(x, 2**p) + 4 * EPS * float(numpy.sum(numpy.abs(x)))
    assert numpy.max(numpy.abs(result.transform - expected)) <= tolerance
    # The weights themselves, back from a block of ones.
    ones = vesk4.analyze(numpy.ones(n), None, p, "GX raw", sigma)
    weights = numpy.fft.ifft(ones.transform)[:n].real
    assert numpy.max(numpy.abs(weights - window)) <= 1e-13


def test_dtype_picks_the_element_type():
    cases = [
        ((numpy.ones(4),), "double"),
        ((numpy.ones(4, dtype=numpy.float32),), "double"),
        ((numpy.arange(4),), "double"),
        (([1, 2, 3],), "double"),
        ((numpy.ones(4, dtype=bool),), "double"),
        ((numpy.ones(4, dtype=numpy.longdouble),), "long-double"),
        ((numpy.ones(4, dtype=numpy.complex128),), "double"),
        ((numpy.ones(4, dtype=numpy.complex64),), "double"),
        ((numpy.ones(4, dtype=numpy.clongdouble),), "long-double"),
        ((numpy.ones(4), numpy.zeros(4, dtype=numpy.int32)), "double"),
        ((numpy.ones(4, dtype=numpy.longdouble),) * 2, "long-double"),
        ((numpy.ones(4, dtype=numpy.complex128), numpy.ones(4, dtype=numpy.complex64)), "complex"),
        ((numpy.ones(4, dtype=numpy.clongdouble),) * 2, "complex-long-double"),
    ]
    for arrays, element in cases:
        assert vesk4.analyze(*arrays).element == element, arrays


def test_any_array_like_gives_the_same_bits():
    base = numpy.random.default_rng(5).standard_normal(600)
    contiguous = base[::2].copy()
    strided = base[::2]
    read_only = contiguous.copy()
    read_only.flags.writeable = False
    reversed_twice = contiguous[::-1][::-1]
    expected = vesk4.analyze(contiguous)
    for x in (strided, read_only, reversed_twice, contiguous.tolist(), tuple(contiguous)):
        result = vesk4.analyze(x)
        assert_same_bits(result.out_re, expected.out_re)
        assert_same_bits(result.re, expected.re)
    z = base[:300] + 1j * base[300:]
    assert_same_bits(vesk4.analyze(z).re, vesk4.analyze(z.real.copy(), z.imag.copy()).re)
    assert_same_bits(vesk4.analyze(z[::3]).re, vesk4.analyze(z[::3].copy()).re)
    backwards = contiguous[::-1]
    assert_same_bits(vesk4.analyze(backwards, backwards[::2].repeat(2)).re,
                     vesk4.analyze(backwards.copy(), backwards[::2].repeat(2).copy()).re)


def test_default_exponent_is_the_smallest_power_of_two_at_least_n():
    for n, nfft in ((1, 1), (2, 2), (3, 4), (4096, 4096), (4097, 8192), (2500, 4096)):
        assert vesk4.analyze(numpy.ones(n)).nfft == nfft
    assert vesk4.analyze(numpy.ones(0)).nfft == 1
