"""Ctrl-C during an analysis: SIGINT to a Python process running a long
analysis ends it with KeyboardInterrupt within a second (the analysis alone
would run for about 15 s; welch's 8 M frames for some 4 s), for ``analyze``
(of one block or of the slices of an N-D array), ``analyze_many``, ``welch``
and ``fft`` (whose length's tables take seconds to make); a raised flag stops
an N-D periodogram before its rows; and the
long-analysis path gives the bits of the short one."""

import os
import signal
import subprocess
import sys
import time

import numpy
import pytest

import vesk4
from support import assert_same_result

_LONG = {
    "analyze": "vesk4.analyze(x, None, 21, 'F0', 1.0, 2.0)",
    "analyze_many": "vesk4.analyze_many([x, x], 21, 'F0', 1.0, 2.0, workers=2)",
    "analyze of slices": "vesk4.analyze(numpy.stack([x] * 4), None, 21, 'F0', 1.0, 2.0)",
    "welch": "vesk4.welch(numpy.cos(0.3 * numpy.arange(2**23)), nperseg=16, noverlap=15)",
    # A chirp length: its tables (a long double transform of 2^22) take seconds.
    "fft": "vesk4.fft(numpy.ones(2 ** 20 + 1))",
}


@pytest.mark.parametrize("call", sorted(_LONG))
def test_sigint_stops_a_long_analysis_within_a_second(call):
    code = ("import warnings, numpy, vesk4\n"
            "warnings.simplefilter('ignore')\n"
            "x = numpy.cos(0.3 * numpy.arange(100))\n"
            "print('ready', flush=True)\n"
            f"{_LONG[call]}\n"
            "print('finished', flush=True)\n")
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=dict(os.environ))
    try:
        assert child.stdout.readline() == "ready\n"
        time.sleep(0.5)  # well inside the analysis
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=20)
        elapsed = time.monotonic() - sent
    finally:
        child.kill()
        child.wait()
    assert "finished" not in out
    assert err.rstrip().endswith("KeyboardInterrupt"), err
    assert elapsed < 1.0, f"the process took {elapsed:.2f} s to stop"


def test_a_long_analysis_on_the_main_thread_gives_the_bits_of_a_pool_thread():
    # 0.1 s or so of smoothing runs on a thread of its own while the main
    # thread watches for signals; on a pool thread it runs in place.
    x = numpy.cos(0.3 * numpy.arange(100))
    main = vesk4.analyze(x, None, 17, "F0", 1.0, 1.5)
    [pooled] = vesk4.analyze_many([x], 17, "F0", 1.0, 1.5, workers=1)
    assert_same_result(main, pooled)


def test_a_set_stop_flag_stops_the_analysis():
    stop = vesk4._vesk4.StopFlag()
    stop.set()
    assert stop.is_set()
    x = numpy.cos(0.3 * numpy.arange(100))
    with pytest.raises(KeyboardInterrupt):
        vesk4._vesk4.analyze_double(x, None, 8, "F0 raw", [0.0, 0.0], 0, stop)


def test_a_set_stop_flag_stops_an_n_d_periodogram_before_its_rows():
    stop = vesk4._vesk4.StopFlag()
    stop.set()
    rows = numpy.cos(0.3 * numpy.arange(64 * 4096)).reshape(64, 4096)
    with pytest.raises(KeyboardInterrupt):
        vesk4._vesk4.periodogram_rows_double(rows, None, "F0", [], 12, 1.0, "constant", True,
                                             "density", stop)
    # Without the flag the same call runs.
    power = vesk4._vesk4.periodogram_rows_double(rows, None, "F0", [], 12, 1.0, "constant", True,
                                                 "density")
    assert power.shape == (64, 2049)
