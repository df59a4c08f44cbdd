#!/usr/bin/env python3
"""Writes the hand-made seed inputs of fuzz/corpus/ in the byte layouts that
fuzz/analyzer_driver.hpp, fuzz/reader_driver.hpp, fuzz/cli_text_driver.hpp and
fuzz/readers_driver.hpp decode.  Seeds are named
seed-*; regression inputs found by fuzzing sit beside them and are kept."""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TYPES = {"double": 0, "long double": 1, "duon<double>": 2, "duon<long double>": 3}
WORDS = ["F0", "F1", "F2", "F4", "F8", "F16", "GX", "FC", "FX", "FE", "FW", "raw", " "]
SPECIAL = [0.0, "-0", 1.0, -1.0, 0.5, 1.5, 2.0, 3.0, "nan", "-nan", math.inf, -math.inf,
           "max", "-max", "min", "denorm", 1e-300, 1e300, -1e300, 1e-15, 1.472, 4.684,
           1.4719, 4.6841, 0.004, 800.0, 0.12, 0.54, 1e9, 2147483647.0, 2147483648.0,
           -2147483649.0]
CALLS = {"cooley": 0, "finish": 1, "f1": 2, "f2": 3, "f4": 4, "fc": 5, "fx": 6, "fe": 7,
         "fw": 8, "nfft": 9, "pad_factor": 10, "other": 11}


def parameter(v):
    """Selector byte(s) for a parameter value: a table entry, a grid value or
    the raw bit pattern."""
    if isinstance(v, str):
        return bytes([SPECIAL.index(v)])
    for i, s in enumerate(SPECIAL):
        if isinstance(s, float) and s == v and not (v == 0 and math.copysign(1, v) < 0):
            return bytes([i])
    if (v * 16) == int(v * 16) and -48 <= v * 16 <= 47:
        return bytes([int(v * 16) + 80])
    if v / 2.25 == int(v / 2.25) and 1 <= v / 2.25 <= 96:
        return bytes([int(v / 2.25) + 127])
    return bytes([224]) + struct.pack("<d", v)


def text(tokens, limit):
    """Count byte and tokens: words of the list, or a literal character."""
    assert len(tokens) <= limit
    out = bytes([len(tokens)])
    for t in tokens:
        if t in WORDS:
            out += bytes([WORDS.index(t)])
        else:
            out += bytes([13, ord(t)])
    return out


def call(name, *args):
    """One direct call: the method and its decoded arguments."""
    out = bytes([CALLS[name]])
    if name == "finish":
        inner, outer, tag = args
        out += parameter(inner) + parameter(outer) + text(tag, 2)
    elif name in ("fc", "fx", "fe", "fw"):
        out += parameter(args[0]) + parameter(args[1])
    elif name == "nfft":
        out += bytes([args[0]])  # selector of length_value (16: half of nfft)
    elif name == "pad_factor":
        out += parameter(args[0])
    elif name == "other":
        out += bytes([args[0]]) + (parameter(args[1]) if args[0] == 5 else b"")
    return out


def component(v):
    """Sample component byte: (b - 136) / 8 for ordinary values."""
    specials = {"nan": 0, "inf": 1, "-inf": 2, "max": 3, "denorm": 6, "huge": 12, "ldenorm": 13}
    if isinstance(v, str):
        return specials[v]
    b = int(round(v * 8)) + 136
    assert 16 <= b <= 255
    return b


def analyzer(element, form, n, p, mode, params, calls=(), samples=()):
    params = list(params) + [0.0] * (4 - len(params))
    out = bytes([TYPES[element] | (form << 2)])
    out += struct.pack("<H", n + 2) + struct.pack("<b", p)
    out += text(mode, 6)
    for v in params:
        out += parameter(v)
    out += bytes([len(calls)])
    slice_ = b"".join(calls)
    assert len(slice_) <= 12 * len(calls)
    out += slice_ + bytes(12 * len(calls) - len(slice_))
    out += bytes(component(v) for v in samples)
    return out


def reader(count, contents=b"", missing=False):
    return bytes([31 if missing else 0]) + struct.pack("<H", count + 3) + contents


def wave(count):
    return [round(4 * math.sin(0.7 * j) + 2 * math.cos(0.13 * j), 3) for j in range(count)]


