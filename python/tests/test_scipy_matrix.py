"""vesk4's spectral family against scipy.signal 1.10 on the same data: a
generated matrix of calls (scipy_calls.py) run by both, each result equal in
shape, dtype, frequencies and times and within 1e-10 of the largest value
(float32 results, which scipy computes in single precision and vesk4 in
double, within 2e-5), each refusal of the same exception type; and the same
bits at 1, 3 and 4 threads."""

import inspect
import warnings

import numpy
import pytest
import scipy.signal

import vesk4
from scipy_calls import OWN_WINDOWS, all_cases, arguments
from support import significant_bytes

CASES = all_cases()
# Positions of exact axes (frequencies, times) in each function's result.
EXACT = {"welch": (0,), "csd": (0,), "coherence": (0,), "periodogram": (0,),
         "spectrogram": (0, 1), "stft": (0, 1), "istft": (0,)}


def run(module, case):
    args, kwargs = arguments(case, module)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            out = getattr(module, case.name)(*args, **kwargs)
        except Exception as e:  # noqa: BLE001 - the exception is the result
            return e, caught
    return out, caught


SINGLE = (numpy.float32, numpy.complex64)


def single(case):
    """Whether scipy works on a signal of the case in single precision."""
    return any(isinstance(v, tuple) and v and v[0] == "signal" and numpy.dtype(v[3]) in SINGLE
               for v in list(case.args) + list(case.kwargs.values()))


def _wrapped(d):
    return numpy.abs((d + numpy.pi) % (2 * numpy.pi) - numpy.pi)


def compare_values(case, k, ours, theirs):
    ours, theirs = numpy.asarray(ours), numpy.asarray(theirs)
    assert ours.shape == theirs.shape, f"{case}: output {k} shape {ours.shape} != {theirs.shape}"
    assert ours.dtype == theirs.dtype, f"{case}: output {k} dtype {ours.dtype} != {theirs.dtype}"
    if theirs.size == 0:
        return
    if k in EXACT.get(case.name, ()):
        assert numpy.array_equal(ours, theirs), f"{case}: axis {k} differs"
        return
    scale = numpy.max(numpy.abs(theirs))
    diff = numpy.abs(ours.astype(numpy.clongdouble) - theirs)
    mode = bound(case).get("mode", "psd")
    if case.name == "spectrogram" and mode in ("angle", "phase"):
        # An angle is defined where its bin holds power: compared there, modulo 2 pi.
        z = reference_complex(case)
        keep = numpy.abs(z) > (1e-2 if single(case) else 1e-4) * numpy.max(numpy.abs(z))
        diff, scale = numpy.where(keep, _wrapped(ours - theirs), 0), numpy.pi
    if case.name == "coherence":
        # Where both signals' bins are empty (emptied by detrending) the ratio is rounding noise.
        keep = reference_csd(case) > (1e-2 if single(case) else 1e-9)
        diff, scale = numpy.where(keep, diff, 0), 1.0
    assert numpy.max(diff) <= (2e-5 if single(case) else 1e-10) * scale, \
        f"{case}: output {k} off by {numpy.max(diff) / scale:.3g} of the largest value"


def bound(case):
    sig = inspect.signature(getattr(scipy.signal, case.name))
    try:
        return dict(sig.bind(*case.args, **case.kwargs).arguments)
    except TypeError:
        return {}


def _keywords(case, name, drop=()):
    args, kwargs = arguments(case, scipy.signal)
    b = inspect.signature(getattr(scipy.signal, case.name)).bind(*args, **kwargs).arguments
    return {k: v for k, v in b.items() if k not in drop}


def reference_complex(case):
    warnings.simplefilter("ignore")
    kw = _keywords(case, "spectrogram")
    kw["mode"] = "complex"
    return scipy.signal.spectrogram(**kw)[2]


def reference_csd(case):
    warnings.simplefilter("ignore")
    kw = _keywords(case, "coherence")
    _, pxy = scipy.signal.csd(**kw)
    _, pxx = scipy.signal.welch(kw.pop("x"), **{k: v for k, v in kw.items() if k != "y"})
    _, pyy = scipy.signal.welch(kw.pop("y"), **kw)
    return numpy.minimum(pxx / numpy.max(pxx), pyy / numpy.max(pyy))


def own_window(case):
    w = bound(case).get("window")
    return any(w == o for o in OWN_WINDOWS if type(w) is type(o))


def user_warnings(caught):
    return sorted({type(w.message).__name__ for w in caught
                   if issubclass(w.category, UserWarning)})


@pytest.mark.filterwarnings("ignore")
@pytest.mark.parametrize("case", CASES, ids=repr)
def test_the_call_gives_scipys_result(case):
    theirs, their_warnings = run(scipy.signal, case)
    ours, our_warnings = run(vesk4, case)
    if isinstance(theirs, Exception):
        assert isinstance(ours, type(theirs)), \
            f"{case}: scipy raised {type(theirs).__name__}({theirs}), vesk4 gave {ours!r:.200}"
        return
    if isinstance(ours, Exception):
        raise AssertionError(f"{case}: vesk4 raised {type(ours).__name__}: {ours}") from ours
    if not own_window(case):  # scipy, given weights, has no nperseg to cut
        assert user_warnings(our_warnings) == user_warnings(their_warnings), case
    if isinstance(theirs, (bool, numpy.bool_)):
        assert ours == theirs and type(ours) is bool, case
        return
    if not isinstance(theirs, tuple):
        ours, theirs = (ours,), (theirs,)
    assert isinstance(ours, tuple) and len(ours) == len(theirs), case
    for k, (a, b) in enumerate(zip(ours, theirs)):
        compare_values(case, k, a, b)


def test_the_matrix_is_at_least_two_thousand_calls():
    assert len(CASES) >= 2000


@pytest.mark.parametrize("threads", [3, 4])
def test_the_same_bits_on_any_thread_count(threads):
    chosen = CASES[::9]
    before = vesk4.get_threads()
    try:
        vesk4.set_threads(1)
        one = [run(vesk4, case)[0] for case in chosen]
        vesk4.set_threads(threads)
        many = [run(vesk4, case)[0] for case in chosen]
    finally:
        vesk4.set_threads(before)
    for case, a, b in zip(chosen, one, many):
        if isinstance(a, Exception):
            assert type(a) is type(b), case
            continue
        for x, y in zip(a if isinstance(a, tuple) else (a,), b if isinstance(b, tuple) else (b,)):
            x, y = numpy.asarray(x), numpy.asarray(y)
            assert x.dtype == y.dtype and significant_bytes(x) == significant_bytes(y), case
