"""The result line every benchmark prints, one JSON object per line on stdout
(bench/run_all.py reads them and writes the table of docs/performance.md)."""

import json
import os


def cpu_list():
    """The cores this process may run on, as taskset writes them ("2-5,7")."""
    cores = sorted(os.sched_getaffinity(0))
    runs, start = [], None
    for k, core in enumerate(cores):
        if start is None:
            start = core
        if k + 1 == len(cores) or cores[k + 1] != core + 1:
            runs.append(str(start) if start == core else f"{start}-{core}")
            start = None
    return ",".join(runs)


def emit(table, case, ours, reference, reference_name, target=None, cores=None):
    """Prints one result: seconds of ours and of the reference measured in the
    same run, their ratio and the target ratio (None: no target)."""
    print(json.dumps({"table": table, "case": case, "ours": ours, "reference": reference,
                      "reference_name": reference_name, "ratio": ours / reference,
                      "target": target, "cores": cores or cpu_list()}), flush=True)
