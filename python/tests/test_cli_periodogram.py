"""The command-line tool and the Python module share one periodogram: vesk's
psd and power columns hold the bits of vesk4.periodogram for the same file."""

import os
import pathlib
import subprocess

import numpy
import pytest

import vesk4

ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = os.environ.get("VESK4_CLI_PROGRAM", str(ROOT / "build" / "release" / "cli" / "vesk"))
YEARLY = ROOT / "docs" / "examples" / "yearly.txt"

pytestmark = pytest.mark.skipif(not os.path.exists(CLI), reason="vesk is not built")


def table(*args):
    """The columns of vesk's table as a dict of text lists."""
    out = subprocess.run([CLI, *map(str, args), "-q"], check=True, capture_output=True,
                         text=True).stdout
    lines = [line for line in out.splitlines() if not line.startswith("#")]
    names = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:]]
    return {name: [row[c] for row in rows] for c, name in enumerate(names)}


@pytest.mark.parametrize("mode, values, option", [
    ("F0", (), []), ("F16", (), []), ("F8 raw", (), []), ("GX", (40.0,), ["--gauss", "40"])])
@pytest.mark.parametrize("detrend", ["none", "constant", "linear"])
@pytest.mark.parametrize("scaling", ["density", "spectrum"])
def test_the_scaled_column_is_vesk4_periodogram(tmp_path, mode, values, option, detrend, scaling):
    years, counts = numpy.loadtxt(YEARLY, skiprows=2, unpack=True)
    t = table(YEARLY, "--time", "year", "--time-unit", "year", "--mode", mode, *option,
              "--detrend", detrend, "--scaling", scaling)
    tag = mode.split()[0]
    nfft = 1 << (len(counts) - 1).bit_length()  # the command line's default: 2**p >= n
    f, P = vesk4.periodogram(counts, 1.0, (tag, *values) if values else tag, nfft,
                             False if detrend == "none" else detrend, scaling=scaling)
    column = "psd" if scaling == "density" else "power"
    got = numpy.array([float(v) for v in t[column]])
    assert got.tobytes() == P.tobytes()
    assert numpy.array_equal(numpy.array([float(v) for v in t["frequency_per_year"]]), f)


def test_peaks_agree_and_the_readme_example_reads_about_eleven_years():
    t = table(YEARLY, "--time", "year", "--time-unit", "year", "--peaks", "3")
    assert round(float(t["period_year"][0])) == 11
    _, counts = numpy.loadtxt(YEARLY, skiprows=2, unpack=True)
    f, P = vesk4.periodogram(counts, 1.0, "F16", 1 << (len(counts) - 1).bit_length(), "linear")
    t = table(YEARLY, "--time", "year", "--time-unit", "year", "--peaks", "3", "--mode", "F16 raw",
              "--detrend", "linear", "--scaling", "density")
    peaks = vesk4.find_peaks(f, P, 3)
    assert [int(b) for b in t["bin"]] == list(peaks["bin"])
    assert numpy.array_equal([float(v) for v in t["peak_frequency_per_year"]], peaks["frequency"])
    assert numpy.array_equal([float(v) for v in t["period_year"]], peaks["period"])
