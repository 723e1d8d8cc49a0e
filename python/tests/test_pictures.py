"""Reading and writing against Pillow's decoder, and the tool's messages."""

import struct
import warnings

import numpy as np
import pytest
from PIL import Image

import florwash
from conftest import FIXTURES, SAMPLES


def pillow(path, mode):
    with Image.open(path) as image:
        return np.asarray(image.convert(mode))


# (file, channels florwash gives): every BMP depth and header the fixtures
# hold, PNG colour types, JPEG sampling; RGBA where alpha is declared.
PICTURES = [
    (FIXTURES / "truecolor-24bit.bmp", 3),
    (FIXTURES / "indexed-1bit.bmp", 3),
    (FIXTURES / "indexed-4bit.bmp", 3),
    (FIXTURES / "indexed-8bit-v5-header.bmp", 3),
    (FIXTURES / "rgb565-v5-header.bmp", 3),
    (FIXTURES / "rgb555-v5-header.bmp", 3),
    (FIXTURES / "suite" / "pal8rle.bmp", 3),
    (SAMPLES / "rose.bmp", 3),
    (FIXTURES / "formats" / "png-truecolour-8.png", 3),
    (FIXTURES / "formats" / "png-indexed-8-interlaced.png", 3),
    (FIXTURES / "formats" / "png-grey-8.png", 3),
    (FIXTURES / "formats" / "png-truecolour-alpha-8.png", 4),
    (FIXTURES / "formats" / "jpeg-baseline-444.jpg", 3),
    (FIXTURES / "formats" / "jpeg-progressive-420.jpg", 3),
    (SAMPLES / "chelsea.jpg", 3),
]


@pytest.mark.parametrize("path,channels", PICTURES, ids=lambda value: getattr(value, "name", str(value)))
def test_read_matches_pillow_by_path_and_bytes(path, channels):
    expected = pillow(path, "RGBA" if channels == 4 else "RGB")
    array = florwash.read(path)
    assert array.dtype == np.uint8 and array.flags.c_contiguous
    assert array.shape == expected.shape
    # 5- and 6-bit channels widen to 8 bits by rounding here, by bit
    # replication in Pillow: one step apart at most.
    tolerance = 1 if "rgb5" in path.name else 0
    np.testing.assert_allclose(array, expected, atol=tolerance, rtol=0)
    np.testing.assert_array_equal(florwash.read(path.read_bytes()), array)
    np.testing.assert_array_equal(florwash.read(str(path)), array)


@pytest.mark.parametrize("channels", [3, 4])
def test_large_bmp_by_path_matches_pillow(tmp_path, channels):
    # Past a million pixels the array's memory is made while the file
    # decodes; the array must still be the picture, alpha or not.
    array = np.random.default_rng(3).integers(0, 256, size=(1100, 1000, channels), dtype=np.uint8)
    path = tmp_path / "large.bmp"
    florwash.write(path, array)
    np.testing.assert_array_equal(pillow(path, "RGBA" if channels == 4 else "RGB"), array)
    np.testing.assert_array_equal(florwash.read(path), array)


@pytest.mark.parametrize("name", ["out.bmp", "out.png"])
@pytest.mark.parametrize("channels", [3, 4])
def test_lossless_round_trip_through_pillow(tmp_path, name, channels):
    rng = np.random.default_rng(7)
    array = rng.integers(0, 256, size=(37, 53, channels), dtype=np.uint8)
    florwash.write(tmp_path / name, array)
    np.testing.assert_array_equal(pillow(tmp_path / name, "RGBA" if channels == 4 else "RGB"), array)
    np.testing.assert_array_equal(florwash.read(tmp_path / name), array)


def test_jpeg_written_at_the_quality_asked(tmp_path):
    rgb = florwash.read(SAMPLES / "chelsea.jpg")
    for quality in (30, 95):
        florwash.write(tmp_path / f"q{quality}.jpg", rgb, quality=quality)
    error = {q: np.abs(pillow(tmp_path / f"q{q}.jpg", "RGB").astype(int) - rgb).mean() for q in (30, 95)}
    assert error[95] < 2 < error[30] < 8
    assert (tmp_path / "q95.jpg").stat().st_size > (tmp_path / "q30.jpg").stat().st_size


def test_format_overrides_the_extension(tmp_path):
    florwash.write(tmp_path / "picture.bin", np.zeros((4, 5, 3), np.uint8), format="png")
    assert (tmp_path / "picture.bin").read_bytes().startswith(b"\x89PNG")


def test_arrays_of_any_layout_or_type_are_converted(tmp_path):
    rgb = florwash.read(SAMPLES / "rose.bmp")
    mirrored = rgb[:, ::-1]  # not C-contiguous
    florwash.write(tmp_path / "a.png", mirrored)
    florwash.write(tmp_path / "b.png", rgb.astype(np.float64)[:, ::-1])
    np.testing.assert_array_equal(pillow(tmp_path / "a.png", "RGB"), mirrored)
    np.testing.assert_array_equal(pillow(tmp_path / "b.png", "RGB"), mirrored)
    with pytest.raises(ValueError, match="height x width x 3"):
        florwash.write(tmp_path / "c.png", np.zeros((4, 5), np.uint8))


