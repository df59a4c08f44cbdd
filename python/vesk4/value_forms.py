"""The forms of short-time values both front ends show, computed by the
extension (frontend/short_time/value_forms, the code ``vesk
--spectrogram-mode`` and ``--coherence`` run): a spectrogram's magnitudes,
angles and phases, and the coherence of averaged spectra.  float64 and
longdouble values go through the extension; other types through numpy."""

import numpy

from . import _vesk4

_FORMS = {numpy.dtype(numpy.complex128): _vesk4.spectrogram_forms_double,
          numpy.dtype(numpy.clongdouble): _vesk4.spectrogram_forms_long_double}
_COHERENCE = {numpy.dtype(numpy.float64): _vesk4.coherence_double,
              numpy.dtype(numpy.longdouble): _vesk4.coherence_long_double}


def spectrogram_values(S, mode, axis):
    """``mode`` 'magnitude' (``abs(S)``), 'angle' (``angle(S)``) or 'phase'
    (the angles unwrapped along ``axis``, by ``numpy.unwrap``'s rule)."""
    forms = _FORMS.get(S.dtype)
    if forms is None or S.size == 0:
        if mode == "magnitude":
            return numpy.abs(S)
        S = numpy.angle(S)
        return numpy.unwrap(S, axis=axis) if mode == "phase" else S
    moved = numpy.moveaxis(S, axis, -1)
    rows = numpy.ascontiguousarray(moved).reshape(-1, moved.shape[-1])
    return numpy.moveaxis(forms(rows, mode).reshape(moved.shape), -1, axis)


def coherence(Pxx, Pyy, Pxy):
    """``abs(Pxy)**2 / Pxx / Pyy``, element by element, the three broadcast
    against each other first (so that every shape takes the same code)."""
    compute = _COHERENCE.get(Pxx.dtype)
    if compute is not None and Pyy.dtype == Pxx.dtype \
            and Pxy.dtype == numpy.result_type(Pxx.dtype, 1j):
        Pxx, Pyy, Pxy = numpy.broadcast_arrays(Pxx, Pyy, Pxy)
    if compute is None or Pyy.dtype != Pxx.dtype or Pxy.dtype != numpy.result_type(Pxx.dtype, 1j) \
            or Pxx.shape != Pyy.shape or Pxx.shape != Pxy.shape:
        return numpy.abs(Pxy) ** 2 / Pxx / Pyy
    return compute(numpy.ascontiguousarray(Pxx), numpy.ascontiguousarray(Pyy), numpy.ascontiguousarray(Pxy))
