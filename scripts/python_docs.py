"""Writes the Python module's reference from its docstrings with pydoc, one
HTML page per module of the package, into the folder given; fails (exit 1)
naming every public module, class, function or method without a docstring.

Usage: python3 -W error scripts/python_docs.py OUTPUT_DIR  (vesk4 on PYTHONPATH)
"""
import importlib
import inspect
import os
import pkgutil
import pydoc
import sys
import warnings


def public(names):
    return [n for n in names if not n.startswith("_")]


def undocumented(module):
    """The public names of a module (and of its classes) without a docstring."""
    missing = []
    if not inspect.getdoc(module):
        missing.append(module.__name__)
    names = getattr(module, "__all__", None) or public(vars(module))
    for name in names:
        value = getattr(module, name)
        if inspect.ismodule(value) or not (inspect.isclass(value) or callable(value)):
            continue
        owner = getattr(value, "__module__", module.__name__) or module.__name__
        if not owner.startswith("vesk4"):
            continue  # imported from elsewhere
        if not inspect.getdoc(value):
            missing.append(f"{module.__name__}.{name}")
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if member.startswith("_") or not (callable(attribute) or isinstance(attribute, property)):
                    continue
                if not inspect.getdoc(attribute):
                    missing.append(f"{module.__name__}.{name}.{member}")
    return missing


def import_quietly(*names):
    """Imports third-party packages whose own imports warn (dask.array pulls in
    numba, whose llvmlite warns of a deprecation): their warnings, not ours."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        for name in names:
            try:
                importlib.import_module(name)
            except ImportError:
                pass


def main():
    out = sys.argv[1]
    import_quietly("dask.array", "dask.distributed", "xarray")
    os.makedirs(out, exist_ok=True)
    package = importlib.import_module("vesk4")
    modules = [package] + [importlib.import_module(f"vesk4.{m.name}")
                           for m in pkgutil.iter_modules(package.__path__)
                           if not m.name.startswith("_")]
    missing = []
    os.chdir(out)
    for module in modules:
        missing += undocumented(module)
        pydoc.writedoc(module)
    if missing:
        print("public names without a docstring:\n  " + "\n  ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
