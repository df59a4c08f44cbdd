"""Files read by the readers both front ends share: a table of files (CSV as
spreadsheets write it, audio of several formats, standard input, numpy's
files) analysed by ``vesk4.analyze_file`` and by the ``vesk`` program, with
equal bits; and ``read_file`` against numpy on the same data."""

import ctypes
import ctypes.util
import os
import pathlib
import subprocess

import numpy
import pytest

import vesk4
from support import assert_same_bits


def _vesk_program():
    given = os.environ.get("VESK4_CLI_PROGRAM")
    if given:
        return pathlib.Path(given)
    dump = os.environ.get("VESK4_REFERENCE_DUMP")
    return pathlib.Path(dump).parent.parent / "cli" / "vesk" if dump else None


VESK = _vesk_program()
needs_vesk = pytest.mark.skipif(VESK is None or not VESK.exists(),
                                reason="the vesk program is not built beside the module")


class _Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


_SNDFILE = ctypes.util.find_library("sndfile")
FORMATS = {"wav": 0x010000 | 0x0002, "flac": 0x170000 | 0x0002, "aiff": 0x020000 | 0x0003,
           "iff": 0x060000 | 0x0002, "wav-float": 0x010000 | 0x0006}


def write_audio(path, frames, rate, kind):
    """frames (n, channels) through libsndfile."""
    lib = ctypes.CDLL(_SNDFILE)
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(_Info)]
    lib.sf_writef_double.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    frames = numpy.ascontiguousarray(frames, dtype=numpy.float64)
    info = _Info(0, rate, frames.shape[1], FORMATS[kind], 0, 0)
    handle = lib.sf_open(str(path).encode(), 0x20, ctypes.byref(info))
    assert handle, f"libsndfile cannot write {path}"
    lib.sf_writef_double(handle, frames.ctypes.data, frames.shape[0])
    lib.sf_close(handle)


def tones(n, channels):
    j = numpy.arange(n)
    return numpy.stack([0.5 * numpy.cos(0.31 * j + c) * 0.9 ** c for c in range(channels)], axis=1)


def _conventions_off():
    """vesk's options that switch its own conventions off, where it has them."""
    text = subprocess.run([str(VESK), "--help"], capture_output=True, text=True).stdout
    return (["--detrend", "none"] if "--detrend" in text else []) + \
        (["--sides", "two"] if "--sides" in text else [])


def vesk_table(args, stdin=None):
    """The finished spectrum of vesk's table: out_re and out_im as printed."""
    run = subprocess.run([str(VESK), *args, *_conventions_off()], input=stdin, capture_output=True)
    assert run.returncode == 0, run.stderr.decode()
    lines = [line for line in run.stdout.decode().splitlines() if line and not line.startswith("#")]
    names = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:]]
    return names, rows


def assert_table_is_result(names, rows, r, dtype):
    parse = numpy.longdouble if dtype == numpy.longdouble else float
    re = numpy.array([parse(row[names.index("re")]) for row in rows], dtype=dtype)
    im = numpy.array([parse(row[names.index("im")]) for row in rows], dtype=dtype)
    assert_same_bits(re, r.out_re, "out_re")
    assert_same_bits(im, r.out_im, "out_im")


SERIES = "1700,5\n1701,11\n1702,16\n1703,23\n1704,36\n1705,58\n1706,29\n1707,20\n"


