"""Helpers of the module's tests: bit comparison, and the C++ reference."""

import os
import pathlib
import subprocess

import numpy

# Bytes that carry an x87 80-bit value inside numpy's 16-byte longdouble.
_EXTENDED_BYTES = 10


def significant_bytes(a):
    """The bytes that define the values of array a: all of them, but only the
    first 10 of every 16-byte long double part (the rest is padding)."""
    a = numpy.ascontiguousarray(a)
    raw = a.view(numpy.uint8)
    if a.dtype in (numpy.longdouble, numpy.clongdouble):
        return raw.reshape(-1, 16)[:, :_EXTENDED_BYTES].tobytes()
    return raw.tobytes()


def assert_same_bits(a, b, what=""):
    assert a.dtype == b.dtype, f"{what}: dtype {a.dtype} != {b.dtype}"
    assert a.shape == b.shape, f"{what}: shape {a.shape} != {b.shape}"
    assert significant_bytes(a) == significant_bytes(b), f"{what}: values differ"


def assert_same_result(r, s):
    """Every member of two results, to the bit."""
    for name in ("re", "im", "out_re", "out_im"):
        assert_same_bits(getattr(r, name), getattr(s, name), name)
    for name in ("nfft", "raw", "mode", "element"):
        assert getattr(r, name) == getattr(s, name), name
    for name in ("pad_factor", "rms"):
        assert numpy.float64(getattr(r, name)).tobytes() == \
            numpy.float64(getattr(s, name)).tobytes(), name


def reference_program():
    path = os.environ.get("VESK4_REFERENCE_DUMP")
    if path:
        return path
    root = pathlib.Path(__file__).resolve().parents[2]
    return str(root / "build" / "release" / "python" / "reference_dump")


# numpy dtype of the element type named as the library's front ends name it.
ELEMENT_DTYPES = {
    "double": numpy.float64,
    "long-double": numpy.longdouble,
    "complex": numpy.complex128,
    "complex-long-double": numpy.clongdouble,
}


def reference(tmp_path, element, x, y, p, mode, values):
    """The members of the C++ library's construction on the same samples, as
    written by reference_dump: a dict of numpy arrays and scalars."""
    dtype = numpy.dtype(ELEMENT_DTYPES[element])
    x = numpy.ascontiguousarray(x, dtype=dtype)
    y = numpy.zeros_like(x) if y is None else numpy.ascontiguousarray(y, dtype=dtype)
    samples, output = tmp_path / "samples.bin", tmp_path / "members.bin"
    samples.write_bytes(x.tobytes() + y.tobytes())
    subprocess.run([reference_program(), element, str(len(x)), str(p), mode, str(samples),
                    str(output)] + [repr(float(v)) for v in values], check=True)
    data = output.read_bytes()
    nfft, work, length = numpy.frombuffer(data, numpy.int64, 3)
    pad_factor, rms = numpy.frombuffer(data, numpy.float64, 2, offset=24)
    raw = numpy.frombuffer(data, numpy.int64, 1, offset=40)[0]
    offset, arrays = 48, []
    for count in (work, work, length, length):
        arrays.append(numpy.frombuffer(data, dtype, int(count), offset=offset))
        offset += int(count) * dtype.itemsize
    assert offset == len(data)
    re, im, out_re, out_im = arrays
    return dict(nfft=int(nfft), pad_factor=pad_factor, rms=rms, raw=bool(raw), re=re, im=im,
                out_re=out_re, out_im=out_im)
