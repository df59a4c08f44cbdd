"""numpy.fft's one-dimensional transforms on the library's transform of any length.

``fft``, ``ifft``, ``rfft`` and ``irfft`` take numpy.fft's arguments in its
order (``a, n=None, axis=-1, norm=None``) and give its shapes: ``n`` crops or
zero-pads the axis, the axis stays in place, every other axis is a row of its
own (rows run in parallel on the library's threads).  Float and complex input
gives complex128 (irfft: float64), long double input clongdouble (longdouble).
The transform is ``vesk4::dft`` (docs/dft.md): the same bits on any thread
count; ``ifft`` is ``conj(dft(conj a))`` scaled, ``irfft`` the real part of the
transform of the Hermitian extension, as numpy defines it.
"""

from ._vesk4 import fft, ifft, irfft, rfft

__all__ = ["fft", "ifft", "rfft", "irfft"]