def analyzer_seeds():
    seeds = {}
    short = wave(24)
    # The demonstration's construction.
    seeds["demo"] = analyzer("double", 2, 2500, 12, ["F0", " ", "raw"],
                             [0.004, 800.0, 0.12, 0.54], samples=[1.0, 0.875, 0.5])
    # Every tag, smoothed and raw, for every element type.
    for element in TYPES:
        tag_id = element.replace(" ", "_").replace("<", "_").replace(">", "")
        for tag in ["F0", "F1", "F2", "F4", "F8", "F16"]:
            seeds[f"{tag}-{tag_id}"] = analyzer(element, 0, 37, 6, [tag], [1.0, 1.5],
                                                samples=short)
            seeds[f"{tag}-raw-{tag_id}"] = analyzer(element, 0, 37, 6, [tag, "raw"],
                                                    [1.0, 1.5], samples=short)
        seeds[f"GX-{tag_id}"] = analyzer(element, 1, 40, 7, ["GX"], [4.5, 1.0, 1.5],
                                         samples=short)
        for tag in ["FC", "FX", "FE", "FW"]:
            sigma = 9.0 if tag != "FE" else 22.5
            seeds[f"{tag}-{tag_id}"] = analyzer(element, 2, 200, 2, [tag],
                                                [0.25, sigma, 1.0, 1.5], samples=short)
            seeds[f"{tag}-raw-{tag_id}"] = analyzer(element, 0, 120, 3, [tag, "raw"],
                                                    [-0.5, sigma], samples=short)
        seeds[f"empty-{tag_id}"] = analyzer(element, 0, 10, 3, [], [0.0, 0.0], samples=short)
        # The transform called directly on awkward values, against the plain one.
        seeds[f"cooley-awkward-{tag_id}"] = analyzer(
            element, 0, 256, 8, [], [0.0, 0.0], calls=[call("cooley"), call("cooley")],
            samples=["denorm", 1.0, "max", -2.5, "ldenorm", "huge", 0.125, -1.0, "inf", 3.0])
        # Segmented sums called directly, also adding to existing output.
        seeds[f"segmented-awkward-{tag_id}"] = analyzer(
            element, 0, 120, 3, [], [0.0, 0.0], calls=[
                call("pad_factor", 4.0), call("fc", 0.25, 4.5), call("nfft", 16),
                call("fw", -0.5, 4.5)],
            samples=["denorm", 1.0, 0.0, -2.5, "huge", 0.125, 3.0, -1.0, 0.5])
        # The finishing stage called directly on awkward values, raw and smoothed.
        seeds[f"finish-awkward-{tag_id}"] = analyzer(
            element, 0, 64, 6, [], [0.0, 0.0], calls=[
                call("finish", 1.0, 1.5, ["F0"]), call("finish", 2.25, 4.5, ["FW"]),
                call("other", 4), call("finish", 0.5, 2.0, ["F4"])],
            samples=["denorm", 1.0, 0.0, 0.0, -2.5, "huge", 0.125, 0.0, "max", 3.0, "nan"])
    # Refusals and defined results of bad input.
    seeds["negative-n"] = analyzer("double", 0, -1, 4, ["F0"], [1.0, 1.5])
    seeds["negative-n-segmented"] = analyzer("duon<double>", 0, -2, 4, ["FC"], [0.0, 4.5])
    seeds["p-31"] = analyzer("long double", 0, 16, 31, ["F0"], [1.0, 1.5])
    seeds["p-negative"] = analyzer("double", 0, 5, -7, ["F0", "raw"], [1.0, 1.5],
                                   samples=short)
    seeds["n-zero"] = analyzer("duon<long double>", 0, 0, 4, ["F1"], [1.0, 1.5])
    seeds["fold"] = analyzer("double", 0, 10, 2, ["F0"], [1.0, 1.5], samples=short)
    seeds["fold-window"] = analyzer("long double", 0, 100, 4, ["F16"], [1.0, 1.5],
                                    samples=short)
    seeds["F4-short"] = analyzer("double", 0, 8, 3, ["F4"], [1.0, 1.5], samples=short)
    seeds["F1-nine"] = analyzer("duon<double>", 0, 9, 0, ["F1", "F2"], [1.0, 1.5],
                                samples=short)
    seeds["widths-nan"] = analyzer("double", 0, 30, 5, ["F0"], ["nan", "nan"], samples=short)
    seeds["widths-inf"] = analyzer("double", 0, 30, 5, ["F0"], [math.inf, math.inf],
                                   samples=short)
    seeds["widths-wide"] = analyzer("double", 0, 30, 5, ["F0"], [10.0, 30.0], samples=short)
    seeds["widths-zero-segmented"] = analyzer("long double", 0, 50, 2, ["FX"], [0.0, 4.5],
                                              samples=short)
    seeds["sigma-too-large"] = analyzer("double", 0, 30, 3, ["FC"], [0.0, 31.5])
    seeds["sigma-equal-n"] = analyzer("double", 0, 36, 1, ["FW"], [0.0, 36.0], samples=short)
    seeds["sigma-nan"] = analyzer("double", 0, 30, 3, ["FE"], [0.0, "nan"])
    seeds["sigma-small"] = analyzer("double", 0, 30, 3, ["FC"], [0.0, 2.0])
    seeds["freq-outside"] = analyzer("duon<double>", 0, 60, 3, ["FC"], [1.0, 4.5])
    seeds["segment-longer-than-transform"] = analyzer("double", 0, 200, 0, ["FC"], [0.0, 9.0])
    seeds["samples-nonfinite"] = analyzer("double", 0, 64, 6, ["F0"], [1.0, 1.5],
                                          samples=["nan", 1.0, "inf", -2.0, "-inf", "max"])
    seeds["samples-extended"] = analyzer("long double", 2, 64, 2, ["FC"],
                                         [0.25, 4.5, 1.0, 1.5],
                                         samples=["huge", "ldenorm", 1.0, "denorm"])
    seeds["samples-nan-segmented"] = analyzer("duon<long double>", 2, 80, 3, ["FW"],
                                              [0.0, 4.5, 1.0, 1.5], samples=["nan", 1.0])
    seeds["mode-bytes"] = analyzer("double", 0, 20, 5, ["f", "0", "F", "raw", "\0", "1"],
                                   [1.0, 1.5], samples=short)
    # Direct calls on constructed objects.
    seeds["calls-F0"] = analyzer("double", 0, 40, 6, ["F0"], [1.0, 1.5], calls=[
        call("cooley"), call("finish", 1.0, 1.5, ["F2"]), call("f4"),
        call("fc", 0.25, 4.5)], samples=short)
    seeds["calls-lengths"] = analyzer("duon<double>", 0, 40, 6, ["F0", "raw"], [1.0, 1.5],
                                      calls=[call("nfft", 4), call("cooley"), call("nfft", 7),
                                             call("f2")], samples=short)
    seeds["calls-drop-output"] = analyzer("long double", 0, 40, 5, ["F1"], [1.0, 1.5], calls=[
        call("other", 2), call("finish", 1.0, 1.5, ["F0"]), call("other", 3),
        call("finish", 1.0, 1.5, ["F0"])], samples=short)
    seeds["calls-segmented"] = analyzer("duon<long double>", 2, 100, 2, ["FE"],
                                        [0.0, 22.5, 1.0, 1.5], calls=[
        call("fe", 0.5, 22.5), call("fw", -1.0, 4.5), call("finish", "nan", 0.0, ["FC"]),
        call("cooley")], samples=short)
    seeds["calls-pad-factor"] = analyzer("double", 0, 64, 6, ["F0"], [1.0, 1.5], calls=[
        call("pad_factor", 0.0), call("f1"), call("pad_factor", "nan"),
        call("finish", 1.0, 1.5, ["F4"])], samples=short)
    seeds["calls-empty-object"] = analyzer("double", 0, 16, 4, [], [0.0, 0.0], calls=[
        call("finish", 1.0, 1.5, ["FX"]), call("fx", 0.0, 4.5), call("f1"),
        call("finish", 1.0, 1.5, ["F0"])], samples=short)
    return seeds


