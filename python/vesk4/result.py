"""``Result``: what one analysis leaves, with numpy's conventions."""

import numpy

from . import _vesk4, pickling

_COMPLEX_OF_PART = {
    numpy.dtype(numpy.float64): numpy.complex128,
    numpy.dtype(numpy.longdouble): numpy.clongdouble,
}

_SEGMENTED = ("FC", "FX", "FE", "FW")


def _read_only(a):
    """a if it is a read-only array, else a read-only view of it (the
    caller's array keeps its own flags)."""
    if isinstance(a, numpy.ndarray) and not a.flags.writeable:
        return a
    view = numpy.asarray(a).view()
    view.flags.writeable = False
    return view


class Result:
    """The members of one analyzer after construction, or of one analyzer per
    slice of an N-D input.

    re, im
        The transform of the staged (zero-padded or folded, possibly
        windowed) block in natural order, ``nfft`` entries: index k holds
        frequency k for k < nfft/2 and k - nfft above.  The segmented modes
        keep the n staged samples here instead.
    out_re, out_im
        The finished spectrum (raw-scaled or smoothed), ``nfft`` entries in
        centred order: zero frequency at index nfft // 2.
    nfft, pad_factor, rms, raw
        Transform length (the segment transform length in the segmented
        modes), N / n for a zero-padded block (else 1.0), RMS modulus of the
        input samples, and whether the mode asked for "raw".
    mode, element
        The mode text and the library's element type ("double",
        "long-double", "complex", "complex-long-double").
    shape, axis
        The shape of the slices: () for one block; for an N-D input the
        shape of its other axes, which ``rms`` has.  The four arrays keep
        the input's layout, as numpy.fft.fft(x, axis=axis) does: each
        slice's entries lie along ``axis`` (the input's analysed axis, made
        non-negative; the last for one block), the other axes around it.
    real_input
        Whether the samples were real (a real array, no y): then
        ``onesided_spectrum``, ``rfreqs``, ``peaks`` and ``plot`` take the
        one side 0 ... fs/2, as numpy.fft.rfft does.

    The four arrays are numpy arrays of float64, longdouble, complex128 or
    clongdouble; for complex elements each entry of ``re`` is itself a
    complex value (the "real part" of a complex sample).  Every attribute is
    read-only, and so are the arrays: straight from ``analyze`` of one block
    they are views of the analyzer's own arrays (no copy), each keeping the
    analyzer alive for as long as it exists; for an N-D input they hold the
    slices' members.  A Result pickles as its arrays and scalars, and a
    restored one holds copies; it is checked field against field
    (``vesk4.pickling``), and pickles, like every pickle, must come from a
    trusted source.  In a notebook a Result shows its plot.

    The values are reproducible to the last bit, not exact: their accuracy
    is that of the library's arithmetic, in the "Accuracy" table of docs/accuracy.md.
    """

    __slots__ = ("_re", "_im", "_out_re", "_out_im", "_nfft", "_pad_factor", "_rms", "_raw",
                 "_mode", "_element", "_real_input", "_axis")

    def __init__(self, re, im, out_re, out_im, nfft, pad_factor, rms, raw, mode, element,
                 real_input=False, axis=-1):
        """A result from its fields, checked against each other (ValueError
        when they do not fit); the arrays become read-only copies.  ``axis``
        is the axis of the four arrays along which each slice's entries lie."""
        ndim = numpy.ndim(out_re)
        axis = pickling.checked_axis(axis, ndim)
        moved = [numpy.moveaxis(a, axis, -1) if isinstance(a, numpy.ndarray) and a.ndim == ndim
                 else a for a in (re, im, out_re, out_im)]
        self._set(*pickling.checked_fields(*moved, nfft, pad_factor, rms, raw, mode, element,
                                           real_input))
        self._axis = None if axis == ndim - 1 else axis

    def _set(self, re, im, out_re, out_im, nfft, pad_factor, rms, raw, mode, element,
             real_input=False):
        self._re, self._im = _read_only(re), _read_only(im)
        self._out_re, self._out_im = _read_only(out_re), _read_only(out_im)
        self._nfft, self._pad_factor, self._raw = int(nfft), float(pad_factor), bool(raw)
        self._rms = float(rms) if numpy.ndim(rms) == 0 else _read_only(rms)
        self._mode, self._element = str(mode), str(element)
        self._real_input = bool(real_input)
        self._axis = None

    @classmethod
    def _from_analysis(cls, a, real_input=False):
        # The binding's fields are already read-only views and exact types:
        # set them as they are (the checks of __init__ cost a third of a
        # small call).
        r = cls.__new__(cls)
        (r._re, r._im, r._out_re, r._out_im, r._nfft, r._pad_factor, r._rms, r._raw, r._mode,
         r._element) = a.fields()
        r._real_input = bool(real_input)
        r._axis = None
        return r

    @classmethod
    def _from_slices(cls, members, shape, mode, real_input=False, axis=-1):
        """The members of analyze_slices_* (arrays of one row per slice) with
        the rows laid out in `shape`, each row's entries along `axis` of the
        arrays (normalised)."""
        arrays = [members[name].reshape(shape + members[name].shape[1:])
                  for name in ("re", "im", "out_re", "out_im")]
        result = cls.__new__(cls)
        result._set(*arrays, members["nfft"], members["pad_factor"], members["rms"].reshape(shape),
                    members["raw"], mode, members["element"], real_input)
        result._axis = None if axis in (-1, len(shape)) else axis
        return result

    def __reduce__(self):
        return (pickling.restore, (pickling.state(self),))

    def _placed(self, a):
        """An array of entries last, with them moved to ``axis`` (a view)."""
        return a if self._axis is None else numpy.moveaxis(a, -1, self._axis)

    re = property(lambda self: self._placed(self._re),
                  doc="Real parts of the transform (natural order, along ``axis``).")
    im = property(lambda self: self._placed(self._im),
                  doc="Imaginary parts of the transform (natural order, along ``axis``).")
    out_re = property(lambda self: self._placed(self._out_re),
                      doc="Real parts of the finished spectrum (centred order, along ``axis``).")
    out_im = property(lambda self: self._placed(self._out_im),
                      doc="Imaginary parts of the finished spectrum (centred order, along ``axis``).")
    axis = property(lambda self: self._out_re.ndim - 1 if self._axis is None else self._axis,
                    doc="The axis of the four arrays along which each slice's entries lie "
                        "(non-negative; the last for one block).")
    nfft = property(lambda self: self._nfft, doc="Transform length (segment length if segmented).")
    pad_factor = property(lambda self: self._pad_factor,
                          doc="N / n for a zero-padded block, else 1.0.")
    rms = property(lambda self: self._rms,
                   doc="RMS modulus of the input samples (an array of shape ``shape`` for "
                       "an N-D input).")
    raw = property(lambda self: self._raw, doc='Whether the mode asked for "raw".')
    mode = property(lambda self: self._mode, doc="The mode text.")
    element = property(lambda self: self._element, doc="The library's element type.")
    real_input = property(lambda self: self._real_input,
                          doc="Whether the samples were real (a real array and no y).")

    @property
    def shape(self):
        """The shape of the slices: () for one block, else the input's other axes."""
        return self._out_re.shape[:-1]

    def __repr__(self):
        slices = f" slices={self.shape}" if self.shape else f" rms={self.rms:.6g}"
        return (f"<vesk4.Result mode={self.mode!r} element={self.element} nfft={self.nfft} "
                f"pad_factor={self.pad_factor:.6g}{slices}>")

    def _repr_png_(self):
        """The plot of the magnitude in decibels as PNG bytes, for notebooks
        (None without matplotlib, so that the text form shows instead)."""
        from .plotting import png_of

        try:
            return png_of(self)
        except ImportError:
            return None

    def _complex(self, re, im, what):
        kind = _COMPLEX_OF_PART.get(re.dtype)
        if kind is None:
            raise TypeError(f"{what} is defined for real elements; with {self.element} elements "
                            "use the arrays of their parts")
        z = numpy.zeros(re.shape, dtype=kind)  # long double padding stays zero
        z.real, z.imag = re, im
        return z

    @property
    def transform(self):
        """re + 1j*im: the transform in natural order, as numpy.fft.fft(x, nfft)
        orders it (a new complex128 or clongdouble array; real elements only)."""
        if any(tag in self.mode.split() for tag in _SEGMENTED):
            raise ValueError(f"mode \"{_vesk4.printable(self.mode)}\" keeps the samples in re and "
                             "im, not a transform")
        return self._complex(self.re, self.im, "transform")

    @property
    def spectrum(self):
        """out_re + 1j*out_im: the finished spectrum in centred order, as
        numpy.fft.fftshift orders it (a new array; real elements only)."""
        return self._complex(self.out_re, self.out_im, "spectrum")

    def magnitude(self):
        """sqrt(|out_re|**2 + |out_im|**2) per bin as float64, for every element type."""
        re = numpy.abs(self.out_re).astype(numpy.float64)
        im = numpy.abs(self.out_im).astype(numpy.float64)
        return numpy.sqrt(re * re + im * im)

    def freqs(self, d=1.0):
        """The frequency of each bin of ``spectrum`` (centred order) in cycles
        per unit of the sample spacing d: the values of
        numpy.fft.fftshift(numpy.fft.fftfreq(nfft, d)), bit for bit."""
        d = float(d)
        if d == 0.0 or not numpy.isfinite(d):
            raise ValueError(f"sample spacing d = {d} must be finite and non-zero")
        return _vesk4.centred_frequencies(self.nfft, d)

    @property
    def onesided_spectrum(self):
        """The finished spectrum at frequencies 0 ... fs/2 (``nfft // 2 + 1``
        entries along ``axis``, as numpy.fft.rfft orders them; the last is
        the centred bin 0 read as +fs/2), for real input (ValueError otherwise)."""
        from .periodograms import result_onesided

        centred = numpy.moveaxis(self.spectrum, self.axis, -1)
        return numpy.moveaxis(result_onesided(self, centred), -1, self.axis)

    def rfreqs(self, d=1.0):
        """The frequencies of ``onesided_spectrum``: numpy.fft.rfftfreq(nfft, d)."""
        from .periodograms import result_rfreqs

        return result_rfreqs(self, d)

    def peaks(self, k=None, d=1.0):
        """The k strongest peaks of the magnitude (all when k is None) as
        ``vesk4.find_peaks`` gives them, over ``rfreqs(d)`` for real input
        (one side) and ``freqs(d)`` otherwise (centred order)."""
        from .periodograms import result_peaks

        return result_peaks(self, k, d)

    def plot(self, ax=None, db=True, d=1.0, logx=False, onesided=None, peaks=None):
        """Draw the spectrum's magnitude with matplotlib, in decibels (20
        log10, empty bins left out) or linear; on ``ax`` or on the axes of a
        new figure.  One-sided over ``rfreqs(d)`` for real input (unless
        ``onesided=False``), else over ``freqs(d)``; ``logx`` draws a log
        frequency axis (positive frequencies), ``peaks=k`` marks and labels
        the k strongest peaks (of one block).  An N-D result draws one line
        per slice, at most the first eight.  Returns the axes."""
        from .plotting import plot_spectrum

        return plot_spectrum(self, ax, db, d, logx, onesided, peaks)
