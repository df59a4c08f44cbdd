"""Pickles of results: equal results give equal bytes and equal pickles (the
padding of long double parts is zero), and a pickle whose fields do not fit
together is refused with ValueError when it is loaded."""

import pickle

import numpy
import pytest

import vesk4
from vesk4 import pickling

SAMPLES = {
    "double": numpy.cos(0.3 * numpy.arange(300)),
    "long-double": numpy.cos(0.3 * numpy.arange(300, dtype=numpy.longdouble)),
    "complex": (numpy.exp(0.3j * numpy.arange(300)), numpy.exp(-0.2j * numpy.arange(300))),
    "complex-long-double": (numpy.exp(0.3j * numpy.arange(300)).astype(numpy.clongdouble),
                            numpy.ones(300, dtype=numpy.clongdouble)),
}


def analyze(element, mode="F0", *values):
    samples = SAMPLES[element]
    x, y = samples if isinstance(samples, tuple) else (samples, None)
    return vesk4.analyze(x, y, 9, mode, *(values or (1.0, 2.0)))


def scribble():
    """Fills freed heap memory with bytes that are not zero."""
    for size in (512, 1024, 4096):
        numpy.full(size * 4, 0xA5, dtype=numpy.uint8).copy()


@pytest.mark.parametrize("mode, values", [("F0", (1.0, 2.0)), ("F4 raw", ()),
                                          ("FX", (0.2, 20.0, 1.0, 2.0))])
@pytest.mark.parametrize("element", list(SAMPLES))
def test_equal_results_have_equal_bytes_and_pickles(element, mode, values):
    first = analyze(element, mode, *values)
    scribble()
    second = analyze(element, mode, *values)
    for name in ("re", "im", "out_re", "out_im"):
        a, b = getattr(first, name), getattr(second, name)
        assert a.tobytes() == b.tobytes(), name
        if a.dtype in (numpy.longdouble, numpy.clongdouble):
            padding = a.view(numpy.uint8).reshape(-1, 16)[:, 10:]
            assert not padding.any(), f"{name}: padding bytes are not zero"
    assert pickle.dumps(first) == pickle.dumps(second)
    if element in ("double", "long-double"):
        assert first.spectrum.tobytes() == second.spectrum.tobytes()
        if mode != "FX":
            assert first.transform.tobytes() == second.transform.tobytes()


class Tampered:
    """Pickles as the fields of a result, changed by `change`."""

    def __init__(self, result, change):
        self.fields = pickling.state(result)
        change(self.fields)

    def __reduce__(self):
        return (pickling.restore, (self.fields,))


def _set(**values):
    return lambda fields: fields.update(values)


def _drop(name):
    return lambda fields: fields.pop(name)


def _array(name, make):
    return lambda fields: fields.update({name: make(fields[name])})


TAMPERING = [
    ("nfft 2**40", _set(nfft=2**40), "nfft = 1099511627776 is not a power of two"),
    ("nfft unlike the arrays", _set(nfft=256), "out_re and out_im hold 512 and 512 entries"),
    ("nfft not a power of two", _set(nfft=500), "not a power of two"),
    ("nfft a float", _set(nfft=512.0), "not a power of two"),
    ("short out_im", _array("out_im", lambda a: a[:100]), "hold 512 and 100 entries"),
    ("short re", _array("re", lambda a: a[:100]), "re and im hold 100 and 512"),
    ("two-dimensional re", _array("re", lambda a: a.reshape(2, -1)), "do not hold the same slices"),
    ("a list for re", _array("re", list), "re is not an array of float128"),
    ("float64 arrays", lambda f: f.update({n: f[n].astype(numpy.float64)
                                           for n in ("re", "im", "out_re", "out_im")}),
     "array of float128"),
    ("unknown element", _set(element="quad"), "element 'quad' is none of"),
    ("another element", _set(element="double"), "array of float64"),
    ("bad mode", _set(mode="F0 F1"), "F0 F1"),
    ("raw unlike the mode", _set(raw=True), "raw = True does not match"),
    ("pad_factor text", _set(pad_factor="1"), "pad_factor = '1' is not a number"),
    ("pad_factor below 1", _set(pad_factor=0.5), "pad_factor = 0.5 is below 1"),
    ("negative rms", _set(rms=-1.0), "rms = -1.0"),
    ("format 2", _set(format=2), "pickle format 2, this version reads 1"),
    ("no format", _drop("format"), "pickle format None"),
    ("missing field", _drop("rms"), "fields rms missing"),
    ("extra field", _set(code="print()"), "unknown fields code"),
]


@pytest.mark.parametrize("what, change, message", TAMPERING, ids=[t[0] for t in TAMPERING])
def test_a_tampered_pickle_is_refused(what, change, message):
    data = pickle.dumps(Tampered(analyze("long-double"), change))
    with pytest.raises(ValueError, match="not a vesk4 result: .*" + message.replace("(", r"\(")
                       .replace("*", r"\*")):
        pickle.loads(data)


def test_results_of_slices_pickle_and_their_fields_are_checked():
    x = numpy.cos(0.3 * numpy.arange(600, dtype=numpy.longdouble)).reshape(2, 300)
    result = vesk4.analyze(x, None, 9, "F0", 1.0, 2.0)
    assert result.shape == (2,)
    restored = pickle.loads(pickle.dumps(result))
    for name in ("re", "im", "out_re", "out_im", "rms"):
        assert getattr(restored, name).tobytes() == getattr(result, name).tobytes(), name
    assert pickle.dumps(restored) == pickle.dumps(result)
    for change, message in [(_array("rms", lambda a: a[:1]), "rms is not an array of float64"),
                            (_set(rms=0.5), "rms is not an array of float64"),
                            (_array("out_im", lambda a: a[:1]), "do not hold the same slices")]:
        with pytest.raises(ValueError, match=message):
            pickle.loads(pickle.dumps(Tampered(result, change)))


def test_a_restored_result_holds_read_only_copies():
    result = analyze("complex-long-double", "FX raw", 0.2, 20.0)
    restored = pickle.loads(pickle.dumps(result))
    for name in ("re", "im", "out_re", "out_im"):
        array = getattr(restored, name)
        assert array.flags.owndata and not array.flags.writeable
        assert array.tobytes() == getattr(result, name).tobytes()


def test_results_made_from_fields_are_checked_too():
    r = analyze("double")
    with pytest.raises(ValueError, match="not a power of two"):
        vesk4.Result(r.re, r.im, r.out_re, r.out_im, 2**40, r.pad_factor, r.rms, r.raw, r.mode,
                     r.element)
    made = vesk4.Result(r.re, r.im, r.out_re, r.out_im, r.nfft, r.pad_factor, r.rms, r.raw,
                        r.mode, r.element)
    assert made.out_re.tobytes() == r.out_re.tobytes()