def reader_seeds():
    lines = b"".join(b"%d %.4f\n" % (i, math.sin(i * 0.1)) for i in range(60))
    return {
        "lines": reader(50, lines),
        "short-file": reader(100, lines),
        "three-columns": reader(3, b"1 2 3\n4 5 6\n7 8 9\n"),
        "no-numbers": reader(4, b"x y\n1\n\n2 3\n"),
        "count-zero": reader(0, lines),
        "count-negative": reader(-3, lines),
        "missing": reader(10, missing=True),
        "empty-file": reader(5),
        "long-line": reader(4, b"1 " + b"7" * 6000 + b" 2\n3 4\n"),
        "huge-values": reader(4, b"1 1e39\n2 -1e39\n3 1e-46\n4 0x10\n"),
        "not-numbers": reader(3, b"1 inf\n2 nan\n3 -\n"),
        "nul-bytes": reader(3, b"1 2\0 3\n\0\n4 5"),
        "no-line-end": reader(2, b"1 2.5"),
    }


# The entries of column_texts() and rate_texts() in fuzz/cli_text_driver.hpp.
COLUMNS = ["", "1", "2", "3", "4", "5", "0", "9", "999999999", "1000000000", "01", " 2", "2 ",
           "1,2", "2,3", "3,1", "2,", ",2", "2,3,4", "time", "t", "re", "im", "value", "x",
           "re,im", "value,3", "#", "1 2", "-1", "+1", "Time"]
