"""The spectrum of a Result drawn with matplotlib (imported only when used)."""

import numpy


def plot_spectrum(result, ax, db, d):
    if ax is None:
        import matplotlib.pyplot as plt

        _, ax = plt.subplots()
    magnitude = result.magnitude()
    if db:
        with numpy.errstate(divide="ignore"):
            level = 20.0 * numpy.log10(magnitude)
        level[~numpy.isfinite(level)] = numpy.nan
        ylabel = "magnitude (dB)"
    else:
        level, ylabel = magnitude, "magnitude"
    ax.plot(result.freqs(d), level, linewidth=0.8, label=result.mode)
    ax.set_xlabel("frequency (cycles per sample)" if d == 1.0 else
                  f"frequency (cycles per unit time, sample spacing {d:g})")
    ax.set_ylabel(ylabel)
    ax.set_title(f"{result.mode}, N = {result.nfft}")
    return ax
