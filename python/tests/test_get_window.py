"""vesk4.get_window against scipy.signal.get_window on the same arguments:
every window by every spelling, with parameters, at odd, even, prime, 1 and 2
samples, periodic and symmetric; the same exception types for the calls scipy
refuses; chebwin against its formula evaluated exactly (mpmath)."""

import math
import warnings

import mpmath
import numpy
import pytest
import scipy.signal
from scipy.signal.windows import _windows as scipy_windows

import vesk4

LENGTHS = [0, 1, 2, 7, 8, 33, 64, 101]

# Every window, with and without its optional parameters.
WINDOWS = [
    "boxcar", "triang", "blackman", "hamming", "hann", "bartlett", "flattop", "parzen", "bohman",
    "blackmanharris", "nuttall", "barthann", "cosine", "exponential", "tukey", "taylor", "lanczos",
    ("kaiser", 8.6), ("kaiser", 0.0), ("kaiser", 38.0), 14.0, -3.5, "5.5",
    ("gaussian", 3.0), ("gaussian", 0.4), ("general_gaussian", 1.5, 7.0), ("general_gaussian", 1, 2.0),
    ("general_gaussian", 0.25, 3.0), ("general_hamming", 0.7), ("general_cosine", [0.5, 0.3, 0.2]),
    ("general_cosine", (1.0,)), ("general_cosine", numpy.array([0.4, -0.2, 0.1, 0.05])),
    ("tukey", 0.25), ("tukey", 0.0), ("tukey", 1.0), ("tukey", -1.0), ("tukey", 0.999),
    ("taylor", 6), ("taylor", 3, 45.0), ("taylor", 5, 25.0, False), ("taylor", 1),
    ("exponential", None, 3.0), ("exponential", None), ("exponential",),
    ("dpss", 3.0), ("dpss", 0.5), ("dpss", 7.9),
    ("chebwin", 50.0), ("chebwin", 100.0), ("chebwin", -80.0),
    ("tuk",), ("hann",),
]
# Windows that exist only as one kind.
PERIODIC_ONLY = [("exponential", 3.0, 2.0), ("exponential", 0.0, 0.5)]
SYMMETRIC_ONLY = [("kaiser_bessel_derived", 4.0), ("kbd", 10.0)]


class _CorrectlyRoundedCos:
    """numpy with a correctly rounded cos (the C library's) in place of its
    own, which on AVX-512 machines is 1 ulp off for some arguments."""

    def __getattr__(self, name):
        return getattr(numpy, name)

    @staticmethod
    def cos(x):
        return numpy.vectorize(math.cos, otypes=[float])(x)


def scipy_window(window, n, fftbins):
    """scipy's weights; dpss's with cos(2 pi W) correctly rounded, as ours has
    it: its eigenvectors magnify a 1-ulp change of that cosine by about n**2
    (1.4e-13 at n = 101, NW = 0.5, measured), so that otherwise the table
    would compare numpy's rounding of one cosine rather than the windows."""
    name = window[0] if isinstance(window, tuple) else window
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if name == "dpss":
            saved, scipy_windows.np = scipy_windows.np, _CorrectlyRoundedCos()
            try:
                return scipy.signal.get_window(window, n, fftbins)
            finally:
                scipy_windows.np = saved
        return scipy.signal.get_window(window, n, fftbins)


def close(ours, theirs, tolerance=1e-14):
    """Equal shapes and dtypes, and every weight within tolerance of the peak."""
    assert ours.dtype == numpy.float64
    assert ours.shape == theirs.shape
    if theirs.size:
        peak = max(numpy.max(numpy.abs(theirs)), numpy.finfo(float).tiny)
        assert numpy.max(numpy.abs(ours - theirs)) <= tolerance * peak


def tolerance_of(window):
    # scipy's chebwin carries its own rounding amplified by the polynomial's
    # order (up to 5e-15 * n from the exact formula, measured); ours is exact
    # to 1e-16 (test_chebwin_is_its_formula).
    name = window[0] if isinstance(window, tuple) else window
    return 5e-15 * 101 if name in ("chebwin", "cheb") else 1e-14


@pytest.mark.parametrize("window", WINDOWS + PERIODIC_ONLY + SYMMETRIC_ONLY, ids=repr)
def test_weights_are_scipys(window):
    kinds = [True] if window in PERIODIC_ONLY else [False] if window in SYMMETRIC_ONLY else [True, False]
    for n in LENGTHS:
        for fftbins in kinds:
            try:
                theirs = scipy_window(window, n, fftbins)
            except Exception as e:  # the refusals are the other test's; here both refuse
                with pytest.raises(type(e)):
                    vesk4.get_window(window, n, fftbins)
                continue
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")
                ours = vesk4.get_window(window, n, fftbins)
            close(ours, theirs, tolerance_of(window))


