"""Spectrograms of signals that arrive in pieces: ``SpectrogramStream`` holds
the samples of the frame not yet complete and analyses each frame as soon as
its last sample is fed, by ``vesk4.spectrogram`` itself, so that the frames of
any chunking are the bits of the spectrogram of the whole signal; its
``mean()`` is the running Welch average in the one order of every average
(the bits of ``vesk4.welch`` on the samples so far)."""

import operator
import warnings

import numpy

from . import _vesk4
from .spectral import spectrogram as _spectrogram

_TUKEY = ("tukey", 0.25)


class SpectrogramStream:
    """The frames of a signal fed in chunks, as ``vesk4.spectrogram(x, fs,
    window, nperseg, noverlap, nfft, detrend, return_onesided, scaling,
    mode=mode)`` gives them for the whole signal x (scipy.signal's parameters
    and defaults: a ('tukey', 0.25) window, nperseg 256 (or the window's
    length), noverlap nperseg // 8).

    ``feed(x)`` takes the next samples and returns ``(t, Sxx)``: the times and
    the ``(nfreq, k)`` array of the k >= 0 frames they completed (frame i
    starts at sample i * (nperseg - noverlap) of the whole stream, its time
    ``(nperseg / 2 + i * step) / fs``).  ``mean()`` is ``vesk4.welch`` of the
    samples fed up to the last complete frame (mode 'psd'), ``frames`` the
    count of frames so far, ``f`` the frequencies.  At most one frame's
    samples are held between feeds.  A refused input (ValueError, TypeError)
    or Ctrl-C during a feed leaves the stream as it was before that feed.
    """

    def __init__(self, fs=1.0, window=_TUKEY, nperseg=None, noverlap=None, nfft=None,
                 detrend="constant", return_onesided=True, scaling="density", mode="psd"):
        if nperseg is None:
            nperseg = 256 if isinstance(window, (str, tuple)) else len(window)
        nperseg = operator.index(nperseg)
        if nperseg < 1:
            raise ValueError(f"nperseg = {nperseg} must be at least 1")
        noverlap = nperseg // 8 if noverlap is None else operator.index(noverlap)
        if not 0 <= noverlap < nperseg:
            raise ValueError(f"noverlap = {noverlap} must be at least 0 and less than nperseg = {nperseg}")
        self._options = dict(fs=fs, window=window, nperseg=nperseg, noverlap=noverlap, nfft=nfft,
                             detrend=detrend, return_onesided=return_onesided, scaling=scaling,
                             mode=mode)
        self._step = nperseg - noverlap
        self._held = None          # the samples from the start of the next frame
        self._frames = 0
        self._mean = None
        self._probe = {}           # per sample dtype: (f, result dtype)
        self._complex_said = False
        self.f = self._shape_of(numpy.dtype(numpy.float64))[0]   # refuses bad settings now

    @property
    def frames(self):
        """Frames analysed so far."""
        return self._frames

    def _spectrogram(self, x):
        o = self._options
        with warnings.catch_warnings():
            # Complex samples are two-sided: said once per stream, not once per feed.
            if numpy.iscomplexobj(x):
                if self._complex_said:
                    warnings.filterwarnings("ignore", message="Input data is complex")
                self._complex_said = True
            return _spectrogram(x, o["fs"], o["window"], o["nperseg"], o["noverlap"], o["nfft"],
                                o["detrend"], o["return_onesided"], o["scaling"], mode=o["mode"])

    def _shape_of(self, dtype):
        """The frequencies and the result's dtype for samples of dtype."""
        if dtype not in self._probe:
            f, _, s = self._spectrogram(numpy.zeros(self._options["nperseg"], dtype))
            self._probe[dtype] = (f, s.dtype)
        return self._probe[dtype]

    def _samples(self, x):
        x = numpy.asarray(x)
        if x.dtype.kind not in "biufc":
            raise TypeError(f"x: samples must be numbers, got dtype {x.dtype}")
        if x.ndim != 1:
            raise ValueError(f"x: samples must be one-dimensional, got shape {x.shape}")
        if self._held is not None:
            kind = self._held.dtype
            if numpy.result_type(kind, x.dtype) != kind:
                raise ValueError(f"x: the stream's samples are {kind}; {x.dtype} would change the "
                                 f"frames already given (convert it, or start a new stream)")
            return x.astype(kind, copy=False)
        if x.dtype.kind in "biu":
            x = x.astype(numpy.float64)
        return x

    def feed(self, x):
        """The frames the samples x complete: ``(t, Sxx)``, Sxx of shape (nfreq, k)."""
        x = self._samples(x)
        held = x if self._held is None else numpy.concatenate([self._held, x])
        nperseg, step = self._options["nperseg"], self._step
        k = 0 if held.shape[0] < nperseg else (held.shape[0] - nperseg) // step + 1
        f, dtype = self._shape_of(held.dtype)
        if k == 0:
            t, sxx = numpy.empty(0), numpy.empty((f.shape[0], 0), dtype)
        else:
            _, _, sxx = self._spectrogram(held[:nperseg + (k - 1) * step])
            first = self._frames
            t = (nperseg / 2 + numpy.arange(first, first + k) * step) / self._options["fs"]
        mean = self._mean
        if k and self._options["mode"] == "psd":
            if mean is None:
                mean = (_vesk4.FrameMeanLongDouble if sxx.dtype == numpy.longdouble
                        else _vesk4.FrameMeanDouble)(sxx.shape[0])
            mean.add(sxx.T)
        # Nothing above changed the stream: it takes the feed only now.
        self._mean = mean
        self._held = held[k * step:].copy()
        self._frames += k
        self.f = f
        return t, sxx

    def mean(self):
        """The mean of the frames so far (Welch's average, mode 'psd'):
        ``vesk4.welch`` of the samples up to the end of the last frame with
        the stream's parameters.  ValueError before the first frame."""
        if self._options["mode"] != "psd":
            raise ValueError(f"mean(): Welch's average is of 'psd' frames, the stream's mode is "
                             f"{self._options['mode']!r}")
        if self._mean is None:
            raise ValueError("mean(): no frame is complete yet")
        return self._mean.mean()
