"""The result object: zero-copy views that outlive it, pickling, and the
properties that exist only for some element types and modes."""

import gc
import pickle
import weakref

import numpy
import pytest

import vesk4
from support import assert_same_bits, assert_same_result

ELEMENT_SAMPLES = {
    "double": numpy.cos(0.3 * numpy.arange(300)),
    "long-double": numpy.cos(0.3 * numpy.arange(300, dtype=numpy.longdouble)),
    "complex": (numpy.exp(0.3j * numpy.arange(300)), numpy.exp(-0.2j * numpy.arange(300))),
    "complex-long-double": (numpy.exp(0.3j * numpy.arange(300)).astype(numpy.clongdouble),
                            numpy.ones(300, dtype=numpy.clongdouble)),
}


def analyze(element, mode="F4", *values):
    samples = ELEMENT_SAMPLES[element]
    x, y = samples if isinstance(samples, tuple) else (samples, None)
    return vesk4.analyze(x, y, 9, mode, *(values or (1.0, 2.0)))


@pytest.mark.parametrize("element", list(ELEMENT_SAMPLES))
def test_arrays_are_read_only_views_of_one_analyzer(element):
    result = analyze(element)
    owners = {id(getattr(result, name).base) for name in ("re", "im", "out_re", "out_im")}
    assert len(owners) == 1
    for name in ("re", "im", "out_re", "out_im"):
        array = getattr(result, name)
        assert not array.flags.owndata and not array.flags.writeable
        with pytest.raises(ValueError):
            array[0] = 0
    assert result.re.shape == result.out_re.shape == (512,)


@pytest.mark.parametrize("element", list(ELEMENT_SAMPLES))
def test_views_stay_valid_after_the_result_is_gone(element):
    result = analyze(element)
    copies = {name: getattr(result, name).copy() for name in ("re", "out_im")}
    views = {name: getattr(result, name) for name in ("re", "out_im")}
    analyzer = weakref.ref(views["re"].base)
    del result
    gc.collect()
    # Fresh analyses reuse freed memory, which a dangling view would show.
    for _ in range(3):
        analyze(element, "F0 raw")
    assert analyzer() is not None
    for name, view in views.items():
        assert_same_bits(view, copies[name], name)
    del views, view
    gc.collect()
    assert analyzer() is None


@pytest.mark.parametrize("element", list(ELEMENT_SAMPLES))
@pytest.mark.parametrize("protocol", [2, pickle.HIGHEST_PROTOCOL])
def test_a_pickled_result_restores_equal(element, protocol):
    result = analyze(element)
    restored = pickle.loads(pickle.dumps(result, protocol=protocol))
    assert type(restored) is vesk4.Result
    assert_same_result(restored, result)
    assert restored.re.flags.owndata or restored.re.base is not result.re.base
    assert_same_bits(restored.freqs(), result.freqs())
    assert repr(restored) == repr(result)


def test_segmented_results_keep_the_samples_and_have_no_transform():
    x = numpy.cos(0.5 * numpy.arange(300))
    result = vesk4.analyze(x, None, 3, "FX raw", 0.25, 10.0)
    assert result.re.shape == (300,)
    assert result.out_re.shape == (result.nfft,)
    assert result.pad_factor == 1.0
    with pytest.raises(ValueError, match="keeps the samples"):
        result.transform
    assert result.spectrum.shape == (result.nfft,)


def test_complex_elements_have_no_transform_or_spectrum_but_a_magnitude():
    result = analyze("complex")
    for name in ("transform", "spectrum"):
        with pytest.raises(TypeError, match="real elements"):
            getattr(result, name)
    m = result.magnitude()
    bin_ = int(numpy.argmax(m))
    expected = numpy.hypot(numpy.abs(result.out_re[bin_]), numpy.abs(result.out_im[bin_]))
    assert m[bin_] == pytest.approx(expected, rel=1e-15)


def test_members_of_a_padded_block():
    result = vesk4.analyze(numpy.ones(2500), None, 12, "F0 raw")
    assert (result.nfft, result.pad_factor, result.raw) == (4096, 4096 / 2500, True)
    assert result.rms == 1.0
    assert result.mode == "F0 raw"
