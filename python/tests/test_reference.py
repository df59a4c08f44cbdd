"""The module's members are bit for bit those of the C++ library on the same
samples, for each element type and a mode of each family."""

import warnings

import numpy
import pytest

import vesk4
from support import ELEMENT_DTYPES, assert_same_bits, reference

# (mode, values, n, p): plain (padded, folded, smoothed), windowed, Gaussian,
# derivative and segmented, with each constructor form.
CASES = [
    ("F0 raw", (), 300, 9),
    ("F0", (1.0, 2.0), 300, 9),
    ("F0 raw", (), 700, 8),
    ("F16 raw", (), 300, 9),
    ("F8", (1.0, 3.0), 256, 8),
    ("GX raw", (40.0,), 300, 9),
    ("GX", (25.0, 1.0, 2.5), 300, 9),
    ("F2 raw", (), 300, 9),
    ("F4", (1.0, 2.0), 300, 9),
    ("FX raw", (0.25, 10.0), 300, 3),
    ("FC", (0.125, 12.0, 1.0, 2.0), 300, 3),
]


def samples(element, n, seed):
    rng = numpy.random.default_rng(seed)
    dtype = numpy.dtype(ELEMENT_DTYPES[element])
    if dtype.kind == "c":
        x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
        y = rng.standard_normal(n) + 1j * rng.standard_normal(n)
        return x.astype(dtype), y.astype(dtype)
    # Long double samples with bits beyond double precision.
    x = rng.standard_normal(n).astype(dtype) / dtype.type(3)
    y = rng.standard_normal(n).astype(dtype) / dtype.type(7)
    return x, y


@pytest.mark.parametrize("element", list(ELEMENT_DTYPES))
@pytest.mark.parametrize("mode,values,n,p", CASES)
def test_members_match_the_library(tmp_path, element, mode, values, n, p):
    x, y = samples(element, n, seed=n + p)
    tag = mode.split()[0]
    arity = 3 if tag == "GX" else 4 if tag in ("FC", "FX", "FE", "FW") else 2
    expected = reference(tmp_path, element, x, y, p, mode,
                         list(values) + [0.0] * (arity - len(values)))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = vesk4.analyze(x, y, p, mode, *values)
    assert result.element == element
    for name in ("re", "im", "out_re", "out_im"):
        assert_same_bits(getattr(result, name), expected[name], name)
    assert result.nfft == expected["nfft"]
    assert result.raw == expected["raw"]
    assert numpy.float64(result.pad_factor).tobytes() == expected["pad_factor"].tobytes()
    assert numpy.float64(result.rms).tobytes() == expected["rms"].tobytes()


def test_one_real_array_is_the_pair_with_zero_imaginary_parts(tmp_path):
    x, _ = samples("double", 300, seed=1)
    expected = reference(tmp_path, "double", x, None, 9, "F0 raw", [1.0, 1.5])
    result = vesk4.analyze(x)
    for name in ("re", "im", "out_re", "out_im"):
        assert_same_bits(getattr(result, name), expected[name], name)


def test_one_complex_array_is_its_real_and_imaginary_parts(tmp_path):
    for element, part in (("double", numpy.float64), ("long-double", numpy.longdouble)):
        x, y = samples(element, 200, seed=2)
        z = numpy.empty(200, dtype=numpy.complex128 if part is numpy.float64 else numpy.clongdouble)
        z.real, z.imag = x, y
        expected = reference(tmp_path, element, x, y, 8, "F8 raw", [1.0, 1.5])
        result = vesk4.analyze(z, None, 8, "F8 raw")
        assert result.element == element
        for name in ("re", "im", "out_re", "out_im"):
            assert_same_bits(getattr(result, name), expected[name], name)