RATES = ["44100", "1", "0.5", "0", "-1", "1e-320", "1e308", "1e400", "inf", "nan", "abc", "",
         "5e-324", "2.5e9", "1,2", " 8"]
CLI_TYPES = ["double", "long-double", "complex", "complex-long-double"]
DELIMITERS = ["", "comma", "semicolon", "tab", "blank", ";", "auto", "pipe"]


def cli_text(contents, type="double", re="", im="", time="", rate=None, skip_bad=False,
             commas=False, delimiter=""):
    """Flags byte, the three column selectors, the rate selector, the file."""
    flags = skip_bad | CLI_TYPES.index(type) << 1 | commas << 3 | (rate is not None) << 4 | \
        DELIMITERS.index(delimiter) << 5
    selectors = [COLUMNS.index(re), COLUMNS.index(im), COLUMNS.index(time),
                 RATES.index(rate) if rate is not None else 0]
    return bytes([flags] + selectors) + contents


def cli_text_seeds():
    demo = b"".join(b"%.3f %.6f\n" % (i * 0.001, math.sin(i * 0.3)) for i in range(40))
    csv = b"time,re,im\n" + b"".join(b"%d,%d,%d\n" % (i, i % 5, -i) for i in range(20))
    return {
        "demo-columns": cli_text(demo, time="1"),
        "demo-default": cli_text(demo),
        "demo-long-double": cli_text(demo, type="long-double", re="2", time="1"),
        "csv-header": cli_text(csv, re="re", im="im", time="time"),
        "csv-complex": cli_text(csv, type="complex", re="2,3", im="3,1"),
        "csv-unknown-name": cli_text(csv, re="value"),
        "comments": cli_text(b"# made by hand\n\n# t x\n0 1\n1 2\n  # late comment\n2 3\n",
                             time="1"),
        "bad-fields": cli_text(b"0 1\n1 x\n2 3 4\n3\n4 1e999\n5 2\n", skip_bad=True),
        "bad-fields-strict": cli_text(b"0 1\n1 x\n2 3\n"),
        "crlf": cli_text(b"t\tvalue\r\n0\t1\r\n0.5\t2\r\n1\t3\r\n", re="value", time="t"),
        "empty": cli_text(b""),
        "only-comments": cli_text(b"# nothing\n#\n\n"),
        "header-only": cli_text(b"time value\n", re="value"),
        "huge-numbers": cli_text(b"-1e308 1e308\n0 -1e308\n1e308 4e-324\n", time="1",
                                 type="long-double"),
        "uneven-time": cli_text(b"0 1\n1 2\n3 3\n", time="1"),
        "blanks-to-commas": cli_text(b"1  2\t3\n4 5 6\n", re="3", commas=True),
        "rate": cli_text(demo, rate="44100"),
        "rate-and-time": cli_text(demo, rate="1", time="1"),
        "column-zero": cli_text(demo, re="0"),
        "column-missing": cli_text(demo, im="9"),
        "inf-nan": cli_text(b"1 inf\n2 -nan\n3 +2\n4 +-1\n", im="1"),
        "inf-nan-skipped": cli_text(b"1 inf\n2 -nan\n3 +2\n4 +-1\n", skip_bad=True),
        "quoted-header": cli_text(b'"time","value"\r\n"0","1.5"\r\n"1","2"\r\n', re="value", time="time"),
        "bom-semicolons": cli_text(b"\xef\xbb\xbft;re\n0;1\n1;2\n", re="re", time="t"),
        "quoted-line-ends": cli_text(b'"t\nx","re"\n"0",""""\n1,"2,3"\n2,4\n', re="2", skip_bad=True),
        "quote-not-closed": cli_text(b'0,"1\n2,3\n'),
        "utf16": cli_text(b"\xff\xfe0\x00 \x001\x00\n\x00"),
        "delimiter-given": cli_text(b"1;2,3\n4;5,6\n", re="3", delimiter="comma"),
        "delimiter-tab": cli_text(b"0\t\t1\n1\t\t2\n", re="3", delimiter="tab"),
    }


