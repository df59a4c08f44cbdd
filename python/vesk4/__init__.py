"""Spectrum analysis of sampled signals with the vesk4 library, on numpy arrays.

The analyzer ``vesk4::vesk<T>`` computes a plain, windowed, derivative or
segmented spectrum of a block of complex samples.  Its results are
reproducible to the last bit (the same on every thread count and processor;
docs/accuracy.md says what they rest on); their accuracy against an exact
DFT is that of the library's defined arithmetic, measured in the "Accuracy"
table of docs/accuracy.md.  This package gives it numpy's conventions:

    >>> import numpy, vesk4
    >>> r = vesk4.analyze(numpy.cos(0.3 * numpy.arange(2500)))
    >>> r.nfft, r.spectrum.shape
    (4096, (4096,))

``analyze`` runs one analysis (or one per slice of an N-D array, in
parallel), ``analyze_many`` many on a thread pool, ``analyze_file`` one on the
samples of a file (for dask.distributed, see docs/python.md); each returns a
``Result``.  ``read_file`` reads a file's samples (text, CSV, numpy's files,
audio) as the command-line tool ``vesk`` does.  ``set_threads`` and
``get_threads`` give the library's thread count; ``__version__`` is the
version of the loaded library.
"""

from ._vesk4 import known_tags as _known_tags
from ._vesk4 import version as _version
from .analysis import analyze
from .batch import analyze_many
from .files import FileSamples, analyze_file, load_samples, read_file
from .fourier import fft, ifft, irfft, rfft
from .result import Result
from .periodograms import find_peaks, window
from .spectral import coherence, csd, periodogram, spectrogram, stft, welch
from .inverse import check_COLA, check_NOLA, istft
from .lombscargle import lombscargle
from .stream import SpectrogramStream
from .threads import get_threads, set_threads
from .windows import get_window

__all__ = ["analyze", "analyze_many", "analyze_file", "read_file", "load_samples", "FileSamples",
           "Result", "window", "find_peaks", "get_window", "periodogram", "welch", "csd",
           "coherence", "spectrogram", "stft", "istft", "check_COLA", "check_NOLA", "lombscargle", "SpectrogramStream",
           "TAGS",
           "set_threads", "get_threads", "fft", "ifft", "rfft", "irfft",
           "__version__"]

#: The version of the loaded library (``vesk4::version()``), e.g. "4.0.0".
__version__ = _version()

#: The mode tags, in the library's order: "F0" plain, "F8" "F16" "GX" windowed,
#: "F1" "F2" "F4" derivative, "FC" "FX" "FE" "FW" segmented.
TAGS = tuple(_known_tags())
