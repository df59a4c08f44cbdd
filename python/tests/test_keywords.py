"""Mode values by keyword: the same bits as by position for every mode family,
and a TypeError for a keyword the mode does not take or a value given twice."""

import re
import warnings

import numpy
import pytest

import vesk4
from support import assert_same_result

X = numpy.cos(0.3 * numpy.arange(600)) + 0.01 * numpy.random.default_rng(3).standard_normal(600)

# (p, mode, positional values, the same values by keyword)
SAME = [
    (None, "F0", (1.0, 2.0), dict(inner=1.0, outer=2.0)),
    (11, "F16 raw", (1.0, 3.0), dict(outer=3.0, inner=1.0)),
    (None, "F2", (0.5, 1.5), dict(inner=0.5, outer=1.5)),
    (None, "GX", (150.0, 1.0, 2.0), dict(gauss=150.0, inner=1.0, outer=2.0)),
    (None, "GX raw", (150.0,), dict(gauss=150.0)),
    (9, "FX", (0.1, 40.0, 1.0, 2.0), dict(freq=0.1, sigma=40.0, inner=1.0, outer=2.0)),
    (9, "FC raw", (0.1, 40.0), dict(sigma=40.0, freq=0.1)),
    (9, "FE raw", (0.1, 40.0), dict(freq=0.1, sigma=40.0)),
]


@pytest.mark.parametrize("p,mode,values,keywords", SAME, ids=[row[1] for row in SAME])
def test_keywords_give_the_bits_of_positional_values(p, mode, values, keywords):
    assert_same_result(vesk4.analyze(X, None, p, mode, **keywords),
                       vesk4.analyze(X, None, p, mode, *values))


def test_positional_and_keyword_values_mix_and_missing_ones_are_zero():
    by_both = vesk4.analyze(X, None, None, "GX", 150.0, outer=2.0, inner=1.0)
    assert_same_result(by_both, vesk4.analyze(X, None, None, "GX", 150.0, 1.0, 2.0))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        only_outer = vesk4.analyze(X, mode="F0", outer=2.0)
        assert_same_result(only_outer, vesk4.analyze(X, None, None, "F0", 0.0, 2.0))
    # Every argument by keyword, as dask's map passes them.
    assert_same_result(vesk4.analyze(x=X, p=10, mode="F8", inner=1.0, outer=2.0),
                       vesk4.analyze(X, None, 10, "F8", 1.0, 2.0))


# (mode, positional values, keywords, text of the TypeError)
MISTAKES = [
    ("F0", (), dict(gauss=3.0), "mode \"F0\" takes the keywords inner, outer; gauss= is not one of them"),
    ("F4 raw", (), dict(sigma=3.0), "takes the keywords inner, outer; sigma="),
    ("GX", (), dict(freq=0.1), "mode \"GX\" takes the keywords gauss, inner, outer; freq="),
    ("FX", (), dict(gauss=1.0), "takes the keywords freq, sigma, inner, outer; gauss="),
    ("F0", (1.0,), dict(inner=1.0), "inner given both by position (value 1 of mode \"F0\") and by keyword"),
    ("GX", (100.0,), dict(gauss=100.0), "gauss given both by position"),
    ("FX", (0.1, 40.0, 1.0), dict(inner=1.0), "inner given both by position (value 3"),
    ("F0", (), dict(inner="1"), "inner must be a real number, got str"),
]


@pytest.mark.parametrize("mode,values,keywords,text", MISTAKES)
def test_keyword_mistakes_are_type_errors(mode, values, keywords, text):
    with pytest.raises(TypeError, match=re.escape(text)):
        vesk4.analyze(X, None, 9, mode, *values, **keywords)


def test_an_unknown_keyword_is_pythons_own_type_error():
    with pytest.raises(TypeError, match="width"):
        vesk4.analyze(X, mode="F0", width=1.0)


def test_a_scalar_y_is_refused_and_p_by_keyword_works():
    with pytest.raises(TypeError, match=r"write p=12"):
        vesk4.analyze(X, 12)
    assert vesk4.analyze(X, p=12).nfft == 4096


def test_analyze_many_takes_the_keywords_too():
    batch = [X, 2 * X]
    results = vesk4.analyze_many(batch, None, "GX", gauss=150.0, inner=1.0, outer=2.0, workers=2)
    for result, x in zip(results, batch):
        assert_same_result(result, vesk4.analyze(x, None, None, "GX", 150.0, 1.0, 2.0))
    with pytest.raises(TypeError, match="takes the keywords inner, outer"):
        vesk4.analyze_many(batch, None, "F0", sigma=2.0)


def test_analyze_file_takes_the_keywords_too(tmp_path):
    path = tmp_path / "x.npy"
    numpy.save(path, X)
    assert_same_result(vesk4.analyze_file(path, None, "GX", gauss=150.0, inner=1.0, outer=2.0),
                       vesk4.analyze(X, None, None, "GX", 150.0, 1.0, 2.0))


@pytest.mark.parametrize("width", [0.0, -3.0, float("inf"), float("nan")])
def test_a_gaussian_width_by_keyword_is_checked_as_by_position(width):
    with pytest.raises(ValueError, match="must be a positive, finite number of samples"):
        vesk4.analyze(X, mode="GX", gauss=width, inner=1.0, outer=2.0)
    # Missing, it counts as 0: refused too.
    with pytest.raises(ValueError, match="the Gaussian window width 0 must be"):
        vesk4.analyze(X, mode="GX raw")