def bmp_24(width, height, pixel_bytes):
    """A BITMAPINFOHEADER 24-bit file holding pixel_bytes as its pixels."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixel_bytes), 0, 0, 54) + header + pixel_bytes


# (what to put at the path, the exception class): the tool's message for the
# same file must be the exception's text.
ERRORS = [
    (None, florwash.FileError),  # no such file
    ("directory", florwash.FileError),
    (b"", florwash.FileError),
    (b"just some text\n", florwash.DecodeError),
    (b"GIF89a" + bytes(20), florwash.DecodeError),
    (bmp_24(4, 4, b"")[:30], florwash.DecodeError),  # headers cut short
    (bmp_24(-3, 2, bytes(24)), florwash.DecodeError),  # negative width
    (bmp_24(100000, 100000, b""), florwash.LimitError),
    (b"\x89PNG\r\n\x1a\n" + bytes(30), florwash.DecodeError),
]


@pytest.mark.parametrize("content,kind", ERRORS)
def test_errors_carry_the_tool_message(tmp_path, tool, content, kind):
    path = tmp_path / "picture"
    if content == "directory":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    with pytest.raises(kind) as raised:
        florwash.read(path)
    assert isinstance(raised.value, florwash.Error)
    printed = tool("convert", path, tmp_path / "out.bmp")
    assert printed.returncode == 1
    assert printed.stderr == f"florwash: {raised.value}\n"
    assert str(path) in str(raised.value)


def test_file_error_is_an_os_error():
    with pytest.raises(OSError):
        florwash.read("/nonexistent/picture.bmp")


def test_truncated_pixels_warn_or_raise_with_strict(tmp_path, tool):
    # 2 x 2 pixels: rows of 8 bytes (6 + padding), the second row missing.
    path = tmp_path / "cut.bmp"
    path.write_bytes(bmp_24(2, 2, bytes([0, 0, 255, 0, 255, 0, 0, 0]))[: 54 + 8])
    with pytest.warns(florwash.TruncatedWarning) as caught:
        array = florwash.read(path)
    # Bottom-up: the one stored row is the bottom one; the missing top is white.
    np.testing.assert_array_equal(array, [[[255] * 3] * 2, [[255, 0, 0], [0, 255, 0]]])
    printed = tool("convert", path, tmp_path / "out.bmp")
    assert printed.returncode == 0
    assert printed.stderr == f"florwash: {caught[0].message}\n"
    with pytest.raises(florwash.DecodeError) as raised:
        florwash.read(path, strict=True)
    printed = tool("convert", "--strict", path, tmp_path / "out.bmp")
    assert printed.stderr == f"florwash: {raised.value}\n"


@pytest.mark.parametrize("name,options", [("out.gif", {}), ("out.png", {"quality": 80})])
def test_writes_the_tool_refuses_are_value_errors(tmp_path, tool, name, options):
    with pytest.raises(ValueError) as raised:
        florwash.write(tmp_path / name, np.zeros((2, 2, 3), np.uint8), **options)
    arguments = [f"--{key}={value}" for key, value in options.items()]
    printed = tool("convert", *arguments, SAMPLES / "rose.bmp", tmp_path / name)
    assert printed.returncode == 2
    assert f"florwash: {raised.value}" in printed.stderr
    assert not (tmp_path / name).exists()


def test_write_failure_keeps_nothing_and_names_the_file(tmp_path, tool):
    target = tmp_path / "missing" / "out.bmp"
    with pytest.raises(florwash.FileError) as raised:
        florwash.write(target, np.zeros((2, 2, 3), np.uint8))
    printed = tool("convert", SAMPLES / "rose.bmp", target)
    assert printed.stderr == f"florwash: {raised.value}\n"


def test_write_replaces_an_existing_file_whole(tmp_path):
    target = tmp_path / "out.bmp"
    target.write_bytes(b"old")
    florwash.write(target, np.full((3, 2, 3), 9, np.uint8))
    np.testing.assert_array_equal(pillow(target, "RGB"), np.full((3, 2, 3), 9))
    assert [p.name for p in tmp_path.iterdir()] == ["out.bmp"]  # no temporary left


@pytest.mark.parametrize(
    "path", [SAMPLES / "rose.bmp", FIXTURES / "formats" / "png-truecolour-alpha-8.png", "/nonexistent.bmp"]
)
def test_info_is_the_tool_json(tool, path):
    import json

    printed = tool("info", "--json", path)
    assert florwash.info(path) == json.loads(printed.stdout)


def test_no_warning_for_whole_files():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        florwash.read(SAMPLES / "rose.bmp")
