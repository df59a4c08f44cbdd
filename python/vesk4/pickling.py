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

from . import _vesk4

#: The version of the pickled form; a pickle of another version is refused.
FORMAT = 1

#: The dtype of every array of a result, by element type.
DTYPES = {
    "double": numpy.dtype(numpy.float64),
    "long-double": numpy.dtype(numpy.longdouble),
    "complex": numpy.dtype(numpy.complex128),
    "complex-long-double": numpy.dtype(numpy.clongdouble),
}

FIELDS = ("re", "im", "out_re", "out_im", "nfft", "pad_factor", "rms", "raw", "mode", "element")
_ARRAYS = ("re", "im", "out_re", "out_im")
_LARGEST_NFFT = 2**30
_LARGEST_N = 2**31 - 1


def _refuse(what):
    raise ValueError(f"not a vesk4 result: {what}")


def checked_fields(re, im, out_re, out_im, nfft, pad_factor, rms, raw, mode, element):
    """The fields of a result, checked against each other; the arrays as
    read-only copies.  Raises ValueError for any that does not fit."""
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
    if isinstance(nfft, (bool, numpy.bool_)) or not isinstance(nfft, numbers.Integral) or \
            not 1 <= nfft <= _LARGEST_NFFT or nfft & (nfft - 1):
        _refuse(f"nfft = {nfft!r} is not a power of two from 1 to 2**30")
    nfft = int(nfft)
    for name, value in (("pad_factor", pad_factor), ("rms", rms)):
        if isinstance(value, (bool, numpy.bool_)) or not isinstance(value, numbers.Real):
            _refuse(f"{name} = {value!r} is not a number")
    pad_factor, rms = float(pad_factor), float(rms)
    if not pad_factor >= 1.0:
        _refuse(f"pad_factor = {pad_factor!r} is below 1")
    if rms < 0.0 or math.isinf(rms):
        _refuse(f"rms = {rms!r} is not a finite non-negative number")
    arrays = {"re": re, "im": im, "out_re": out_re, "out_im": out_im}
    dtype = DTYPES[element]
    for name, a in arrays.items():
        if type(a) is not numpy.ndarray or a.ndim != 1 or a.dtype != dtype:
            _refuse(f"{name} is not a one-dimensional array of {dtype}")
    if len(out_re) != nfft or len(out_im) != nfft:
        _refuse(f"out_re and out_im hold {len(out_re)} and {len(out_im)} entries, "
                f"not nfft = {nfft}")
    segmented = tag in ("FC", "FX", "FE", "FW")
    if len(re) != len(im) or (not segmented and len(re) != nfft) or len(re) > _LARGEST_N:
        _refuse(f"re and im hold {len(re)} and {len(im)} entries, "
                + ("not the same count of samples" if segmented else f"not nfft = {nfft}"))
    copies = []
    for name in _ARRAYS:
        a = numpy.array(arrays[name], dtype=dtype, copy=True)
        a.setflags(write=False)
        copies.append(a)
    return (*copies, nfft, pad_factor, rms, bool(raw), mode, element)


def state(result):
    """The pickled form of a result: its fields and the format version."""
    fields = {name: getattr(result, name) for name in FIELDS}
    for name in _ARRAYS:
        fields[name] = numpy.asarray(fields[name])
    fields["real_input"] = bool(result.real_input)
    fields["format"] = FORMAT
    return fields


def restore(fields):
    """The result of a pickled form, checked (ValueError when it does not fit)."""
    from .result import Result

    if not isinstance(fields, dict):
        _refuse("the pickled form is not a dict")
    if fields.get("format") != FORMAT:
        _refuse(f"pickle format {fields.get('format')!r}, this version reads {FORMAT}")
    names = set(fields) - {"format", "real_input"}
    if names != set(FIELDS):
        missing, extra = set(FIELDS) - names, names - set(FIELDS)
        _refuse("fields " + ", ".join(sorted(missing)) + " missing" if missing
                else "unknown fields " + ", ".join(sorted(extra)))
    real_input = fields.get("real_input", False)
    if type(real_input) not in (bool, numpy.bool_):
        _refuse(f"real_input = {real_input!r} is not a bool")
    return Result(*(fields[name] for name in FIELDS), real_input=bool(real_input))
