"""Every refusal and warning, and the translation of each C++ exception."""

import re
import subprocess
import sys
import warnings

import numpy
import pytest

import vesk4
from vesk4 import _vesk4

TAG_LIST = "F0 F1 F2 F4 F8 F16 GX FC FX FE FW"
X = numpy.cos(0.3 * numpy.arange(300))

# (arguments of analyze, exception, text it must contain)
REFUSALS = [
    ((X, None, None, "F0 foo"), ValueError, 'unknown word "foo"'),
    ((X, None, None, "raw"), ValueError, "no tag"),
    ((X, None, None, "f0"), ValueError, TAG_LIST),
    ((X, None, None, "F0 F1"), ValueError, "more than one tag"),
    ((X, None, None, "F0 raw raw"), ValueError, '"raw" more than once'),
    # Mode text in a message as the front ends print untrusted text: escapes
    # for controls and bidirectional controls.
    ((X, None, None, "F0 \x1b[31m"), ValueError, 'mode "F0 \\x1b[31m"'),
    ((X, None, None, "F0 \u202eraw"), ValueError, 'mode "F0 \\xe2\\x80\\xaeraw"'),
    ((X, None, None, "F0", 1, 2, 3, 4, 5), TypeError,
     'mode "F0" takes at most 2 values (inner, outer), got 5'),
    ((X, None, None, "GX", 1, 2, 3, 4), TypeError,
     'mode "GX" takes at most 3 values (gauss, inner, outer), got 4'),
    ((X, None, None, "F0", "1", 2), TypeError, "inner must be a real number, got str"),
    ((X, None, None, "F0", 1, 2j), TypeError, "outer must be a real number, got complex"),
    ((X, None, 31, "F0 raw"), ValueError, "vesk: transform exponent p = 31 exceeds the limit 30"),
    ((X, None, 2**40, "F0 raw"), ValueError, "out of range"),
    ((X[:8], None, None, "F1 raw"), ValueError,
     'f1 (mode "F1") needs nfft of at least 9, got 8'),
    ((X, None, 8, "FX raw", 0.25, 300.5), RuntimeError, "VESK4: sigma too large"),
    ((X, None, 8, "FX raw", 0.25, 2.0), RuntimeError,
     "fx: hop h = sigma * 0.45 = 0.9 must be at least 1 sample"),
    ((X, numpy.ones(299)), ValueError, "same shape"),
    ((X, numpy.ones(300, dtype=numpy.longdouble)), ValueError, "same element type"),
    ((X, X + 0j), ValueError, "same element type"),
    ((numpy.ones((2, 3)), numpy.ones((3, 2))), ValueError, "same shape"),
    ((5.0,), ValueError, "at least one-dimensional"),
    ((X, 12), TypeError, "y must be an array of imaginary parts, got the scalar 12"),
    ((X, 2.5), TypeError, "write p=2.5"),
    ((["a", "b"],), TypeError, "must be numbers"),
    ((X, None, 1.5), TypeError, ""),
    ((X, None, None, 7), TypeError, "mode must be a str"),
]


@pytest.mark.parametrize("args,error,text", REFUSALS)
def test_refusals(args, error, text, capfd):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with pytest.raises(error, match=re.escape(text)):
            vesk4.analyze(*args)


def test_a_sigma_too_large_is_refused_before_the_library_prints_anything():
    # The library would print "VESK4: reduce sigma !" to standard output; the
    # module refuses first, with the exception the library would throw.  The
    # C library's buffer of standard output is flushed only when a process
    # ends, so the test looks at a child's.
    code = ("import sys, numpy, vesk4\n"
            "try:\n"
            "    vesk4.analyze(numpy.ones(300), None, 8, 'FX raw', 0.25, 301.0)\n"
            "except RuntimeError as e:\n"
            "    print(e, file=sys.stderr)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""
    assert done.stderr.startswith("VESK4: sigma too large: sigma = 301 samples exceeds the "
                                  "signal's 300 samples: the largest sigma that fits is 300 samples")


# Each C++ exception and the Python exception it becomes, with its text.
TRANSLATIONS = [
    ("invalid_argument", ValueError, "bad widths"),
    ("bad_array_new_length", ValueError, "std::bad_array_new_length"),
    ("runtime_error", RuntimeError, "VESK4: sigma too large"),
    ("bad_alloc", MemoryError, "std::bad_alloc"),
]


@pytest.mark.parametrize("kind,error,text", TRANSLATIONS)
def test_translations(kind, error, text):
    with pytest.raises(error) as caught:
        _vesk4._throw_for_test(kind, text)
    assert type(caught.value) is error
    assert str(caught.value) == text


def test_an_analysis_that_cannot_fit_is_refused_before_it_starts():
    # Complex long double elements at 2^30: about 128 GiB.
    needed = 128 * 2**30
    if _vesk4.available_memory() > needed:
        pytest.skip("this machine has the memory for the analysis")
    x = numpy.ones(4, dtype=numpy.clongdouble)
    with pytest.raises(MemoryError, match=r"needs about .* GiB of memory, but only .* are available"):
        vesk4.analyze(x, x, 30, "F0 raw")


WARNINGS = [
    (("F0", 1.0, 1.4), "ratio outer / inner lies outside [1.472, 4.684]"),
    (("F0", 1.0, 5.0), "ratio outer / inner lies outside"),
    (("F0",), "widths inner = 0, outer = 0 define no smoothing kernel"),
    (("GX", 30.0, 1.0), "ratio outer / inner"),
    (("FX", 0.25, 10.0), "define no smoothing kernel"),
    (("F0", 1e-300, 2e-300), "define no smoothing kernel"),
    (("F0", 100.0, 200.0), "every bin is blanked and the output is zero"),
]


@pytest.mark.parametrize("mode_and_values,text", WARNINGS)
def test_values_that_skip_the_smoothing_warn(mode_and_values, text):
    mode, *values = mode_and_values
    with pytest.warns(UserWarning, match=re.escape(text)) as record:
        vesk4.analyze(X, None, 3 if mode == "FX" else None, mode, *values)
    assert record[0].filename == __file__


@pytest.mark.parametrize("mode_and_values", [("F0 raw",), ("F0", 1.0, 1.472), ("F0", 1.0, 4.684),
                                             ("GX", 30.0, 1.0, 2.0), ("FX raw", 0.25, 10.0)])
def test_values_that_smooth_or_scale_do_not_warn(mode_and_values):
    mode, *values = mode_and_values
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vesk4.analyze(X, None, 3 if mode.startswith("FX") else None, mode, *values)


@pytest.mark.parametrize("width", [0.0, -3.0, float("inf"), float("nan")])
def test_a_gaussian_width_must_be_positive_and_finite(width):
    with pytest.raises(ValueError, match="must be a positive, finite number of samples"):
        vesk4.analyze(X, None, None, "GX", width, 1.0, 2.0)


def test_widths_of_a_few_1e_39_bins_still_smooth():
    x = numpy.arange(64.0) % 7
    for widths in ((4e-39, 8e-39), (1e-35, 2e-35)):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            vesk4.analyze(x, None, 6, "F0", *widths)


def test_a_long_smoothing_warns_before_it_starts():
    # 2^22 bins with a kernel of about 236000 terms: 9e11 divisions, over a
    # minute even at the 1.2e10 a second four fast threads manage (the
    # estimate follows the machine's measured rate). As an error the warning
    # stops the analysis before it runs.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match=r"smoothing 4194304 bins with a kernel of \d+ "
                                              r"terms will take about \d+ s"):
            vesk4.analyze(numpy.ones(128), None, 22, "F0", 1.0, 3.0)
