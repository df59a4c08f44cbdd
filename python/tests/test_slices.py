"""N-D input: every slice along the axis analysed in one call, on the
library's threads, with the bits of a single call in result arrays that keep
the analysed axis in place (as numpy.fft.fft does)."""

import re
import warnings

import numpy
import pytest

import vesk4
from support import assert_same_bits

RNG = numpy.random.default_rng(7)

# dtype of the samples: each element type (a complex array alone gives a real
# element type; with y it gives the complex one).
DTYPES = [numpy.float64, numpy.longdouble, numpy.complex128, numpy.clongdouble]


def samples(shape, dtype):
    x = RNG.standard_normal(shape)
    if numpy.dtype(dtype).kind == "c":
        x = x + 1j * RNG.standard_normal(shape)
    return x.astype(dtype)


def assert_slice_is_single_call(whole, at, index, single):
    """Slice `at` of the arrays (the entries along the axis), `index` of rms."""
    for name in ("re", "im", "out_re", "out_im"):
        assert_same_bits(getattr(whole, name)[at], getattr(single, name), f"{name}{index}")
    assert numpy.float64(whole.rms[index]).tobytes() == numpy.float64(single.rms).tobytes()
    assert (whole.nfft, whole.pad_factor, whole.raw, whole.mode, whole.element) == \
        (single.nfft, single.pad_factor, single.raw, single.mode, single.element)


# (shape, axis, p, mode, values): the axis anywhere, padded and folded
# blocks, every mode family.
CASES = [
    ((6, 100), -1, None, "F0 raw", ()),
    ((100, 5), 0, 8, "F16", (1.0, 2.0)),
    ((3, 40, 4), 1, 5, "F2", (1.0, 2.0)),
    ((2, 3, 50), -1, 7, "GX", (20.0, 1.0, 2.0)),
    ((4, 300), 1, 6, "FX raw", (0.1, 20.0)),
    ((5, 64), 1, 4, "F8 raw", ()),
]


@pytest.mark.parametrize("dtype", DTYPES, ids=lambda d: numpy.dtype(d).name)
@pytest.mark.parametrize("shape,axis,p,mode,values", CASES, ids=[c[3] for c in CASES])
def test_every_slice_has_the_bits_of_a_single_call(shape, axis, p, mode, values, dtype):
    x = samples(shape, dtype)
    y = samples(shape, dtype) if numpy.dtype(dtype).kind == "c" and mode != "F0 raw" else None
    whole = vesk4.analyze(x, y, p, mode, *values, axis=axis)
    where = axis % len(shape)
    others = tuple(numpy.delete(numpy.array(shape), where))
    assert whole.shape == others and whole.axis == where
    # The analysed axis stays in place, as numpy.fft.fft(x, axis=axis) keeps it.
    placed = list(shape)
    placed[where] = whole.nfft
    assert whole.out_re.shape == tuple(placed)
    assert whole.magnitude().shape == tuple(placed)
    assert whole.rms.shape == others
    for index in numpy.ndindex(*others):
        at = list(index)
        at.insert(where, slice(None))
        at = tuple(at)
        single = vesk4.analyze(x[at], None if y is None else y[at], p, mode, *values)
        assert_slice_is_single_call(whole, at, index, single)


def test_the_bits_do_not_depend_on_the_thread_count_or_the_layout():
    x = samples((40, 256), numpy.float64)
    try:
        vesk4.set_threads(1)
        one = vesk4.analyze(x, mode="F0", inner=1.0, outer=2.0)
        vesk4.set_threads(4)
        four = vesk4.analyze(x, mode="F0", inner=1.0, outer=2.0)
    finally:
        vesk4.set_threads(None)
    # The same samples transposed (a strided axis) and as a Fortran-ordered copy.
    strided = vesk4.analyze(numpy.ascontiguousarray(x.T), mode="F0", inner=1.0, outer=2.0, axis=0)
    assert strided.out_re.shape == (256, 40)
    strided = vesk4.Result(*(getattr(strided, name).T for name in ("re", "im", "out_re", "out_im")),
                           strided.nfft, strided.pad_factor, strided.rms, strided.raw, strided.mode,
                           strided.element, strided.real_input)
    fortran = vesk4.analyze(numpy.asfortranarray(x), mode="F0", inner=1.0, outer=2.0)
    for other in (four, strided, fortran):
        for name in ("re", "im", "out_re", "out_im", "rms"):
            assert_same_bits(getattr(other, name), getattr(one, name), name)


def test_results_are_read_only_arrays_that_own_their_slices():
    whole = vesk4.analyze(samples((3, 4, 32), numpy.float64))
    for name in ("re", "im", "out_re", "out_im", "rms"):
        array = getattr(whole, name)
        assert not array.flags.writeable
        with pytest.raises(ValueError):
            array.flat[0] = 0
    assert whole.spectrum.shape == whole.transform.shape == (3, 4, 32)
    assert whole.magnitude().shape == (3, 4, 32)


def test_no_slices_and_empty_slices():
    none = vesk4.analyze(numpy.zeros((0, 16)), mode="F0 raw")
    assert none.out_re.shape == (0, 16) and none.rms.shape == (0,) and none.nfft == 16
    empty = vesk4.analyze(numpy.zeros((3, 0)), None, 4, "F0 raw")
    assert empty.out_re.shape == (3, 16)
    assert numpy.isnan(empty.rms).all()


