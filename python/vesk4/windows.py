"""``get_window``: window weights by name, as ``scipy.signal.get_window``
takes them (a string, a tuple of a name and its parameters, or a float
meaning Kaiser's beta; ``fftbins=True`` periodic, ``False`` symmetric), plus
the library's own windows ``'F0'``, ``'F8'``, ``'F16'`` and ``('GX', width)``.
The weights are computed by the extension (frontend/windows), the same code
the command line's ``--window`` uses; scipy is not needed."""

import math
import numbers
import operator
import warnings

import numpy

from . import _vesk4

__all__ = ["get_window"]


def _number(value, name, what):
    """A parameter as a float; a value that is not a real number is a TypeError."""
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"window {name!r}: {what} must be a number, got {type(value).__name__}")
    try:
        return float(value)
    except (TypeError, ValueError) as e:
        raise TypeError(f"window {name!r}: {what} must be a number, got {type(value).__name__}") from e


def _length(nx):
    """Nx as get_window's functions check it: a whole number of at least 0."""
    try:
        n = operator.index(nx)
    except TypeError:
        if int(nx) != nx or nx < 0:
            raise ValueError(f"the window length must be a whole number of at least 0, got {nx!r}") from None
        raise TypeError(f"the window length must be an integer, got {type(nx).__name__}") from None
    if n < 0:
        raise ValueError(f"the window length must be a whole number of at least 0, got {n}")
    return n


def _values(name, args):
    """The parameters as the extension takes them: floats, exponential's
    center None as NaN, taylor's nbar a whole number and norm a truth value."""
    values = []
    for i, a in enumerate(args):
        if name == "exponential" and i == 0 and a is None:
            values.append(math.nan)
        elif name == "taylor" and i == 0:
            values.append(float(operator.index(a)))
        elif name == "taylor" and i == 2:
            values.append(1.0 if a else 0.0)
        else:
            values.append(_number(a, name, "a parameter"))
    return values


def _weights(name, spelling, args, nx, fftbins):
    """The weights of the window by its canonical name (for the checks made here),
    its spelling (for the extension) and its raw parameters."""
    if name == "kaiser_bessel_derived" and not fftbins and nx < 1:
        return numpy.array([])
    centred = name == "exponential" and len(args) > 0 and args[0] is not None
    if centred and not fftbins:
        raise ValueError("window 'exponential': a symmetric window has its center in the middle; "
                         "give center=None (or fftbins=True)")
    if name == "chebwin" and len(args) == 1 and abs(_number(args[0], name, "at")) < 45:
        warnings.warn("This window is not suitable for spectral analysis for attenuation values "
                      "lower than about 45dB because the equivalent noise bandwidth of a "
                      "Chebyshev window does not grow monotonically with increasing sidelobe "
                      "attenuation when the attenuation is smaller than about 45 dB.")
    # A periodic kaiser_bessel_derived is refused whatever its length.
    n = 0 if name == "kaiser_bessel_derived" and fftbins else _length(nx)
    if name == "general_cosine":
        if len(args) != 1:
            raise TypeError(f"window 'general_cosine' takes one sequence of coefficients, "
                            f"got {len(args)} parameters")
        return _vesk4.window_weights(spelling, [_number(a, name, "a coefficient") for a in args[0]],
                                     n, fftbins)
    if centred and n > 1 and math.isnan(_number(args[0], name, "center")):
        return numpy.full(n, math.nan)
    return _vesk4.window_weights(spelling, _values(name, args), n, fftbins)


def get_window(window, Nx, fftbins=True):
    """The weights of a window of Nx samples, float64, as
    ``scipy.signal.get_window(window, Nx, fftbins)`` returns them (to 1e-14
    of the peak): ``window`` a name (``'hann'``, ``'hamming'``, ...), a tuple
    of a name and its parameters (``('kaiser', 8.6)``, ``('tukey', 0.25)``,
    ``('dpss', 3)``, ``('general_cosine', [0.5, 0.5])``), or a number (Kaiser's
    beta); ``fftbins`` True gives the periodic window (for spectra), False the
    symmetric one (for filters).  The library's own windows are ``'F0'``
    (ones), ``'F8'``, ``'F16'`` and ``('GX', width)`` (its Gaussian of that
    width in samples): the weights its constructions apply, periodic or not.

    Raises ValueError for an unknown name, a bare name whose window needs
    parameters, a length that is not a whole number >= 0, and a parameter the
    window cannot take; TypeError for a wrong number or type of parameters,
    as scipy does."""
    fftbins = bool(fftbins)
    try:
        beta = float(window)
    except (TypeError, ValueError) as e:
        args = ()
        if isinstance(window, tuple):
            spelling = window[0]
            args = window[1:]
        elif isinstance(window, str):
            if _vesk4.canonical_window_name(window) and _vesk4.window_needs_parameters(window):
                raise ValueError(f"the window {window!r} needs parameters: pass a tuple, "
                                 f"e.g. ({window!r}, value)") from e
            spelling = window
        else:
            raise ValueError(f"a window is a name, a tuple or a number, not {type(window).__name__}") from e
        name = _vesk4.canonical_window_name(spelling) if isinstance(spelling, str) else ""
        if not name:
            raise ValueError(f"unknown window {spelling!r} (scipy.signal.get_window's names, "
                             "or 'F0', 'F8', 'F16', 'GX')")
        return _weights(name, spelling, args, Nx, fftbins)
    return _weights("kaiser", "kaiser", (beta,), Nx, fftbins)
