"""The spectrum of a Result drawn with matplotlib (imported only when used)."""

import numpy


def plot_spectrum(result, ax, db, d):
    """Draws the magnitude of result's spectrum on ax (a new figure's axes when
    None), in dB when db is true, against frequency for the sample interval d;
    returns the axes.  Result.plot calls it."""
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
