"""A stand-in for ``vesk4.get_window`` until the window weights land: the
library's own windows ('F0', 'F8', 'F16', ('GX', width)) by its weights;
any other window value raises NotImplementedError."""

import operator

import numpy

from . import _vesk4


def get_window(window, Nx, fftbins=True):
    """The library's own window weights for Nx samples; other names are not
    available in this build (NotImplementedError)."""
    Nx = operator.index(Nx)
    if isinstance(window, str) and window in ("F0", "F8", "F16"):
        return _vesk4.window(window, Nx, [])
    if isinstance(window, tuple) and len(window) == 2 and window[0] == "GX":
        return _vesk4.window("GX", Nx, [float(window[1])])
    raise NotImplementedError(f"window {window!r}: only the library's own windows are available "
                              "in this build; pass the weights as an array")
