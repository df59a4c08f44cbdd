"""How a ``Result`` is pickled and checked when it is restored.

A result pickles as a dictionary of its fields with a format version.  On
loading, and whenever a ``Result`` is made from fields, every field is checked
against the others (element type and dtypes, array lengths and nfft, mode
text and raw) and what does not fit is refused with ValueError, so a damaged
or altered pickle cannot make a result whose arrays disagree with its
members.  The checks do not make pickles safe: like every pickle, a pickled
result must come from a trusted source, since loading an untrusted pickle can
run any code.
"""

import math
import numbers

import numpy

from . import _elements, _vesk4

#: The version of the pickled form; a pickle of another version is refused.
FORMAT = 1

#: The dtype of every array of a result, by element type.
DTYPES = _elements.DTYPE_OF_NAME

FIELDS = ("re", "im", "out_re", "out_im", "nfft", "pad_factor", "rms", "raw", "mode", "element",
          "real_input")
_ARRAYS = ("re", "im", "out_re", "out_im")
_LARGEST_NFFT = 2**_vesk4.max_exponent
_LARGEST_N = 2**31 - 1


def _refuse(what):
    raise ValueError(f"not a vesk4 result: {what}")


def checked_axis(axis, ndim):
    """The axis of a result's arrays that holds each slice's entries, made
    non-negative; ValueError when it is not an axis of ndim dimensions."""
    if isinstance(axis, (bool, numpy.bool_)) or not isinstance(axis, numbers.Integral) or \
            not -max(ndim, 1) <= axis < max(ndim, 1):
        _refuse(f"axis = {axis!r} is not an axis of arrays of {ndim} dimensions")
    return int(axis) % max(ndim, 1)


def checked_fields(re, im, out_re, out_im, nfft, pad_factor, rms, raw, mode, element,
                   real_input=False):
    """The fields of a result, checked against each other; the arrays as
    read-only copies.  Raises ValueError for any that does not fit.  The four
    arrays have the slices' shape in front of their own length (none for one
    block), and rms that shape (a number for one block)."""
    if not isinstance(element, str) or element not in DTYPES:
        _refuse(f"element {element!r} is none of {', '.join(DTYPES)}")
    if not isinstance(mode, str):
        _refuse(f"mode {mode!r} is not a str")
    try:
        tag, mode_raw = _vesk4.check_mode(mode)
    except ValueError as e:
        _refuse(str(e))
    if type(raw) not in (bool, numpy.bool_) or bool(raw) != mode_raw:
        _refuse(f"raw = {raw!r} does not match mode {mode!r}")
    if type(real_input) not in (bool, numpy.bool_) or \
            (real_input and element not in ("double", "long-double")):
        _refuse(f"real_input = {real_input!r} does not fit element {element!r}")
    if isinstance(nfft, (bool, numpy.bool_)) or not isinstance(nfft, numbers.Integral) or \
            not 1 <= nfft <= _LARGEST_NFFT or nfft & (nfft - 1):
        _refuse(f"nfft = {nfft!r} is not a power of two from 1 to 2**30")
    nfft = int(nfft)
    if isinstance(pad_factor, (bool, numpy.bool_)) or not isinstance(pad_factor, numbers.Real):
        _refuse(f"pad_factor = {pad_factor!r} is not a number")
    pad_factor = float(pad_factor)
    if not pad_factor >= 1.0:
        _refuse(f"pad_factor = {pad_factor!r} is below 1")
    arrays = {"re": re, "im": im, "out_re": out_re, "out_im": out_im}
    dtype = DTYPES[element]
    for name, a in arrays.items():
        if type(a) is not numpy.ndarray or a.ndim < 1 or a.dtype != dtype:
            _refuse(f"{name} is not an array of {dtype}")
    shape = out_re.shape[:-1]
    if any(a.shape[:-1] != shape for a in arrays.values()):
        _refuse("re, im, out_re and out_im do not hold the same slices: shapes " +
                ", ".join(str(a.shape) for a in arrays.values()))
    if out_re.shape[-1] != nfft or out_im.shape[-1] != nfft:
        _refuse(f"out_re and out_im hold {out_re.shape[-1]} and {out_im.shape[-1]} entries, "
                f"not nfft = {nfft}")
    segmented = tag in ("FC", "FX", "FE", "FW")
    length = re.shape[-1]
    if im.shape[-1] != length or (not segmented and length != nfft) or length > _LARGEST_N:
        _refuse(f"re and im hold {length} and {im.shape[-1]} entries, "
                + ("not the same count of samples" if segmented else f"not nfft = {nfft}"))
    if shape == ():
        if isinstance(rms, (bool, numpy.bool_)) or not isinstance(rms, numbers.Real):
            _refuse(f"rms = {rms!r} is not a number")
        rms = float(rms)
        values = numpy.array([rms])
    else:
        if type(rms) is not numpy.ndarray or rms.dtype != numpy.float64 or rms.shape != shape:
            _refuse(f"rms is not an array of float64 of the slices' shape {shape}")
        values = rms
    if numpy.any(values < 0.0) or numpy.any(numpy.isinf(values)):
        _refuse("rms is not finite and non-negative" if shape else
                f"rms = {rms!r} is not a finite non-negative number")
    copies = []
    for name in _ARRAYS:
        a = numpy.array(arrays[name], dtype=dtype, copy=True)
        a.setflags(write=False)
        copies.append(a)
    if shape != ():
        rms = numpy.array(rms, copy=True)
        rms.setflags(write=False)
    return (*copies, nfft, pad_factor, rms, bool(raw), mode, element, bool(real_input))


def state(result):
    """The pickled form of a result: its fields and the format version."""
    fields = {name: getattr(result, name) for name in FIELDS}
    for name in (_ARRAYS + ("rms",)) if result.shape else _ARRAYS:
        fields[name] = numpy.asarray(fields[name])
    fields["axis"] = result.axis
    fields["format"] = FORMAT
    return fields


def restore(fields):
    """The result of a pickled form, checked (ValueError when it does not fit)."""
    from .result import Result

    if not isinstance(fields, dict):
        _refuse("the pickled form is not a dict")
    if fields.get("format") != FORMAT:
        _refuse(f"pickle format {fields.get('format')!r}, this version reads {FORMAT}")
    names = set(fields) - {"format", "axis"}  # pickles without an axis hold it last
    if names != set(FIELDS):
        missing, extra = set(FIELDS) - names, names - set(FIELDS)
        _refuse("fields " + ", ".join(sorted(missing)) + " missing" if missing
                else "unknown fields " + ", ".join(sorted(extra)))
    return Result(*(fields[name] for name in FIELDS), axis=fields.get("axis", -1))
