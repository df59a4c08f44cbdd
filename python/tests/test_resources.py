"""Resources that cannot be had: under an address-space limit (RLIMIT_AS,
``ulimit -v``) an analysis that would not fit is refused before it starts
with a MemoryError naming the estimate and what the limit leaves, and one
that fits runs; a file too large to read is refused before it is read."""

import subprocess
import sys

_CHILD = """
import resource, numpy, vesk4
with open("/proc/self/statm") as statm:
    virtual = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (virtual + (300 << 20), resource.RLIM_INFINITY))
x = numpy.cos(0.3 * numpy.arange(1000))
assert vesk4.analyze(x, None, 16, "F0 raw").nfft == 65536
try:
    vesk4.analyze(x, None, 24, "F0 raw")
except MemoryError as e:
    print(e)
"""


def test_an_analysis_beyond_the_address_space_limit_is_refused_with_both_figures():
    done = subprocess.run([sys.executable, "-c", _CHILD], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    message = done.stdout.strip()
    assert message.startswith("the analysis needs about 896.0 MiB of memory"), message
    assert "the address-space limit of " in message and "(ulimit -v) leaves only" in message


_READ_CHILD = """
import resource, sys, vesk4
with open("/proc/self/statm") as statm:
    virtual = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (virtual + (30 << 20), resource.RLIM_INFINITY))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
try:
    vesk4.read_file(sys.argv[1])
except MemoryError as e:
    print(e)
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
"""


def test_a_file_too_large_to_read_is_refused_before_it_is_read(tmp_path):
    # 5 million samples of text: some 100 MiB as read, more than the 30 MiB
    # the limit leaves.
    path = tmp_path / "samples.txt"
    path.write_bytes(b"0.5\n" * 5_000_000)
    done = subprocess.run([sys.executable, "-c", _READ_CHILD, str(path)], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    message, grown = done.stdout.strip().split("\n")
    assert message.startswith(f"reading {path} needs about "), message
    assert "the address-space limit of " in message and message.endswith("(estimated before reading it)")
    assert int(grown) < 10 * 1024, f"the read took {grown} KiB before it was refused"