def make_files(d):
    """The table: (file, vesk arguments, analyze_file keywords, piped)."""
    rows = []
    quoted = "".join(f'"{a}","{b}.0"\n' for a, b in (l.split(",") for l in SERIES.split()))
    (d / "quoted.csv").write_text('"YEAR","SUNACTIVITY"\n' + quoted)
    rows.append(("quoted.csv", ["--time", "YEAR", "--re", "SUNACTIVITY"], dict(time="YEAR", re="SUNACTIVITY")))
    (d / "bom.csv").write_bytes(b"\xef\xbb\xbfYEAR,SUNACTIVITY\n" + SERIES.encode())
    rows.append(("bom.csv", ["--time", "YEAR", "--re", "SUNACTIVITY"], dict(time="YEAR", re="SUNACTIVITY")))
    (d / "semicolons.csv").write_text("t;v\n" + SERIES.replace(",", ";"))
    rows.append(("semicolons.csv", ["--re", "v", "--start", "2"], dict(re="v", start=2)))
    (d / "crlf.csv").write_bytes(("a,b,c\r\n" + "".join(f"{j},{j * 0.1!r},{1 / (j + 1)!r}\r\n" for j in range(40))).encode())
    rows.append(("crlf.csv", ["--re", "b", "--im", "c", "--type", "long-double"],
                 dict(re="b", im="c", dtype=numpy.longdouble)))
    rows.append(("crlf.csv", ["--re", "1,2", "--im", "3", "--type", "complex"],
                 dict(re=(1, 2), im=3, dtype=numpy.complex128)))
    rows.append(("crlf.csv", ["--delimiter", "comma", "--skip-bad"], dict(delimiter=",", skip_bad=True)))
    write_audio(d / "a.wav", tones(300, 2), 8000, "wav")
    rows.append(("a.wav", ["--channel", "mix", "--start", "0.005", "--duration", "0.02"],
                 dict(channel="mix", start=0.005, duration=0.02)))
    write_audio(d / "a.flac", tones(300, 2), 8000, "flac")
    rows.append(("a.flac", ["--channel", "2"], dict(channel=2)))
    write_audio(d / "a.aiff", tones(257, 1), 44100, "aiff")
    rows.append(("a.aiff", [], {}))
    write_audio(d / "a.iff", tones(200, 1), 8000, "iff")
    rows.append(("a.iff", ["--duration", "100"], dict(duration=100)))
    write_audio(d / "float.dat", tones(128, 3), 16000, "wav-float")
    rows.append(("float.dat", ["--channel", "mix"], dict(channel="mix")))
    numpy.save(d / "a.npy", numpy.cos(0.2 * numpy.arange(100)) + 1j * numpy.sin(0.3 * numpy.arange(100)))
    rows.append(("a.npy", [], {}))
    numpy.savez_compressed(d / "b.npz", x=numpy.arange(50, dtype=numpy.int16), y=numpy.ones(50, numpy.float32) / 3,
                           z=numpy.arange(50.0))
    rows.append(("b.npz", ["--start", "5"], dict(start=5)))
    rows.append(("b.npz", ["--re", "z"], dict(re="z")))
    return rows


@needs_vesk
@pytest.mark.parametrize("mode, values, widths", [("F0 raw", (), []), ("F8", (1.0, 2.0), ["--widths", "1,2"])])
def test_both_front_ends_give_equal_bits(tmp_path, mode, values, widths):
    for name, args, keywords in make_files(tmp_path):
        path = tmp_path / name
        r = vesk4.analyze_file(path, None, mode, *values, **keywords)
        if r.element.startswith("complex"):
            continue  # compared part by part below
        names, rows = vesk_table([str(path), "--mode", mode, *widths, *args])
        assert_table_is_result(names, rows, r, r.out_re.dtype)
        # The same file on standard input, from a pipe.
        names, rows = vesk_table(["-", "--mode", mode, *widths, *args], stdin=path.read_bytes())
        assert_table_is_result(names, rows, r, r.out_re.dtype)


@needs_vesk
def test_complex_elements_equal_bits(tmp_path):
    rows = [row for row in make_files(tmp_path) if row[2].get("dtype") == numpy.complex128]
    assert rows
    for name, args, keywords in rows:
        r = vesk4.analyze_file(tmp_path / name, **keywords)
        names, table = vesk_table([str(tmp_path / name), *args])
        for part, column in (("real", "re_real"), ("imag", "re_imag")):
            printed = numpy.array([float(row[names.index(column)]) for row in table])
            assert_same_bits(printed, getattr(r.out_re, part).copy(), column)


def test_read_file_against_numpy(tmp_path):
    (tmp_path / "q.csv").write_text('"t","v ""volts"""\r\n' + "".join(f'"{j}","{j / 7!r}"\r\n' for j in range(9)))
    s = vesk4.read_file(tmp_path / "q.csv", time="t", re='v "volts"')
    numpy.testing.assert_array_equal(s.x, numpy.arange(9) / 7)
    assert s.y is None and s.d == 1.0 and s.skipped == 0
    s = vesk4.read_file(tmp_path / "q.csv", re=2, dtype=numpy.longdouble)
    assert s.x.dtype == numpy.longdouble
    assert_same_bits(s.x, numpy.array([numpy.longdouble(repr(j / 7)) for j in range(9)]), "long double")
    x = numpy.arange(20, dtype=numpy.longdouble) / 3
    numpy.save(tmp_path / "x.npy", x)
    s = vesk4.read_file(tmp_path / "x.npy", start=4, duration=10)
    assert_same_bits(s.x, x[4:14], "npy block")
    z = numpy.exp(1j * numpy.arange(6))
    numpy.savez(tmp_path / "z.npz", x=z, y=2 * z)
    s = vesk4.read_file(tmp_path / "z.npz")
    assert_same_bits(s.x, z, "x") and assert_same_bits(s.y, 2 * z, "y")
    r = vesk4.analyze_file(tmp_path / "z.npz")
    assert r.element == "complex"


def test_audio_block_and_channel_mean(tmp_path):
    frames = tones(400, 2)
    write_audio(tmp_path / "s.wav", frames, 8000, "wav-float")
    stored = frames.astype(numpy.float32).astype(numpy.float64)
    s = vesk4.read_file(tmp_path / "s.wav", channel="mix", start="0.01s", duration=0.02)
    assert s.d == 1 / 8000
    assert_same_bits(s.x, (stored[80:240, 0] + stored[80:240, 1]) / 2, "mean")
    s = vesk4.read_file(tmp_path / "s.wav", channel=2)
    assert_same_bits(s.x, stored[:, 1], "channel 2")


