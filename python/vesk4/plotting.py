"""The spectrum of a Result drawn with matplotlib (imported only when used)."""

import io

import numpy

# Lines an N-D result draws at most: its first slices.
MOST_LINES = 8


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
    frequencies = result.freqs(d)
    title = f"{result.mode}, N = {result.nfft}"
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
    ax.set_title(title)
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
