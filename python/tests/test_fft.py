"""vesk4.fft, ifft, rfft and irfft against numpy.fft on the same data: shapes,
axes, dtypes, norms, cropping and padding, odd and prime lengths, errors; and
the same bits on any thread count."""

import numpy
import pytest

import vesk4
from support import assert_same_bits

rng = numpy.random.default_rng(28)
PAIRS = [(vesk4.fft, numpy.fft.fft), (vesk4.ifft, numpy.fft.ifft),
         (vesk4.rfft, numpy.fft.rfft), (vesk4.irfft, numpy.fft.irfft)]
NAMES = ["fft", "ifft", "rfft", "irfft"]


def samples(shape, dtype):
    x = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
    if numpy.dtype(dtype).kind != "c":
        x = x.real
    return x.astype(dtype)


def assert_close(got, want, what):
    assert got.shape == want.shape, f"{what}: shape {got.shape} != {want.shape}"
    scale = max(numpy.abs(want).max(), 1e-300) if want.size else 1.0
    assert numpy.abs(got - want).max(initial=0) <= 1e-13 * scale, what


# (shape, axis, n, norm): every axis of 1-D to 3-D input, crops and pads, each norm.
CASES = [
    ((1,), -1, None, None), ((2,), -1, None, "ortho"), ((7,), 0, None, "forward"),
    ((12,), -1, 5, None), ((12,), -1, 31, "backward"), ((97,), -1, None, "ortho"),
    ((1000,), -1, None, None), ((1001,), -1, 1024, "forward"), ((10007,), -1, None, None),
    ((4, 30), 0, None, None), ((4, 30), 1, 45, "ortho"), ((6, 5, 9), 1, None, "forward"),
    ((6, 5, 9), -3, 8, None), ((3, 0, 4), -1, None, None), ((3, 2, 64), -1, 60, "backward"),
]


@pytest.mark.parametrize("name", NAMES)
@pytest.mark.parametrize("shape,axis,n,norm", CASES)
def test_matches_numpy(name, shape, axis, n, norm):
    ours, theirs = PAIRS[NAMES.index(name)]
    x = samples(shape, complex if name in ("fft", "ifft", "irfft") else float)
    if name == "irfft" and n is None and x.shape[axis] < 2:
        n = 1
    got, want = ours(x, n, axis, norm), theirs(x, n, axis, norm)
    assert got.dtype == want.dtype
    assert_close(got, want, f"{name} {shape} axis={axis} n={n} norm={norm}")
    # Keywords as numpy's.
    assert_same_bits(ours(x, n=n, axis=axis, norm=norm), got, name)


@pytest.mark.parametrize("dtype,out", [(numpy.float32, numpy.complex128), (numpy.int16, numpy.complex128),
                                       (numpy.complex64, numpy.complex128), (bool, numpy.complex128),
                                       (numpy.longdouble, numpy.clongdouble),
                                       (numpy.clongdouble, numpy.clongdouble)])
def test_dtypes(dtype, out):
    x = (samples(50, complex) * 8).astype(dtype) if numpy.dtype(dtype).kind == "c" else \
        (samples(50, float) * 8).astype(dtype)
    got = vesk4.fft(x)
    assert got.dtype == out
    assert_close(got, numpy.fft.fft(x.astype(numpy.complex128)), str(dtype))
    real = numpy.longdouble if out == numpy.clongdouble else numpy.float64
    assert vesk4.irfft(got).dtype == real
    if numpy.dtype(dtype).kind != "c":
        assert vesk4.rfft(x).dtype == out


def test_long_double_is_more_accurate_than_double():
    # A DFT of 45 in long double, directly from exact angles, as the reference.
    x = samples(45, numpy.clongdouble)
    k = numpy.arange(45)
    pi = numpy.longdouble("3.14159265358979323846264338327950288")
    angle = 2 * pi * ((numpy.outer(k, k) % 45) / numpy.longdouble(45))
    e = numpy.cos(angle) - 1j * numpy.sin(angle).astype(numpy.clongdouble)
    want = e @ x
    err = numpy.abs(vesk4.fft(x) - want).max() / numpy.abs(want).max()
    assert err < 1e-17


def test_exact_relations():
    x = samples((3, 1001), complex)
    # ifft without scaling is conj(fft(conj x)); rfft is the first bins of fft of real input.
    assert_same_bits(vesk4.ifft(x, norm="forward"), numpy.conj(vesk4.fft(numpy.conj(x))), "ifft")
    assert_same_bits(vesk4.rfft(x.real), vesk4.fft(x.real)[..., :501], "rfft")
    assert_same_bits(vesk4.fft(x.real), vesk4.fft(x.real + 0j), "real input")


@pytest.mark.parametrize("p", [0, 3, 10])
def test_powers_of_two_are_the_librarys_transform(p):
    # The re/im of an "F0 raw" analysis of the same samples, to the bit.
    x = samples(2 ** p, complex)
    r = vesk4.analyze(x.real.copy(), x.imag.copy(), p, "F0 raw")
    f = vesk4.fft(x)
    assert_same_bits(numpy.ascontiguousarray(f.real), r.re, "re")
    assert_same_bits(numpy.ascontiguousarray(f.imag), r.im, "im")


def test_round_trips():
    x = samples((2, 1000), float)
    assert_close(vesk4.irfft(vesk4.rfft(x), 1000), x, "irfft(rfft)")
    assert_close(vesk4.ifft(vesk4.fft(x)), x.astype(complex), "ifft(fft)")
    y = samples(257, float)
    assert_close(vesk4.irfft(vesk4.rfft(y), 257), y, "odd irfft(rfft)")


def test_rfft_of_complex_warns_and_drops_the_imaginary_part():
    x = samples(16, complex)
    with pytest.warns(numpy.ComplexWarning):
        got = vesk4.rfft(x)
    assert_close(got, numpy.fft.rfft(x.real), "rfft of complex")


@pytest.mark.parametrize("call,error", [
    (lambda: vesk4.fft(numpy.ones(4), 0), ValueError),
    (lambda: vesk4.fft(numpy.ones(0)), ValueError),
    (lambda: vesk4.irfft(numpy.ones(1)), ValueError),
    (lambda: vesk4.fft(numpy.ones(4), -3), ValueError),
    (lambda: vesk4.fft(numpy.ones(4), 2.5), TypeError),
    (lambda: vesk4.fft(numpy.ones(4), axis=1), numpy.AxisError),
    (lambda: vesk4.fft(numpy.ones((2, 4)), axis=-3), IndexError),
    (lambda: vesk4.fft(numpy.ones(4), norm="unitary"), ValueError),
    (lambda: vesk4.fft(numpy.ones(4), 2 ** 40), ValueError),
    (lambda: vesk4.fft(numpy.array(["a", "b"])), (TypeError, ValueError)),
])
def test_errors_as_numpy(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("shape,axis", [((2000, 512), 0), ((40, 10007), -1), ((3, 98304), -1)])
def test_same_bits_on_any_thread_count(shape, axis):
    x = samples(shape, complex)
    try:
        vesk4.set_threads(1)
        one = vesk4.fft(x, axis=axis)
        vesk4.set_threads(3)
        three = vesk4.fft(x, axis=axis)
        vesk4.set_threads(4)
        four = vesk4.fft(x, axis=axis)
    finally:
        vesk4.set_threads(None)
    assert_same_bits(one, three, "3 threads")
    assert_same_bits(one, four, "4 threads")
