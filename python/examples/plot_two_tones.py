#!/usr/bin/python3
"""The README's example: two tones in noise, analysed with the 16th-degree
window, drawn with Result.plot(); writes docs/python-plot.png (or the path
given as the argument).

    PYTHONPATH=build/release/python /usr/bin/python3 python/examples/plot_two_tones.py
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

import vesk4  # noqa: E402

rate = 8000.0                                   # samples per second
t = numpy.arange(2500) / rate
x = (numpy.sin(2 * numpy.pi * 440.0 * t) + 0.01 * numpy.sin(2 * numpy.pi * 1250.0 * t)
     + 1e-4 * numpy.random.default_rng(0).standard_normal(t.size))

result = vesk4.analyze(x, None, 14, "F16 raw")  # N = 16384, zero-padded
figure, ax = plt.subplots(figsize=(8, 3.5))
result.plot(ax, db=True, d=1 / rate)            # frequencies in Hz
ax.set_xlim(0, rate / 2)
ax.grid(alpha=0.3)
figure.tight_layout()

default = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python-plot.png"
figure.savefig(sys.argv[1] if len(sys.argv) > 1 else default, dpi=100)