def test_refusals(tmp_path):
    (tmp_path / "nan.txt").write_text("0 1\n1 nan\n2 3\n")
    with pytest.raises(ValueError, match=r'nan.txt:2: column 2: "nan" is not a finite number \(skip_bad=True'):
        vesk4.analyze_file(tmp_path / "nan.txt")
    with pytest.warns(UserWarning, match="skipped 1 line with fields that are not numbers") as caught:
        r = vesk4.analyze_file(tmp_path / "nan.txt", skip_bad=True)
    assert caught[0].filename == __file__
    assert r.nfft == 2
    with pytest.raises(FileNotFoundError):
        vesk4.read_file(tmp_path / "absent.wav")
    with pytest.raises(ValueError, match="start=4 starts after the end: the file holds 2 samples"):
        vesk4.read_file(tmp_path / "nan.txt", start=4, skip_bad=True)
    with pytest.raises(ValueError, match="start=1.0s: seconds need the sample rate"):
        vesk4.read_file(tmp_path / "nan.txt", start="1.0s")
    with pytest.raises(ValueError, match="channel= chooses a channel of an audio file"):
        vesk4.read_file(tmp_path / "nan.txt", channel=1)
    with pytest.raises(ValueError, match="delimiter=: .* is not a delimiter"):
        vesk4.read_file(tmp_path / "nan.txt", delimiter="|")
    with pytest.raises(TypeError):
        vesk4.read_file(tmp_path / "nan.txt", re=1.5)
    (tmp_path / "esc.txt").write_text("0 1\n1 \x1b[31m\n")
    with pytest.raises(ValueError, match=r'"\\x1b\[31m" is not a number'):
        vesk4.read_file(tmp_path / "esc.txt")


def test_figures_before_the_read(tmp_path):
    (tmp_path / "a.txt").write_text("0 1\n1 2\n")
    o = vesk4._vesk4.ReadOptions()
    f = vesk4._vesk4.file_figures(str(tmp_path / "a.txt"), o)
    assert f == dict(kind="text", bytes=8, most_samples=4, rate=0, channels=0)
    write_audio(tmp_path / "a.flac", tones(100, 2), 8000, "flac")
    f = vesk4._vesk4.file_figures(str(tmp_path / "a.flac"), o)
    assert (f["kind"], f["most_samples"], f["rate"], f["channels"]) == ("audio", 100, 8000, 2)


def _slow_fifo(tmp_path, signals, handler):
    """A FIFO whose writer sends half the text, then SIGUSR1 to the main
    thread (reading it) `signals` times, then the rest; the reader's result."""
    import signal
    import threading
    import time

    fifo = tmp_path / "slow"
    os.mkfifo(fifo)
    main = threading.main_thread().ident
    done = threading.Event()

    def write():
        try:
            with open(fifo, "w") as f:
                f.write("1\n2\n")
                f.flush()
                for _ in range(signals):
                    time.sleep(0.02)
                    if done.is_set():
                        return  # the reader gave up
                    signal.pthread_kill(main, signal.SIGUSR1)
                f.write("3\n4\n")
        except BrokenPipeError:
            pass

    previous = signal.signal(signal.SIGUSR1, handler)
    writer = threading.Thread(target=write)
    writer.start()
    try:
        return vesk4.read_file(str(fifo))
    finally:
        done.set()
        writer.join()
        signal.signal(signal.SIGUSR1, previous)


def test_a_signal_during_a_slow_pipe_read_is_retried_or_raises_what_its_handler_raises(tmp_path):
    seen = []
    samples = _slow_fifo(tmp_path, 5, lambda *_: seen.append(1))
    assert list(samples.x) == [1, 2, 3, 4]
    assert seen, "no signal reached the handler"

    def interrupt(*_):
        raise KeyboardInterrupt

    (tmp_path / "slow").unlink()
    with pytest.raises(KeyboardInterrupt):
        _slow_fifo(tmp_path, 5, interrupt)


def test_the_default_column_passes_over_a_pandas_index_and_the_time_with_a_warning(tmp_path):
    path = tmp_path / "yearly.csv"
    activity = [5.0, 11.0, 16.0, 23.0, 36.0, 58.0, 29.0, 20.0, 10.0, 8.0]
    path.write_text(",YEAR,SUNACTIVITY\n" +
                    "".join(f"{j},{1700 + j}.0,{v}\n" for j, v in enumerate(activity)))
    with pytest.warns(UserWarning, match=r"the values are read from column 3 \(SUNACTIVITY\); "
                                         r"column 1 \(unnamed\) counts the rows"):
        samples = vesk4.read_file(str(path), time="YEAR")
    assert list(samples.x) == activity
