"""Files of samples, read by the readers that the command-line tool ``vesk``
uses too: text and CSV, numpy's ``.npy``/``.npz``, and every audio format
libsndfile reads.  ``read_file`` gives the samples, ``analyze_file`` runs
``analyze`` on them (the unit of work to hand to dask.distributed: only
the path travels)."""

import os
import warnings
from collections import namedtuple

import numpy

from . import _elements, _vesk4
from .analysis import run

#: The samples of one file: real parts x, imaginary parts y (None for zero),
#: the sample interval d in seconds (0.0 when unknown) and the count of text
#: lines that skip_bad left out.
FileSamples = namedtuple("FileSamples", ["x", "y", "d", "skipped"])

_DTYPE_ELEMENT = _elements.NAME_OF_DTYPE


def _column_texts(name, value, pair):
    """A column (1-based int or header name) or, for complex elements, a pair."""
    if value is None:
        return []
    values = list(value) if isinstance(value, (tuple, list)) else [value]
    if not values or len(values) > (2 if pair else 1):
        raise ValueError(f"{name}= takes " + ("one column or a pair (real, imaginary)" if pair
                                              else "one column (a pair needs a complex dtype)")
                         + f", got {value!r}")
    texts = []
    for v in values:
        if isinstance(v, bool) or not isinstance(v, (int, str, numpy.integer)):
            raise TypeError(f"{name}=: a column is a 1-based int or a name, got {v!r}")
        texts.append(str(int(v)) if not isinstance(v, str) else v)
    return texts


