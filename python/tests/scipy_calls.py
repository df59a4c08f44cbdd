"""A generated matrix of calls of scipy.signal's spectral family, written as
scipy users write them: arguments positional up to some place and keywords
after it, defaults left out or spelled, every window, odd, prime and
power-of-two lengths, every average, mode, detrend, scaling and side, axes of
1-D to 3-D input, and two signals whose shapes broadcast.  Each case is a
function name, its positional arguments and its keywords; the data are made
from a seed, so a case is the same in every run."""

import inspect

import numpy
import scipy.signal

# Every window family of scipy's get_window, with its parameters; a float is Kaiser's beta.
SCIPY_WINDOWS = [
    "hann", "hamming", "boxcar", "blackman", "bartlett", "flattop", "parzen", "bohman",
    "blackmanharris", "nuttall", "barthann", "cosine", "exponential", "tukey", "taylor",
    "lanczos", "triang", ("kaiser", 8.6), ("gaussian", 7.0), ("general_gaussian", 1.5, 7.0),
    ("tukey", 0.25), ("dpss", 3.0), ("chebwin", 80.0), ("exponential", None, 3.0),
    ("general_cosine", [0.5, 0.5]), ("general_hamming", 0.7), 8.6, ("kaiser_bessel_derived", 4.0),
]
# The library's own windows: scipy is given their weights.
OWN_WINDOWS = ["F0", "F8", "F16", ("GX", 20.0)]
LENGTHS = [301, 257, 256, 211, 512, 97, 128]
DETRENDS = ["constant", "linear", False, "callable"]
DTYPES = [numpy.float64, numpy.float64, numpy.float32, numpy.complex128, numpy.int64,
          numpy.longdouble]
# (shape with n where the signal runs, axis)
LAYOUTS = [(("n",), -1), (("n",), 0), (("n", 3), 0), ((2, "n"), -1), ((2, "n"), 1),
           ((2, "n", 3), 1), ((2, "n", 3), -2), ((3, 2, "n"), 2), ((3, 2, "n"), -1)]
# (x's outer shape, y's outer shape): shapes other than the signal's axis that broadcast.
PAIRS = [((), ()), ((2,), (2,)), ((2,), ()), ((3, 1), (2,)), ((1,), (4,)), ((2, 3), (1, 3))]


def _median_detrend(a):
    return a - numpy.median(a, axis=-1, keepdims=True)


class Case:
    """One call: name, args, kwargs; own is the library's window when the
    window value is one scipy does not know (scipy gets its weights)."""

    def __init__(self, name, args, kwargs, note=""):
        self.name, self.args, self.kwargs, self.note = name, tuple(args), dict(kwargs), note

    def __repr__(self):
        return f"{self.name}[{self.note}]"


def signal(shape, n, dtype, seed):
    """Noise plus a tone, a level and a drift, of the given shape with n along 'n'."""
    rng = numpy.random.default_rng(seed)
    full = tuple(n if s == "n" else s for s in shape)
    axis = shape.index("n")
    j = numpy.arange(n).reshape([-1 if d == axis else 1 for d in range(len(full))])
    x = rng.standard_normal(full) + numpy.sin(0.37 * j) + 2.0 + 0.003 * j
    if numpy.dtype(dtype).kind == "c":
        x = x + 1j * rng.standard_normal(full)
    if numpy.dtype(dtype).kind == "i":
        x = numpy.round(10 * x)
    return x.astype(dtype)


def spell(name, values, style):
    """args and kwargs of a call of scipy.signal.<name> with these parameter
    values (a dict in signature order, absent ones at their defaults): style
    0 all keywords, 1 defaults left out, 2.. positional up to a place."""
    params = list(inspect.signature(getattr(scipy.signal, name)).parameters.values())
    required = [p.name for p in params if p.default is inspect.Parameter.empty]
    args, kwargs = [], {}
    place = len(required) if style < 2 else min(len(params), len(required) + style - 1)
    for i, p in enumerate(params):
        if p.name not in values:
            continue
        v = values[p.name]
        if i < place and all(q.name in values for q in params[:i]):
            args.append(v)
        elif style == 1 and p.default is not inspect.Parameter.empty and _same(v, p.default):
            continue
        else:
            kwargs[p.name] = v
    return args, kwargs


def _same(a, b):
    if isinstance(a, (numpy.ndarray, list)) or isinstance(b, (numpy.ndarray, list)):
        return False
    try:
        return type(a) is type(b) and bool(a == b)
    except Exception:
        return False


def _pick(seq, i, stride):
    return seq[(i * stride) % len(seq)]