def test_a_bad_axis_and_bad_shapes_are_refused():
    x = numpy.zeros((3, 8))
    with pytest.raises(numpy.AxisError):
        vesk4.analyze(x, axis=2)
    with pytest.raises(numpy.AxisError):
        vesk4.analyze(x[0], axis=1)
    with pytest.raises(TypeError):
        vesk4.analyze(x, axis=1.0)
    with pytest.raises(ValueError, match="same shape"):
        vesk4.analyze(x, numpy.zeros((8, 3)))


def test_a_refusal_of_the_library_is_raised_once_for_all_slices(capfd):
    x = samples((4, 100), numpy.float64)
    with pytest.raises(RuntimeError, match="fx: hop h = sigma \\* 0.45 = 0.9 must be at least 1 sample"):
        vesk4.analyze(x, None, 6, "FX raw", freq=0.1, sigma=2.0)
    with pytest.raises(ValueError, match=re.escape('f1 (mode "F1") needs nfft of at least 9, got 8')):
        vesk4.analyze(x, None, 3, "F1 raw")


def test_one_warning_per_call_for_all_slices():
    x = samples((50, 64), numpy.float64)
    with pytest.warns(UserWarning, match="ratio outer / inner") as record:
        vesk4.analyze(x, mode="F0", inner=1.0, outer=10.0)
    assert len(record) == 1 and record[0].filename == __file__
    x[3, 5] = numpy.nan
    x[40, :3] = numpy.inf
    with pytest.warns(RuntimeWarning) as record:
        result = vesk4.analyze(x)
    assert [str(w.message) for w in record] == [
        "4 of 3200 samples are not finite (NaN or infinite); the results may be NaN or infinite"]
    assert record[0].filename == __file__
    assert numpy.isfinite(result.out_re[0]).all() and numpy.isnan(result.out_re[3]).all()


def test_an_n_d_result_pickles_with_its_slices():
    import pickle

    whole = vesk4.analyze(samples((3, 2, 40), numpy.longdouble), mode="F0", inner=1.0, outer=2.0)
    restored = pickle.loads(pickle.dumps(whole))
    assert restored.shape == whole.shape == (3, 2)
    for name in ("re", "im", "out_re", "out_im", "rms"):
        assert_same_bits(getattr(restored, name), getattr(whole, name), name)
    assert repr(restored) == repr(whole)
    # The padding bytes of the long double entries are zero: equal slices, equal bytes.
    again = vesk4.analyze(numpy.array(whole.re), mode="F0 raw")
    twice = vesk4.analyze(numpy.array(whole.re), mode="F0 raw")
    for name in ("re", "im", "out_re", "out_im"):
        assert getattr(again, name).tobytes() == getattr(twice, name).tobytes(), name


def test_slices_whose_results_cannot_fit_are_refused_before_they_start():
    # 2^20 slices of 2^20 entries: the result arrays alone would take 32 TiB.
    x = numpy.broadcast_to(numpy.zeros(2), (2**20, 2))
    with pytest.raises(MemoryError, match=r"needs about .* TiB of memory, but only .* are available"):
        vesk4.analyze(x, None, 20, "F0 raw")


def test_the_checks_of_the_values_hold_for_slices_too():
    x = samples((5, 64), numpy.float64)
    with pytest.raises(ValueError, match="must be a positive, finite number of samples"):
        vesk4.analyze(x, mode="GX", gauss=-1.0, inner=1.0, outer=2.0)
    with pytest.warns(UserWarning, match="every bin is blanked and the output is zero") as record:
        blanked = vesk4.analyze(x, mode="F0", inner=100.0, outer=200.0)
    assert len(record) == 1
    assert not blanked.out_re.any()


def test_a_sigma_too_large_fails_as_a_single_call_does(capfd):
    with pytest.raises(RuntimeError, match="VESK4: sigma too large"):
        vesk4.analyze(numpy.ones(100), None, 8, "FX raw", 0.25, 300.5)
    single = capfd.readouterr().out
    with pytest.raises(RuntimeError, match="VESK4: sigma too large"):
        vesk4.analyze(numpy.ones((6, 100)), None, 8, "FX raw", 0.25, 300.5)
    assert capfd.readouterr().out == single


def test_the_analysed_axis_stays_where_numpy_keeps_it():
    import pickle

    x = samples((64, 5), numpy.float64)
    whole = vesk4.analyze(x, axis=0)
    reference = numpy.fft.fft(x, axis=0)
    assert whole.transform.shape == reference.shape == (64, 5)
    numpy.testing.assert_allclose(whole.transform, reference, rtol=1e-12, atol=1e-12)
    assert whole.onesided_spectrum.shape == (33, 5)
    assert whole.rfreqs().shape == (33,)
    for j in range(5):
        single = vesk4.analyze(x[:, j])
        assert_same_bits(whole.onesided_spectrum[:, j], single.onesided_spectrum, f"column {j}")
    restored = pickle.loads(pickle.dumps(whole))
    assert restored.axis == 0 and restored.out_re.shape == (64, 5)
    assert_same_bits(restored.out_re, whole.out_re, "restored")
