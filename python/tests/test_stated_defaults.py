"""What the docstrings and vesk's --help state of defaults and limits is what
the code does: the default overlaps of the short-time calls, the library's
width-ratio limits and its exponent limit."""
import os
import pathlib
import re
import subprocess

import numpy
import pytest

import vesk4
from vesk4 import _vesk4

from support import assert_same_bits

ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = os.environ.get("VESK4_CLI_PROGRAM", str(ROOT / "build" / "release" / "cli" / "vesk"))


def stated_overlap_divisor(doc):
    return int(re.search(r"noverlap(?: defaults)? to nperseg // (\d+)", " ".join(doc.split())).group(1))


@pytest.mark.parametrize("call", [vesk4.spectrogram, vesk4.welch])
def test_the_stated_default_overlap_is_the_one_used(call):
    x = numpy.random.default_rng(7).standard_normal(1000)
    nperseg = 64
    noverlap = nperseg // stated_overlap_divisor(call.__doc__)
    for default, given in zip(call(x, nperseg=nperseg), call(x, nperseg=nperseg, noverlap=noverlap)):
        assert_same_bits(default, given)


def test_the_stated_width_ratios_are_the_library_s():
    stated = re.search(r"([\d.]+) <= outer / inner <= ([\d.]+)", " ".join(vesk4.analyze.__doc__.split()))
    assert (float(stated.group(1)), float(stated.group(2))) == (_vesk4.lowest_width_ratio,
                                                                _vesk4.highest_width_ratio)


def test_an_exponent_beyond_the_library_s_limit_is_refused():
    with pytest.raises(ValueError, match=f"exceeds the limit {_vesk4.max_exponent}"):
        vesk4.analyze(numpy.ones(8), p=_vesk4.max_exponent + 1)


@pytest.mark.skipif(not os.path.exists(CLI), reason="vesk is not built")
def test_vesk_help_states_the_default_overlaps_used():
    text = " ".join(subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout.split())
    spectrogram = re.search(r"--spectrogram .*?default NPERSEG/(\d+)", text)
    average = re.search(r"--average .*?NOVERLAP default NPERSEG/(\d+)", text)
    assert int(spectrogram.group(1)) == stated_overlap_divisor(vesk4.spectrogram.__doc__)
    assert int(average.group(1)) == stated_overlap_divisor(vesk4.welch.__doc__)
