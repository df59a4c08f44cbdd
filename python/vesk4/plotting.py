"""The spectrum of a Result drawn with matplotlib (imported only when used)."""

import numpy


def plot_spectrum(result, ax, db, d, logx=False, onesided=None, peaks=None):
    """Draws the magnitude of result's spectrum on ax (a new figure's axes when
    None), in dB when db is true, against frequency for the sample interval d,
    one-sided for real input unless onesided says otherwise, on a log
    frequency axis with logx, with the `peaks` strongest marked; returns the
    axes.  Result.plot calls it."""
    from .spectra import _sides, find_peaks, result_axis

    if ax is None:
        import matplotlib.pyplot as plt

        _, ax = plt.subplots()
    one = _sides(result, onesided)
    frequencies, magnitude = result_axis(result, d, one)
    if db:
        with numpy.errstate(divide="ignore"):
            level = 20.0 * numpy.log10(magnitude)
        level[~numpy.isfinite(level)] = numpy.nan
        ylabel = "magnitude (dB)"
    else:
        level, ylabel = magnitude, "magnitude"
    ax.plot(frequencies, level, linewidth=0.8, label=result.mode)
    ax.set_xlabel("frequency (cycles per sample)" if d == 1.0 else
                  f"frequency (cycles per unit time, sample spacing {d:g})")
    ax.set_ylabel(ylabel)
    if logx:
        ax.set_xscale("log")
        positive = frequencies[frequencies > 0]
        if positive.size:
            ax.set_xlim(positive.min(), positive.max())
    if peaks:
        found = find_peaks(frequencies, magnitude, peaks)
        heights = level[found["bin"]]
        ax.plot(found["frequency"], heights, "o", markerfacecolor="none", color="C3")
        ax.margins(y=0.12)  # room for the text of the strongest
        for peak, height in zip(found, heights):
            text = f"{peak['frequency']:.3g}"
            if numpy.isfinite(peak["period"]):
                text += f" (period {peak['period']:.3g})"
            ax.annotate(text, (peak["frequency"], height), textcoords="offset points",
                        xytext=(0, 6), ha="center", fontsize="small", color="C3")
    ax.set_title(f"{result.mode}, N = {result.nfft}" + (", one-sided" if one else ""),
                 wrap=True)
    return ax
