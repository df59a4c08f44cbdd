"""The spectrum of a Result drawn with matplotlib (imported only when used)."""

import io

import numpy

# Lines an N-D result draws at most: its first slices.
MOST_LINES = 8


def plot_spectrum(result, ax, db, d, logx=False, onesided=None, peaks=None):
    """Draws the magnitude of result's spectrum on ax (a new figure's axes when
    None), in dB when db is true, against frequency for the sample interval d
    (one-sided for real input unless onesided is False, on a log axis with
    logx, the k = peaks strongest peaks marked); returns the axes.
    Result.plot calls it."""
    from .periodograms import _sides, find_peaks, result_axis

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
    title = f"{result.mode}, N = {result.nfft}" + (", one-sided" if one else "")
    if result.shape:
        rows = level.reshape(-1, level.shape[-1])
        shown = min(len(rows), MOST_LINES)
        for flat in range(shown):
            index = numpy.unravel_index(flat, result.shape)
            ax.plot(frequencies, rows[flat], linewidth=0.8,
                    label=f"{result.mode} [{', '.join(str(int(i)) for i in index)}]")
        title += f", {shown} of {len(rows)} slices" if shown < len(rows) else \
            f", {len(rows)} slices"
    else:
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
        if result.shape:
            raise ValueError("peaks= marks the peaks of one block; plot a slice's with "
                             "vesk4.find_peaks")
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
    ax.set_title(title, wrap=True)
    return ax


def png_of(result):
    """The decibel plot of a result as PNG bytes, drawn on a figure of its own
    (not one of pyplot's, so that a notebook keeps no extra figure open)."""
    from matplotlib.figure import Figure

    figure = Figure(figsize=(6.4, 3.6), dpi=100)
    ax = figure.subplots()
    plot_spectrum(result, ax, True, 1.0)
    if result.shape and len(ax.get_lines()) > 1:
        ax.legend(fontsize="x-small", loc="upper left", bbox_to_anchor=(1.0, 1.0))
    figure.tight_layout()
    buffer = io.BytesIO()
    figure.savefig(buffer, format="png")
    return buffer.getvalue()
