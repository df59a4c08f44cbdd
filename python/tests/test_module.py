"""The module's settings and the result as a notebook shows it: the library's
thread count (also in a process limited to one processor), its version,
read-only attributes, a short repr and a PNG of the plot; samples that are
not finite."""

import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import warnings

import numpy
import pytest

import vesk4
from support import assert_same_result

X = numpy.cos(0.3 * numpy.arange(500))


def test_set_threads_sets_the_count_and_none_restores_the_default():
    default = vesk4.get_threads()
    assert default == min(4, len(os.sched_getaffinity(0)))
    reference = vesk4.analyze(X, None, 14, "F0", 1.0, 2.0)
    cap = len(os.sched_getaffinity(0))
    try:
        for count in (1, 3, 7):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", RuntimeWarning)  # a count above the cap
                vesk4.set_threads(count)
            assert vesk4.get_threads() == min(count, cap)
            assert_same_result(vesk4.analyze(X, None, 14, "F0", 1.0, 2.0), reference)
    finally:
        vesk4.set_threads(None)
    assert vesk4.get_threads() == default


def test_a_thread_count_above_the_processors_is_capped_with_a_warning_naming_the_cap():
    cap = len(os.sched_getaffinity(0))
    try:
        with pytest.warns(RuntimeWarning, match=rf"set_threads\(100000\): capped at {cap} threads, "
                                                "the processors this process may run on"):
            vesk4.set_threads(100000)
        assert vesk4.get_threads() == cap
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            vesk4.set_threads(cap)  # at the cap: no word
    finally:
        vesk4.set_threads(None)


@pytest.mark.parametrize("count,error", [(0, ValueError), (-2, ValueError), (2**40, ValueError),
                                         (1.5, TypeError), ("2", TypeError), (True, TypeError)])
def test_bad_thread_counts_are_refused_and_change_nothing(count, error):
    before = vesk4.get_threads()
    with pytest.raises(error, match="thread count"):
        vesk4.set_threads(count)
    assert vesk4.get_threads() == before


def test_the_default_counts_the_processors_the_process_may_run_on():
    taskset = shutil.which("taskset")
    if taskset is None:
        pytest.skip("taskset (util-linux) is not installed")
    script = ("import os, vesk4, numpy; r = vesk4.analyze(numpy.ones((8, 64)));"
              "print(len(os.sched_getaffinity(0)), vesk4.get_threads())")
    out = subprocess.run([taskset, "-c", "0", sys.executable, "-c", script], check=True,
                         capture_output=True, text=True, env=os.environ).stdout
    assert out.split() == ["1", "1"]


def test_the_version_is_the_library_s():
    header = pathlib.Path(__file__).resolve().parents[2] / "vesk" / "version.hpp"
    numbers = dict(re.findall(r"#define VESK4_VERSION_(MAJOR|MINOR|PATCH) (\d+)", header.read_text()))
    assert vesk4.__version__ == "{MAJOR}.{MINOR}.{PATCH}".format(**numbers)


@pytest.mark.parametrize("name", ["re", "im", "out_re", "out_im", "nfft", "pad_factor", "rms",
                                  "raw", "mode", "element", "shape"])
def test_attributes_are_read_only(name):
    result = vesk4.analyze(X)
    before = getattr(result, name)
    with pytest.raises(AttributeError):
        setattr(result, name, 3)
    with pytest.raises(AttributeError):
        delattr(result, name)
    assert getattr(result, name) is before
    with pytest.raises(AttributeError):
        result.extra = 1


def test_repr_is_one_short_line():
    one = vesk4.analyze(X, None, 10, "F16 raw")
    assert repr(one) == ("<vesk4.Result mode='F16 raw' element=double nfft=1024 pad_factor=2.048 "
                         f"rms={one.rms:.6g}>")
    many = repr(vesk4.analyze(numpy.ones((20, 3, 64)), axis=0))
    assert many == "<vesk4.Result mode='F0 raw' element=double nfft=32 pad_factor=1.6 slices=(3, 64)>"


@pytest.mark.parametrize("shape", [(500,), (3, 500)])
def test_a_notebook_shows_the_plot(shape):
    image = pytest.importorskip("matplotlib.image")
    x = numpy.broadcast_to(X, shape)
    png = vesk4.analyze(x, None, 12, "F8 raw")._repr_png_()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pixels = image.imread(io.BytesIO(png))
    assert pixels.shape[:2] == (360, 640)
    # Not a blank canvas: the curve and the axes differ from the background.
    assert len(numpy.unique(pixels.reshape(-1, pixels.shape[-1]), axis=0)) > 20


def test_samples_that_are_not_finite_warn_once_and_the_analysis_runs():
    x = X.copy()
    x[[3, 7]] = numpy.nan, numpy.inf
    with pytest.warns(RuntimeWarning, match=r"^2 of 500 samples are not finite") as record:
        result = vesk4.analyze(x)
    assert len(record) == 1 and record[0].filename == __file__
    assert numpy.isnan(result.out_re).all()
    # A complex sample counts once; NaN in both parts of one sample is one.
    z = X.astype(complex)
    z[4] = complex(numpy.nan, numpy.nan)
    with pytest.warns(RuntimeWarning, match=r"^1 of 500 samples is not finite"):
        vesk4.analyze(z)
    with pytest.warns(RuntimeWarning, match=r"^1 of 500 samples is not finite"):
        vesk4.analyze(z, numpy.ones(500, dtype=complex))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vesk4.analyze(X)
        with pytest.raises(RuntimeWarning):
            vesk4.analyze(x)
