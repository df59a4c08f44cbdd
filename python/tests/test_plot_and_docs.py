"""plot() under the non-interactive backend, and the documentation of every
public name."""

import inspect

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402
import pytest  # noqa: E402

import vesk4  # noqa: E402

X = numpy.cos(0.3 * numpy.arange(2500)) + 1e-3 * numpy.random.default_rng(0).standard_normal(2500)


def test_plot_draws_the_spectrum_in_decibels_on_new_axes():
    result = vesk4.analyze(X, None, 12, "F8 raw")
    ax = result.plot(onesided=False)
    try:
        (line,) = ax.get_lines()
        assert ax.get_xlabel() and ax.get_ylabel() == "magnitude (dB)"
        frequencies, level = line.get_data()
        assert numpy.array_equal(frequencies, result.freqs())
        with numpy.errstate(divide="ignore"):
            expected = 20 * numpy.log10(result.magnitude())
        expected[~numpy.isfinite(expected)] = numpy.nan
        assert numpy.array_equal(level, expected, equal_nan=True)
        peak = frequencies[numpy.nanargmax(level)]
        assert abs(abs(peak) - 0.3 / (2 * numpy.pi)) < 1 / result.nfft
    finally:
        plt.close(ax.figure)


def test_plot_uses_given_axes_and_a_linear_scale_and_the_spacing():
    result = vesk4.analyze(X, None, 12, "F0", 1.0, 2.0)
    figure, ax = plt.subplots()
    try:
        assert result.plot(ax, db=False, d=0.001, onesided=False) is ax
        (line,) = ax.get_lines()
        assert ax.get_ylabel() == "magnitude"
        assert "0.001" in ax.get_xlabel()
        frequencies, level = line.get_data()
        assert numpy.array_equal(frequencies, result.freqs(0.001))
        assert numpy.array_equal(level, result.magnitude())
    finally:
        plt.close(figure)


def test_plot_leaves_empty_bins_out_of_the_decibel_curve():
    result = vesk4.analyze(numpy.ones(64), None, 6, "F0 raw")
    ax = result.plot()
    try:
        level = ax.get_lines()[0].get_ydata()
        assert numpy.isfinite(level).sum() == 1
    finally:
        plt.close(ax.figure)


PUBLIC = [vesk4, vesk4.analyze, vesk4.analyze_many, vesk4.analyze_file, vesk4.load_samples,
          vesk4.Result, vesk4.Result.transform, vesk4.Result.spectrum, vesk4.Result.freqs,
          vesk4.Result.plot, vesk4.Result.magnitude, vesk4.Result.shape, vesk4.set_threads,
          vesk4.get_threads]


@pytest.mark.parametrize("name", PUBLIC, ids=lambda o: getattr(o, "__name__", repr(o)))
def test_every_public_name_is_documented(name):
    assert len(inspect.getdoc(name) or "") > 40


def test_the_signature_of_analyze():
    parameters = inspect.signature(vesk4.analyze).parameters
    assert list(parameters) == ["x", "y", "p", "mode", "values", "inner", "outer", "gauss",
                                "freq", "sigma", "axis"]
    assert parameters["mode"].default == "F0 raw"
    assert parameters["values"].kind is inspect.Parameter.VAR_POSITIONAL
    for name in ("inner", "outer", "gauss", "freq", "sigma", "axis"):
        assert parameters[name].kind is inspect.Parameter.KEYWORD_ONLY, name
    assert parameters["axis"].default == -1
    assert vesk4.TAGS == ("F0", "F1", "F2", "F4", "F8", "F16", "GX", "FC", "FX", "FE", "FW")


@pytest.mark.parametrize("name", [vesk4, vesk4.analyze, vesk4.Result],
                         ids=lambda o: getattr(o, "__name__", repr(o)))
def test_the_documentation_says_reproducible_and_points_to_the_accuracy_table(name):
    text = " ".join(inspect.getdoc(name).split())
    assert "reproducible" in text and "Accuracy" in text
    assert "exact to the last bit" not in text


def test_every_public_name_has_a_type_stub():
    import ast
    import pathlib

    stub = ast.parse((pathlib.Path(vesk4.__file__).parent / "__init__.pyi").read_text())
    names = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    names |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    assert set(vesk4.__all__) <= names