def _time_text(name, value):
    """start= or duration=: a number (seconds where the rate is known, else
    samples) or a text such as "1.5s"."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, (int, float, numpy.integer, numpy.floating)):
        raise TypeError(f"{name}= takes a number or a text such as '1.5s', got {value!r}")
    if isinstance(value, (int, numpy.integer)):
        return str(int(value))
    return repr(float(value))


def _options(re, im, time, rate, channel, start, duration, skip_bad, delimiter, pair):
    o = _vesk4.ReadOptions()
    o.re = _column_texts("re", re, pair)
    o.im = _column_texts("im", im, pair)
    o.time = _column_texts("time", time, False)[0] if time is not None else ""
    if rate is not None:
        rate = float(rate)
        if not (rate > 0 and numpy.isfinite(rate) and numpy.isfinite(1.0 / rate)):
            raise ValueError(f"rate={rate!r} is not a positive rate with a finite sample interval")
        o.rate = rate
    if channel is not None:
        if isinstance(channel, bool) or not isinstance(channel, (int, str, numpy.integer)):
            raise TypeError(f"channel= takes a 1-based int or 'mix', got {channel!r}")
        o.channel = str(channel) if isinstance(channel, str) else str(int(channel))
    o.start = _time_text("start", start)
    o.duration = _time_text("duration", duration)
    o.skip_bad = bool(skip_bad)
    if delimiter is not None:
        if not isinstance(delimiter, str):
            raise TypeError(f"delimiter= takes a str, got {delimiter!r}")
        o.delimiter = delimiter
    return o


def _complex(real, imaginary):
    """real + 1j * imaginary, exactly (imaginary None for zeros)."""
    z = numpy.zeros(real.shape, dtype=numpy.clongdouble if real.dtype == numpy.longdouble
                    else numpy.complex128)
    z.real = real
    if imaginary is not None:
        z.imag = imaginary
    return z


def read_file(path, *, re=None, im=None, time=None, rate=None, channel=None, start=None,
              duration=None, skip_bad=False, delimiter=None, dtype=None):
    """The samples of one file, as ``vesk`` reads them; returns
    ``FileSamples(x, y, d, skipped)``.

    The kind of file is recognised by its contents, not its name:

    - numpy's ``.npy`` (a one-dimensional array of any number type) and
      ``.npz`` (the arrays ``x`` and, when present, ``y``; others by name
      with ``re=``/``im=``);
    - audio in any format libsndfile reads (WAV, FLAC, AIFF, IFF/8SVX, Ogg,
      ...), as libsndfile's doubles (integer formats scaled to [-1, 1));
      ``channel=`` 1-based, or ``"mix"`` for the mean of the channels;
    - text: columns separated by commas, semicolons, tabs or blanks (found
      from the first line, or ``delimiter=`` ``","``, ``";"``, ``"tab"``,
      ``"blank"``), fields quoted as CSV quotes them, an optional header
      line of names, ``#`` comment lines, a UTF-8 byte-order mark and CRLF
      line ends.  ``re=``/``im=``/``time=`` choose columns by 1-based
      number or header name (default: the first numeric column that is neither
      the time column nor one counting the rows, an index 0, 1, 2 ... or
      times in even steps; a UserWarning names it when others were passed
      over).
      Every number is parsed exactly; a field that is not a finite number
      is a ValueError naming file, line and column, unless ``skip_bad``
      skips its line (a UserWarning says how many).

    ``path`` ``"-"`` reads standard input.  ``rate`` (Hz) gives the sample
    interval, else a time column or an audio file does.  ``start=`` and
    ``duration=`` keep a block: seconds where the rate is known, else
    samples ("2.5s" is always seconds); audio seeks to it.  ``dtype``
    float64 (the default for text and audio), longdouble, complex128 or
    clongdouble (pairs of columns ``re=(2, 3)``) is the precision every
    field is parsed in; numpy files default to their own values' type.

    Raises OSError (FileNotFoundError, ...) for a file that cannot be read
    and ValueError for what it holds or an option that does not fit it.
    """
    return _read(path, re, im, time, rate, channel, start, duration, skip_bad, delimiter, dtype,
                 stacklevel=3)


def _read(path, re, im, time, rate, channel, start, duration, skip_bad, delimiter, dtype,
          stacklevel):
    """read_file with its warning attributed `stacklevel` frames above this one."""
    path = os.fspath(path)
    element = ""
    if dtype is not None:
        element = _DTYPE_ELEMENT.get(numpy.dtype(dtype))
        if element is None:
            raise ValueError(f"dtype must be float64, longdouble, complex128 or clongdouble, got {dtype!r}")
    pair = element.startswith("complex")
    options = _options(re, im, time, rate, channel, start, duration, skip_bad, delimiter, pair)
    parts = _vesk4.read_file(path, element, options)
    if parts["skipped"]:
        warnings.warn(f"{path}: {parts['skipped_text']}", UserWarning, stacklevel=stacklevel)
    if parts["column_note"]:
        warnings.warn(f"{path}: {parts['column_note']}", UserWarning, stacklevel=stacklevel)
    if parts["element"].startswith("complex"):
        x = _complex(parts["re0"], parts["re1"])
        y = _complex(parts["im0"], parts["im1"]) if parts["im0"] is not None \
            else numpy.zeros_like(x)
    else:
        x, y = parts["re0"], parts["im0"]
    return FileSamples(x, y, parts["interval"], parts["skipped"])


def load_samples(path, **options):
    """``(x, y)`` of ``read_file(path, **options)`` (y None for zero
    imaginary parts)."""
    samples = read_file(path, **options)
    return samples.x, samples.y


def analyze_file(path, p=None, mode="F0 raw", *values, re=None, im=None, time=None, rate=None,
                 channel=None, start=None, duration=None, skip_bad=False, delimiter=None,
                 dtype=None, inner=None, outer=None, gauss=None, freq=None, sigma=None):
    """``analyze`` on the samples of one file as ``read_file`` reads them,
    with no other convention applied: its bits are those of ``vesk``'s table
    for the same file and options.  The mode values go by position or by
    keyword, as ``analyze`` takes them.  Reading the file where the analysis
    runs spares sending the samples around, so it is the unit of work to map
    over many files with dask.distributed."""
    samples = _read(path, re, im, time, rate, channel, start, duration, skip_bad, delimiter, dtype,
                    stacklevel=3)
    keywords = dict(inner=inner, outer=outer, gauss=gauss, freq=freq, sigma=sigma)
    return run(samples.x, samples.y, p, mode, values, stacklevel=2, keywords=keywords)
