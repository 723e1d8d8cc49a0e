"""florwash for Python: BMP, PNG and JPEG pictures as numpy arrays, through the
same reading, writing and effects as the ``florwash`` tool.

Arrays are ``height x width x 3`` (RGB) or ``height x width x 4`` (RGBA, when
the file declares alpha), ``uint8``, in the channel order numpy, Pillow and
scikit-image use. OpenCV uses BGR: convert with ``array[..., ::-1]`` or
``cv2.cvtColor(array, cv2.COLOR_RGB2BGR)``.

Every decode, encode and effect runs with the GIL released, so Python threads
run them in parallel.
"""

from __future__ import annotations

import json
import os
import warnings
from typing import Optional, Tuple, Union

import numpy as np

from . import _florwash
from ._florwash import DEFAULT_LEVELS, DEFAULT_RADIUS, DecodeError, Error, FileError, LimitError

__all__ = [
    "DEFAULT_LEVELS",
    "DEFAULT_RADIUS",
    "DecodeError",
    "Error",
    "FileError",
    "LimitError",
    "TruncatedWarning",
    "info",
    "oil_paint",
    "paint_file",
    "paint_module",
    "read",
    "resize",
    "write",
]

PathLike = Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]
Source = Union[PathLike, bytes, bytearray, memoryview]


class TruncatedWarning(UserWarning):
    """Pixel data ended early; the missing pixels were read as white."""


def _path(path: PathLike) -> bytes:
    # File names are bytes to the operating system: any name works.
    if isinstance(path, (bytes, bytearray, memoryview)):
        raise TypeError("a path is a str or os.PathLike; bytes are a file's contents")
    return os.fsencode(path)


def _warn(text: str) -> None:
    if text:
        warnings.warn(text, TruncatedWarning, stacklevel=3)


def read(source: Source, *, strict: bool = False) -> np.ndarray:
    """Reads a BMP, PNG or JPEG picture: a path (``str`` or ``os.PathLike``)
    or the file's contents (``bytes``, ``bytearray``, ``memoryview``).

    Returns ``height x width x 3`` RGB, or ``x 4`` RGBA when the picture
    declares alpha. Pixel data that ends early warns (``TruncatedWarning``,
    with the tool's message) and reads as white, or raises ``DecodeError``
    with ``strict=True``.
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        if isinstance(source, memoryview) and not source.c_contiguous:
            source = source.tobytes()
        array, warning = _florwash.read_bytes(source, strict)
    else:
        array, warning = _florwash.read_path(_path(source), strict)
    _warn(warning)
    return array


def write(path: PathLike, array: np.ndarray, format: Optional[str] = None, quality: Optional[int] = None) -> None:
    """Writes array as BMP, PNG or JPEG, chosen by ``format`` ("bmp", "png",
    "jpeg") or else by the name's extension (.bmp, .dib, .png, .jpg, .jpeg,
    .jpe; BMP for a name without one; ValueError for any other), as the tool
    does. ``quality`` (1 ... 100, default 90) is for JPEG only. With the
    tool's output safety: the file is written to a
    temporary and renamed into place, so no partial file is ever left and an
    earlier file survives a failure. RGBA arrays keep their alpha in PNG and
    32-bit BMP files; JPEG drops it."""
    _florwash.write(_path(path), array, format, quality)


def _cores() -> int:
    return len(os.sched_getaffinity(0))


def oil_paint(
    array: np.ndarray, radius: int = DEFAULT_RADIUS, levels: int = DEFAULT_LEVELS, threads: Optional[int] = None
) -> np.ndarray:
    """The oil-paint effect of ``florwash paint --radius R --levels L``, byte
    for byte (the defaults are the tool's). ``threads`` defaults to every core this process may use; every
    thread count gives the same bytes. Alpha is carried over unchanged."""
    return _florwash.oil_paint(array, radius, levels, _cores() if threads is None else threads)


def paint_module(array: np.ndarray) -> np.ndarray:
    """The module's own paint filter (``florwash paint --module``), byte for
    byte."""
    return _florwash.paint_module(array)


Size = Union[int, Tuple[Optional[int], Optional[int]]]

# Resampling filters by name. Only "bilinear" (the library's Resample, which
# keeps the aspect ratio) exists yet.
_FILTERS = ("bilinear",)


def resize(array: np.ndarray, size: Size, filter: str = "bilinear") -> np.ndarray:
    """Resizes array, keeping its aspect ratio: ``size`` is the longer side
    (an int), ``(width, None)`` or ``(None, height)``. The result is RGB, or
    RGBA when array is, with alpha resampled like a colour."""
    if filter not in _FILTERS:
        raise ValueError(f"filter must be one of {', '.join(_FILTERS)}, not {filter!r}")
    mode, value = _resample_mode(size)
    array = np.asarray(array)
    if array.ndim == 3 and array.shape[2] == 4:
        colour = _florwash.resample(np.ascontiguousarray(array[..., :3]), mode, value)
        alpha = _florwash.resample(np.repeat(array[..., 3:], 3, axis=2), mode, value)
        return np.concatenate([colour, alpha[..., :1]], axis=2)
    return _florwash.resample(array, mode, value)


def _resample_mode(size: Size) -> Tuple[str, int]:
    if isinstance(size, int):
        return "F", size
    width, height = size
    if (width is None) == (height is None):
        raise ValueError("bilinear resizing keeps the aspect ratio: give (width, None) or (None, height)")
    return ("W", width) if width is not None else ("H", height)


def info(path: PathLike) -> dict:
    """What ``florwash info --json`` says of the file: the same object, from
    the headers alone."""
    return json.loads(_florwash.info_json(_path(path)))


def paint_file(
    input: PathLike,
    output: PathLike,
    radius: Optional[int] = None,
    levels: Optional[int] = None,
    *,
    module: bool = False,
    threads: int = 1,
    strict: bool = False,
) -> None:
    """Paints one file into another exactly as ``florwash paint`` does: the
    oil paint (radius and levels default to the tool's), or with
    ``module=True`` the module's filter; written with the tool's output
    safety. Raises ``Error`` with the tool's message."""
    problem, warning = _florwash.paint_file(_path(input), _path(output), module, radius, levels, threads, strict)
    _warn(warning)
    if problem is not None:
        raise Error(problem)