def _window(i, stride=7):
    windows = SCIPY_WINDOWS + OWN_WINDOWS
    return _pick(windows, i, stride)


def _detrend(i):
    d = _pick(DETRENDS, i, 3)
    return _median_detrend if d == "callable" else d


def one_signal_cases(name, count, extra):
    """count calls of welch, spectrogram, stft or periodogram."""
    cases = []
    for i in range(count):
        shape, axis = _pick(LAYOUTS, i, 5)
        n = _pick(LENGTHS, i, 3)
        dtype = _pick(DTYPES, i, 5)
        values = {"x": ("signal", shape, n, dtype, i), "fs": _pick([1.0, 8000.0, 2.5, 44100], i, 1)}
        if name != "periodogram":
            nperseg = _pick([64, 31, 100, 128, 53, None], i, 5)
            values["window"] = _window(i)
            if nperseg is not None:
                values["nperseg"] = nperseg
            seg = nperseg or 256
            values["noverlap"] = _pick([None, seg // 2, seg // 3, 0, seg - 1], i, 3)
            values["nfft"] = _pick([None, None, seg + 7, 2 * seg, 256], i, 7)
        else:
            values["window"] = _pick(SCIPY_WINDOWS[:8] + OWN_WINDOWS + [None], i, 3)
            values["nfft"] = _pick([None, n + 5, n // 2, 512, 97], i, 3)
        values["detrend"] = _detrend(i) if name != "stft" else _pick([False, "constant", "linear"], i, 1)
        values["return_onesided"] = _pick([True, False, True], i, 1)
        values["axis"] = axis
        extra(values, i)
        args, kwargs = spell(name, values, i % 5)
        cases.append(Case(name, args, kwargs, f"{i}"))
    return cases


def two_signal_cases(name, count):
    """count calls of csd or coherence, the signals' shapes broadcast."""
    cases = []
    for i in range(count):
        xo, yo = _pick(PAIRS, i, 1)
        n = _pick(LENGTHS, i, 3)
        m = n if i % 4 else n - 13  # the shorter padded with zeros, as scipy pads
        axis = _pick([-1, "first"], i, 1)
        xs, ys = xo + ("n",), yo + ("n",)
        if axis == "first" and i % 3 == 0:
            xs, ys, axis = ("n",) + xo, ("n",) + yo, 0
        else:
            axis = -1
        dx, dy = _pick(DTYPES, i, 5), _pick(DTYPES, i, 2)
        values = {"x": ("signal", xs, n, dx, i), "y": ("signal", ys, m, dy, i + 1000),
                  "fs": _pick([1.0, 100.0, 3.0], i, 1), "window": _window(i, 5)}
        seg = _pick([64, 37, 128, None], i, 3)
        if seg is not None:
            values["nperseg"] = seg
        values["noverlap"] = _pick([None, (seg or 256) // 4, 0], i, 1)
        values["nfft"] = _pick([None, (seg or 256) + 3], i, 1)
        values["detrend"] = _detrend(i)
        if name == "csd":
            values["return_onesided"] = _pick([True, False], i, 1)
            values["scaling"] = _pick(["density", "spectrum"], i, 1)
            values["average"] = _pick(["mean", "median", "mean"], i, 1)
        values["axis"] = axis
        args, kwargs = spell(name, values, i % 5)
        cases.append(Case(name, args, kwargs, f"{i}"))
    return cases


def _welch_extra(values, i):
    values["scaling"] = _pick(["density", "spectrum"], i, 1)
    values["average"] = _pick(["mean", "median"], i // 2, 1)


def _spectrogram_extra(values, i):
    values["scaling"] = _pick(["density", "spectrum"], i, 1)
    values["mode"] = _pick(["psd", "complex", "magnitude", "angle", "phase"], i, 1)
    if values["mode"] in ("angle", "phase"):
        values["detrend"] = False  # the angle of a bin emptied by detrending is noise


def _stft_extra(values, i):
    values["boundary"] = _pick(["zeros", "even", "odd", "constant", None], i, 1)
    values["padded"] = _pick([True, False], i // 5, 1)
    values["scaling"] = _pick(["spectrum", "psd"], i // 3, 1)


def _periodogram_extra(values, i):
    values["scaling"] = _pick(["density", "spectrum"], i, 1)


def refusals():
    """Calls scipy refuses: the same exception type is expected."""
    x = ("signal", ("n",), 300, numpy.float64, 1)
    y = ("signal", ("n",), 300, numpy.float64, 2)
    calls = [
        ("welch", (x,), dict(nperseg=0)), ("welch", (x,), dict(nperseg=64, noverlap=64)),
        ("welch", (x,), dict(nperseg=64, nfft=32)), ("welch", (x,), dict(scaling="psd")),
        ("welch", (x,), dict(detrend="none")), ("welch", (x,), dict(average="max")),
        ("welch", (x,), dict(window=numpy.ones((4, 4)))),
        ("welch", (x,), dict(window=numpy.ones(400))),
        ("welch", (x,), dict(window=numpy.ones(64), nperseg=32)),
        ("welch", (x, 1.0, "hann", 64, 32, 64, "constant", True, "density", -1, "mean", 1), {}),
        ("welch", (x,), dict(window="nosuchwindow")), ("welch", (x,), dict(axis=3)),
        ("csd", (x, ("signal", (3, "n"), 300, numpy.float64, 3)), dict(axis=0)),
        ("csd", (("signal", (2, "n"), 300, numpy.float64, 3), ("signal", (3, "n"), 300, numpy.float64, 4)), {}),
        ("csd", (x, y, 1.0, "hann", 64, 32, 64, "constant", True, "density", -1, "mean", 0), {}),
        ("coherence", (x, y), dict(nperseg=64, noverlap=70)),
        ("coherence", (x, y, 1.0, "hann", 64, 32, 64, "constant", -1, 0), {}),
        ("spectrogram", (x,), dict(mode="power")), ("spectrogram", (x,), dict(nperseg=-1)),
        ("spectrogram", (x, 1.0, ("tukey", .25), 64, 8, 64, "constant", True, "density", -1, "psd", 0), {}),
        ("stft", (x,), dict(boundary="wrap")), ("stft", (x,), dict(scaling="density")),
        ("stft", (x,), dict(nperseg=64, noverlap=64)),
        ("stft", (("signal", ("n",), 10, numpy.float64, 1),), dict(nperseg=64, boundary="even")),
        ("periodogram", (x,), dict(window=numpy.ones(10))),
        ("periodogram", (x,), dict(scaling="power")),
        ("periodogram", (x, 1.0, "boxcar", None, "constant", True, "density", -1, 0), {}),
        ("check_COLA", ("hann", 0, 0), {}), ("check_COLA", ("hann", 64, 64), {}),
        ("check_COLA", (numpy.ones(10), 64, 32), {}), ("check_NOLA", ("hann", 64, -1), {}),
        ("check_NOLA", (numpy.ones((2, 2)), 2, 1), {}), ("check_NOLA", ("hann", 64, 32, 1e-10, 0), {}),
        ("lombscargle", (numpy.arange(5.0), numpy.arange(4.0), numpy.ones(3)), {}),
        ("lombscargle", (numpy.ones((2, 2)), numpy.ones((2, 2)), numpy.ones(3)), {}),
    ]
    return [Case(name, args, kwargs, f"refused {k}") for k, (name, args, kwargs) in enumerate(calls)]


def inverse_cases(count):
    """istft of scipy's stft of a signal, with the same settings."""
    cases = []
    for i in range(count):
        nperseg = _pick([64, 63, 100, 128, 37], i, 1)
        window = _pick(["hann", "hamming", "blackman", ("tukey", 0.5), "boxcar", "F16", ("kaiser", 5.0),
                        "bartlett", "cosine"], i, 2)
        noverlap = _pick([nperseg // 2, 3 * nperseg // 4, nperseg // 3, nperseg - 1], i, 3)
        nfft = _pick([None, nperseg + 5, 2 * nperseg], i, 1)
        boundary = _pick([True, False], i // 2, 1)
        onesided = _pick([True, True, False], i, 1)
        scaling = _pick(["spectrum", "psd"], i // 3, 1)
        layout = _pick([((-1, -2), ("n",)), ((-1, -2), (2, "n")), ((0, 1), ("n",)), ((1, 0), ("n",))], i, 1)
        values = {"Zxx": ("stft", layout, dict(fs=2.0, window=window, nperseg=nperseg,
                                              noverlap=noverlap, nfft=nfft,
                                              return_onesided=onesided, scaling=scaling,
                                              boundary="zeros" if boundary else None), i),
                  "fs": 2.0, "window": window, "nperseg": nperseg, "noverlap": noverlap,
                  "nfft": nfft, "input_onesided": onesided, "boundary": boundary,
                  "time_axis": layout[0][0], "freq_axis": layout[0][1], "scaling": scaling}
        args, kwargs = spell("istft", values, i % 5)
        cases.append(Case("istft", args, kwargs, f"{i}"))
    return cases


def condition_cases():
    cases = []
    windows = ["hann", "hamming", "boxcar", "blackman", "bartlett", ("tukey", 0.5), "flattop", "F8",
               ("kaiser", 3.0), "triang"]
    for k, window in enumerate(windows):
        for nperseg in (64, 65, 30):
            for noverlap in (0, nperseg // 2, 2 * nperseg // 3, nperseg - 1):
                for name in ("check_COLA", "check_NOLA"):
                    cases.append(Case(name, (window, nperseg, noverlap), {}, f"{k} {nperseg} {noverlap}"))
    return cases


def lombscargle_cases(count):
    cases = []
    for i in range(count):
        n, m = _pick([50, 101, 7], i, 1), _pick([40, 3, 200], i, 2)
        values = {"x": ("times", n, i), "y": ("signal", ("n",), n, numpy.float64, i),
                  "freqs": ("freqs", m), "precenter": bool(i % 2), "normalize": bool(i % 3 == 0)}
        args, kwargs = spell("lombscargle", values, i % 4)
        cases.append(Case("lombscargle", args, kwargs, f"{i}"))
    return cases


def all_cases():
    return (one_signal_cases("welch", 500, _welch_extra)
            + one_signal_cases("spectrogram", 450, _spectrogram_extra)
            + one_signal_cases("stft", 300, _stft_extra)
            + one_signal_cases("periodogram", 250, _periodogram_extra)
            + two_signal_cases("csd", 260) + two_signal_cases("coherence", 140)
            + inverse_cases(120) + condition_cases() + lombscargle_cases(40) + refusals())


def _own(window):
    return window in OWN_WINDOWS


def build(value, module):
    """A case's argument for module (scipy.signal gets the library's own
    windows as weights; the data are made the same for both)."""
    if isinstance(value, tuple) and value and value[0] == "signal":
        _, shape, n, dtype, seed = value
        return signal(shape, n, dtype, seed)
    if isinstance(value, tuple) and value and value[0] == "times":
        return numpy.sort(numpy.random.default_rng(value[2]).uniform(0, 20, value[1]))
    if isinstance(value, tuple) and value and value[0] == "freqs":
        return numpy.linspace(0.05, 6.0, value[1])
    if isinstance(value, tuple) and value and value[0] == "stft":
        _, (axes, shape), kw, seed = value
        kw = dict(kw)
        if _own(kw["window"]):
            import vesk4
            kw["window"] = vesk4.get_window(kw["window"], kw["nperseg"])
        x = signal(shape, 400, numpy.float64, seed)
        if not kw["return_onesided"]:
            x = x + 0.5j * signal(shape, 400, numpy.float64, seed + 1)
        _, _, Z = scipy.signal.stft(x, **kw)
        if axes == (0, 1):
            Z = numpy.moveaxis(Z, (-1, -2), (0, 1))
        elif axes == (1, 0):
            Z = numpy.moveaxis(Z, (-1, -2), (1, 0))
        return Z
    return value


def arguments(case, module):
    """args and kwargs of a case for scipy.signal or vesk4."""
    args = [build(a, module) for a in case.args]
    kwargs = {k: build(v, module) for k, v in case.kwargs.items()}
    if module is not scipy.signal:
        return args, kwargs
    sig = inspect.signature(getattr(scipy.signal, case.name))
    try:
        bound = sig.bind(*args, **kwargs)
    except TypeError:
        return args, kwargs
    if _own(bound.arguments.get("window")):
        weights = _weights(bound.arguments["window"], case, args, kwargs)
        bound.arguments["window"] = weights
        if case.name not in ("check_COLA", "check_NOLA", "istft") and (
                bound.arguments.get("nperseg") is not None or case.name == "stft"):
            bound.arguments["nperseg"] = len(weights)
        return list(bound.args), dict(bound.kwargs)
    return args, kwargs


def _weights(window, case, args, kwargs):
    """The library's window as scipy gets it: its weights at the length the
    call will use (nperseg, the signal's length for a periodogram)."""
    import vesk4
    sig = inspect.signature(getattr(scipy.signal, case.name))
    bound = sig.bind_partial(*args, **kwargs).arguments
    if case.name in ("check_COLA", "check_NOLA", "istft"):
        return vesk4.get_window(window, bound["nperseg"])
    x = numpy.asarray(bound["x"])
    axis = bound.get("axis", -1)
    n = x.shape[axis]
    if case.name == "periodogram":
        nfft = bound.get("nfft")
        return vesk4.get_window(window, n if nfft is None or nfft > n else nfft)
    if "y" in bound:
        n = max(n, numpy.asarray(bound["y"]).shape[axis])
    default = 256 if case.name in ("welch", "csd", "coherence", "spectrogram", "stft") else n
    nperseg = bound.get("nperseg", default)
    if nperseg is None:
        nperseg = default
    return vesk4.get_window(window, min(nperseg, n))