def readers(contents, request=0, skip_bad=False, extended=False, cut=0):
    """The readers driver's layout: the request selector, the first chunk's end, the file."""
    return bytes([request | (8 if skip_bad else 0) | (16 if extended else 0), cut]) + contents


def npy(descr, shape, data):
    """An .npy file as numpy.save writes it."""
    head = "{'descr': '%s', 'fortran_order': False, 'shape': %s, }" % (descr, shape)
    head += " " * ((64 - (10 + len(head) + 1) % 64) % 64) + "\n"
    return b"\x93NUMPY\x01\x00" + struct.pack("<H", len(head)) + head.encode() + data


def npz(members, compressed):
    """An .npz archive of the named .npy members."""
    import io
    import zipfile

    out = io.BytesIO()
    method = zipfile.ZIP_DEFLATED if compressed else zipfile.ZIP_STORED
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in members.items():
            z.writestr(name + ".npy", data)
    return out.getvalue()


def wav(frames, channels=1, rate=8000):
    """A 16-bit PCM WAV file."""
    import io
    import wave as wavefile

    out = io.BytesIO()
    with wavefile.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(0.3 * j))) for j in range(frames * channels)))
    return out.getvalue()


def readers_seeds():
    doubles = struct.pack("<4d", 1.5, -2.0, 0.25, 3.0)
    long_csv = b"t,value\n" + b"".join(b"%d,%d.%d\n" % (j, j % 7, j % 10) for j in range(60))
    return {
        "text-one-column": readers(b"1\n2\n3\n4\n", cut=3),
        "text-time-column": readers(b"0 1\n0.5 2\n1 3\n", request=2, cut=5),
        "csv-header-cut-in-a-record": readers(long_csv, request=1, cut=13),
        "csv-quoted-crlf": readers(b'"t","v"\r\n"0","1.5"\r\n"1","2\r\n3"\r\n', request=1, cut=9),
        "semicolons-by-name": readers(b"t;value\n0;1,5\n1;2\n", request=7, cut=10),
        "skip-bad": readers(b"1\nx\nnan\n4\n", skip_bad=True, cut=2),
        "bom-and-comments": readers(b"\xef\xbb\xbf# c\n1\n\n2\n", cut=1),
        "utf16": readers(b"\xff\xfe1\x00\n\x00"),
        "block-in-seconds": readers(b"".join(b"%d\n" % j for j in range(20)), request=3, cut=7),
        "npy-float64": readers(npy("<f8", "(4,)", doubles)),
        "npy-long-double": readers(npy("<f16", "(1,)", b"\x00" * 16), extended=True),
        "npy-header-cut": readers(npy("<f8", "(4,)", doubles)[:40]),
        "npy-claims-more": readers(npy("<f8", "(268435456,)", doubles)),
        "npz-deflated-x-y": readers(npz({"x": npy("<f8", "(4,)", doubles), "y": npy("<f8", "(4,)", doubles)}, True),
                                    request=6),
        "npz-stored-claims-more": readers(npz({"x": npy("<f8", "(268435456,)", doubles)}, False)),
        "wav-mono": readers(wav(64)),
        "wav-stereo-mixed": readers(wav(32, channels=2), request=5),
        "wav-block": readers(wav(64), request=4),
    }


def main():
    for kind, seeds in (("analyzer", analyzer_seeds()), ("reader", reader_seeds()),
                        ("cli_text", cli_text_seeds()), ("readers", readers_seeds())):
        directory = os.path.join(HERE, "corpus", kind)
        os.makedirs(directory, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(directory, "seed-" + name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
