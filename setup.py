"""The build step of the Python package (pyproject.toml): CMake builds the
extension and the libraries it needs (target vesk4_wheel, python/CMakeLists.txt),
and setuptools puts them beside the package's Python files.

The build folder is build/python-wheel, configured for the Python parts
alone, or the CMake build folder named by VESK4_BUILD_DIR (reused as it is,
e.g. VESK4_BUILD_DIR=build/release after the normal build).
CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default 3).
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    """The version of the library, from vesk/version.hpp."""
    text = (ROOT / "vesk" / "version.hpp").read_text()
    numbers = dict(re.findall(r"#define VESK4_VERSION_(MAJOR|MINOR|PATCH) (\d+)", text))
    return "{MAJOR}.{MINOR}.{PATCH}".format(**numbers)


class fresh_build_py(build_py):
    """Copies the package's Python files into a folder emptied first, so that
    a file removed from the sources does not linger in later wheels."""

    def run(self):
        shutil.rmtree(pathlib.Path(self.build_lib) / "vesk4", ignore_errors=True)
        super().run()


class cmake_build(build_ext):
    """Builds the extension with CMake instead of compiling its sources."""

    def build_extension(self, ext):
        build = os.environ.get("VESK4_BUILD_DIR")
        if build:
            build = pathlib.Path(build).resolve()
        else:
            build = ROOT / "build" / "python-wheel"
            subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build),
                            "-DCMAKE_BUILD_TYPE=Release", "-DVESK4_PARTS=frontend;python",
                            "-DVESK4_BUILD_TESTS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                           check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "3")
        subprocess.run(["cmake", "--build", str(build), "--target", "vesk4_wheel", "-j", jobs],
                       check=True)
        staged = build / "python" / "wheel" / "vesk4"
        extension = pathlib.Path(self.get_ext_fullpath(ext.name))
        built = list(staged.glob("_vesk4*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one extension in {staged}, found {built}")
        extension.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], extension)
        for library in staged.glob("lib*.so.*"):
            shutil.copy2(library, extension.parent / library.name)


setup(
    version=version(),
    packages=["vesk4"],
    package_dir={"vesk4": "python/vesk4"},
    package_data={"vesk4": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("vesk4._vesk4", sources=[])],
    cmdclass={"build_py": fresh_build_py, "build_ext": cmake_build},
    options={"build": {"build_base": "build/setuptools"},
             "egg_info": {"egg_base": "build/setuptools"}},
    zip_safe=False,
)