@pytest.mark.parametrize("spelling", sorted(scipy_windows._win_equiv))
def test_every_spelling_scipy_takes(spelling):
    parameters = {"chebwin": (60.0,), "cheb": (60.0,), "dpss": (2.0,), "general_cosine": ([0.6, 0.4],),
                  "general cosine": ([0.6, 0.4],), "kaiser": (5.0,), "ksr": (5.0,),
                  "kaiser bessel derived": (5.0,), "kbd": (5.0,), "general_hamming": (0.6,),
                  "general hamming": (0.6,)}
    gauss = (2.0,) if spelling in ("gaussian", "gauss", "gss") else (1.5, 4.0)
    args = parameters.get(spelling, gauss if "gauss" in spelling or spelling in ("gss", "ggs") else ())
    fftbins = spelling not in ("kaiser bessel derived", "kbd")
    window = (spelling, *args) if args else spelling
    close(vesk4.get_window(window, 16, fftbins), scipy_window(window, 16, fftbins))


def test_the_librarys_own_windows():
    for n in (0, 1, 5, 64):
        for fftbins in (True, False):
            assert numpy.array_equal(vesk4.get_window("F0", n, fftbins), numpy.ones(n))
            for tag in ("F8", "F16"):
                assert numpy.array_equal(vesk4.get_window(tag, n, fftbins), vesk4.window(tag, n), equal_nan=True)
            assert numpy.array_equal(vesk4.get_window(("GX", 9.5), n, fftbins), vesk4.window("GX", n, 9.5))


# Calls scipy refuses, refused with the same exception type.
REFUSED = [
    ("hanning", 8, True), ("Hann", 8, True), ("kaiser", 8, True), ("dpss", 8, True),
    (("kaiser",), 8, True), (("hann", 1.0), 8, True), (("tukey", 0.5, 1.0), 8, True),
    (("kaiser", "x"), 8, True), (("kaiser", None), 8, True), ([1, 2], 8, True), (None, 8, True),
    ((), 8, True), (("dpss", 4.0), 8, True), (("dpss", 0.0), 8, True), (("dpss", -1.0), 8, True),
    (("dpss", 2.0, 1), 8, True), (("dpss",), 8, True),
    (("dpss", float("nan")), 8, True), (("kbd", 4.0), 8, True), (("kbd", 4.0), 7, False),
    (("exponential", 2.0), 8, False), (("exponential", 2.0, 1.0, 3.0), 8, True),
    (("tukey", float("nan")), 8, True), (("taylor", 0), 8, True), (("taylor", 2.5), 8, True),
    (("general_cosine", 0.5), 8, True), (("general_cosine", [0.5], 2), 8, True),
    (("general_gaussian", 1.0), 8, True), ("hann", -1, True), ("hann", 2.5, True),
    (("GX",), 8, True), ("GX", 8, True),
]


@pytest.mark.parametrize("window, n, fftbins", REFUSED, ids=repr)
def test_refusals_are_scipys(window, n, fftbins):
    own = isinstance(window, (str, tuple)) and len(window) > 0 and str(window[0] if isinstance(window, tuple) else window) == "GX"
    if own:
        expected = TypeError if window == ("GX",) else ValueError
    else:
        with pytest.raises(Exception) as theirs:
            scipy_window(window, n, fftbins)
        # numpy's own exception classes derive from the builtin ones scipy users catch.
        expected = next(t for t in theirs.type.__mro__ if t.__module__ == "builtins")
    with pytest.raises(expected):
        vesk4.get_window(window, n, fftbins)


def test_gx_width_must_be_usable():
    for width in (0.0, -1.0, float("inf"), float("nan")):
        with pytest.raises(ValueError):
            vesk4.get_window(("GX", width), 8)


def test_chebwin_warns_below_45_dB_as_scipy_does():
    with pytest.warns(UserWarning):
        vesk4.get_window(("chebwin", 40.0), 16)


def exact_chebwin(m, at):
    """The symmetric Dolph-Chebyshev window of m samples in 40 digits."""
    mpmath.mp.dps = 40
    order = mpmath.mpf(m - 1)
    beta = mpmath.cosh(mpmath.acosh(mpmath.mpf(10) ** (mpmath.mpf(abs(at)) / 20)) / order)
    p = []
    for k in range(m):
        x = beta * mpmath.cos(mpmath.pi * k / m)
        if abs(x) <= 1:
            p.append(mpmath.cos(order * mpmath.acos(x)))
        else:
            p.append((1 if x > 0 or m % 2 else -1) * mpmath.cosh(order * mpmath.acosh(abs(x))))
    # The real part of its transform, the even length turned by half a bin.
    shift = 0 if m % 2 else 1
    spectrum = [mpmath.fsum(p[k] * mpmath.cos(mpmath.pi * k * (shift - 2 * j) / m) for k in range(m))
                for j in range(m // 2 + 1)]
    half = spectrum[:(m + 1) // 2] if m % 2 else spectrum[1:m // 2 + 1]
    w = half[::-1][:-1] + half if m % 2 else half[::-1] + half
    peak = max(w)
    return numpy.array([float(v / peak) for v in w])


@pytest.mark.parametrize("m, at", [(7, 50.0), (8, 80.0), (33, 100.0), (40, 60.0), (65, 200.0)])
def test_chebwin_is_its_formula(m, at):
    close(vesk4.get_window(("chebwin", at), m, False), exact_chebwin(m, at), 1e-15)
