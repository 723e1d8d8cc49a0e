"""Installs the florwash package: pip builds the extension with CMake from
this repository (the folder above), for the Python that runs pip, and
installs it with the package's Python files. Nothing is downloaded:

    /usr/bin/python3 -m venv --system-site-packages .venv
    .venv/bin/pip install --no-build-isolation ./python

numpy (and, for florwash.dask, distributed) come from Debian's packages,
which the --system-site-packages environment sees."""

import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent


class CMakeExtension(build_ext):
    """Builds the florwash_python target with the library it needs, in
    build/python-package (outside the source folders), and copies the module
    where setuptools packs it."""

    def build_extension(self, extension):
        build = ROOT / "build" / "python-package"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DFLORWASH_BUILD_TESTS=OFF",
            "-DFLORWASH_BUILD_BENCHMARKS=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "florwash_python", "-j2"], check=True)
        built = next((build / "python" / "florwash").glob("_florwash*.so"))
        target = pathlib.Path(self.get_ext_fullpath(extension.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="florwash",
    version="1.0.0",
    description="BMP, PNG and JPEG pictures as numpy arrays, the oil paint and the module's paint filter",
    packages=["florwash"],
    package_data={"florwash": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("florwash._florwash", sources=[])],
    cmdclass={"build_ext": CMakeExtension},
    python_requires=">=3.9",
    zip_safe=False,
)
