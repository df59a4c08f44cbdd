#!/usr/bin/python3
"""Runs every benchmark of bench/ and writes the performance table of the docs.

    /usr/bin/python3 bench/run_all.py [--build build/rel] [--cores 2-5]
        [--only NAME ...] [--quick] [--no-write] [--from FILE]

Every benchmark prints its results as JSON lines, one object per line:
    {"table": ..., "case": ..., "ours": s, "reference": s, "reference_name": ...,
     "ratio": ours / reference, "target": max ratio or null, "cores": "2-5"}
The C++ programs (vesk4_bench and finish_bench, built in BUILD/bench when
Google Benchmark and FFTW are installed) and every bench/*_bench.py (run with
Debian's python3, PYTHONPATH=BUILD/python) run one after another on the same
cores (taskset -c CORES), so that ours and the reference of a line share them.
All lines go to BUILD/bench-results.jsonl; the table of docs/performance.md
between its two markers is rewritten from them (--no-write: printed only).
--quick runs fewer and shorter repetitions of the C++ programs; --from FILE
writes the table from the lines of an earlier run instead of running.
A benchmark that fails or prints no result line is reported and skipped.
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BEGIN = "<!-- bench-table:begin (written by bench/run_all.py) -->"
END = "<!-- bench-table:end -->"
KEYS = ("table", "case", "ours", "reference", "reference_name", "ratio", "target", "cores")

# The C++ programs and the arguments of a --quick run.
CXX = {
    "vesk4_bench": ["--benchmark_repetitions=3", "--benchmark_min_time=0.05"],
    "finish_bench": ["--benchmark_repetitions=2", "--benchmark_min_time=0.05"],
}


def result_lines(text):
    """The result objects among a program's output lines."""
    found = []
    for line in text.splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        try:
            obj = json.loads(line)
        except ValueError:
            continue
        if isinstance(obj, dict) and all(k in obj for k in KEYS):
            found.append(obj)
    return found


def commands(args):
    """(name, command, environment) of every benchmark."""
    env = dict(os.environ)
    python_dir = os.path.join(os.path.abspath(args.build), "python")
    env["PYTHONPATH"] = python_dir + os.pathsep + env.get("PYTHONPATH", "")
    env.setdefault("MPLBACKEND", "Agg")
    pin = ["taskset", "-c", args.cores]
    for name, quick in CXX.items():
        program = os.path.join(args.build, "bench", name)
        yield name, pin + [program] + (quick if args.quick else []), env, os.path.exists(program)
    for file in sorted(os.listdir(HERE)):
        if file.endswith("_bench.py"):
            yield file, pin + ["/usr/bin/python3", os.path.join(HERE, file)], env, True


def run_all(args):
    results, problems = [], []
    for name, command, env, present in commands(args):
        if args.only and not any(o in name for o in args.only):
            continue
        if not present:
            problems.append(f"{name}: not built (needs Google Benchmark and FFTW)")
            continue
        print(f"== {name}: {' '.join(command)}", file=sys.stderr, flush=True)
        done = subprocess.run(command, env=env, cwd=ROOT, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
        lines = result_lines(done.stdout)
        for line in lines:
            line["bench"] = name
        results.extend(lines)
        if done.returncode != 0:
            problems.append(f"{name}: exit status {done.returncode}: "
                            + (done.stderr.strip().splitlines() or [""])[-1])
        elif not lines:
            problems.append(f"{name}: no result lines")
        print(f"   {len(lines)} result lines", file=sys.stderr, flush=True)
    return results, problems


def number(seconds):
    """A time in the table's units."""
    if seconds is None:
        return "-"
    for scale, unit in ((1, "s"), (1e-3, "ms"), (1e-6, "us")):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def table(results):
    """The Markdown table of the results, grouped by table in order of appearance."""
    rows = ["| table | case | ours | reference | ratio | target | met | cores |",
            "|---|---|---|---|---|---|---|---|"]
    order = []
    for r in results:
        if r["table"] not in order:
            order.append(r["table"])
    for group in order:
        for r in (r for r in results if r["table"] == group):
            target = r["target"]
            met = "-" if target is None else ("yes" if r["ratio"] <= target else "**no**")
            rows.append(f"| {group} | {r['case']} | {number(r['ours'])} | "
                        f"{number(r['reference'])} ({r['reference_name']}) | "
                        f"{r['ratio']:.3f} | {'-' if target is None else f'{target:.3g}'} | "
                        f"{met} | {r['cores']} |")
    return "\n".join(rows)


def write_doc(path, text):
    with open(path) as f:
        doc = f.read()
    block = f"{BEGIN}\n{text}\n{END}"
    if BEGIN in doc and END in doc:
        head, rest = doc.split(BEGIN, 1)
        doc = head + block + rest.split(END, 1)[1]
    else:
        doc = doc.rstrip("\n") + "\n\n## Benchmark table\n\n" + block + "\n"
    temporary = path + ".new"
    with open(temporary, "w") as f:
        f.write(doc)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "rel"),
                        help="the build directory (default build/rel)")
    parser.add_argument("--cores", default="2-5", help="taskset cpu list (default 2-5)")
    parser.add_argument("--only", nargs="*", help="run only benchmarks whose name holds one of these")
    parser.add_argument("--quick", action="store_true", help="fewer, shorter C++ repetitions")
    parser.add_argument("--no-write", action="store_true", help="print the table only")
    parser.add_argument("--doc", default=os.path.join(ROOT, "docs", "performance.md"))
    parser.add_argument("--from", dest="source", help="result lines of an earlier run")
    args = parser.parse_args()
    if args.source:
        with open(args.source) as f:
            results, problems = result_lines(f.read()), []
    else:
        results, problems = run_all(args)
        with open(os.path.join(args.build, "bench-results.jsonl"), "w") as f:
            for r in results:
                f.write(json.dumps(r) + "\n")
    text = table(results)
    print(text)
    for p in problems:
        print(f"note: {p}", file=sys.stderr)
    if not args.no_write and results:
        write_doc(args.doc, text)
    return 0 if results else 1


if __name__ == "__main__":
    sys.exit(main())
