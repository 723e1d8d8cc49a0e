"""The effects against the tool's own output, and the GIL released."""

import threading
import time

import numpy as np
import pytest
from PIL import Image

import florwash
from conftest import FIXTURES, SAMPLES


def pillow(path):
    with Image.open(path) as image:
        return np.asarray(image.convert("RGBA" if image.mode == "RGBA" else "RGB"))


@pytest.mark.parametrize(
    "source,radius,levels",
    [(SAMPLES / "rose.bmp", 3, 32), (SAMPLES / "chelsea.jpg", 5, 256), (SAMPLES / "rose.bmp", 1, 2)],
)
def test_oil_paint_equals_the_tool_byte_for_byte(tmp_path, tool, source, radius, levels):
    # An array carries no resolution or profile; the tool keeps the file's
    # (chelsea.jpg has 28 dots per centimetre) unless told to strip them.
    printed = tool("paint", "--radius", radius, "--levels", levels, "--strip", source, tmp_path / "tool.bmp")
    assert printed.returncode == 0, printed.stderr
    painted = florwash.oil_paint(florwash.read(source), radius=radius, levels=levels, threads=2)
    florwash.write(tmp_path / "python.bmp", painted)
    assert (tmp_path / "python.bmp").read_bytes() == (tmp_path / "tool.bmp").read_bytes()
    np.testing.assert_array_equal(painted, pillow(tmp_path / "tool.bmp"))


def test_oil_paint_keeps_alpha_as_the_tool_does(tmp_path, tool):
    source = FIXTURES / "formats" / "png-truecolour-alpha-8.png"
    tool("paint", "--radius", 2, "--levels", 16, source, tmp_path / "tool.png")
    painted = florwash.oil_paint(florwash.read(source), radius=2, levels=16)
    assert painted.shape[2] == 4
    np.testing.assert_array_equal(painted, pillow(tmp_path / "tool.png"))


def test_oil_paint_of_one_colour_and_a_worked_case():
    flat = np.full((9, 7, 3), (10, 200, 30), np.uint8)
    np.testing.assert_array_equal(florwash.oil_paint(flat, radius=2, levels=8), flat)
    # Radius 1 over one row, 2 levels: black is level 0, white level 1. Each
    # pixel takes the colour most of its 3 columns hold (the edge pixel
    # repeated past the ends): B W B W W -> B B W W W.
    black, white = [0, 0, 0], [255, 255, 255]
    row = np.array([[black, white, black, white, white]], np.uint8)
    painted = florwash.oil_paint(row, radius=1, levels=2)
    np.testing.assert_array_equal(painted, [[black, black, white, white, white]])


def test_oil_paint_reads_any_layout_and_leaves_it_alone():
    # Painted in place from C-contiguous memory, converted once otherwise;
    # BGR paints as RGB does, its colours in its own order.
    rgba = florwash.read(FIXTURES / "formats" / "png-truecolour-alpha-8.png")
    expected = florwash.oil_paint(np.ascontiguousarray(rgba[..., :3]), radius=2, levels=16)
    before = rgba.copy()
    for layout in (rgba[..., :3], np.asfortranarray(rgba[..., :3]), rgba[..., :3].astype(np.int64)):
        np.testing.assert_array_equal(florwash.oil_paint(layout, radius=2, levels=16), expected)
    bgr = np.ascontiguousarray(rgba[..., 2::-1])
    np.testing.assert_array_equal(florwash.oil_paint(bgr, radius=2, levels=16), expected[..., ::-1])
    np.testing.assert_array_equal(rgba, before)


def test_paint_module_equals_the_tool(tmp_path, tool):
    source = SAMPLES / "rose.bmp"
    tool("paint", "--module", source, tmp_path / "tool.bmp")
    florwash.write(tmp_path / "python.bmp", florwash.paint_module(florwash.read(source)))
    assert (tmp_path / "python.bmp").read_bytes() == (tmp_path / "tool.bmp").read_bytes()


def test_defaults_are_the_tool_defaults(tmp_path, tool):
    source = SAMPLES / "rose.bmp"
    tool("paint", source, tmp_path / "tool.png")
    np.testing.assert_array_equal(florwash.oil_paint(florwash.read(source)), pillow(tmp_path / "tool.png"))
    florwash.paint_file(source, tmp_path / "python.png")
    assert (tmp_path / "python.png").read_bytes() == (tmp_path / "tool.png").read_bytes()


def test_paint_file_is_the_tool(tmp_path, tool):
    source = SAMPLES / "chelsea.jpg"
    tool("paint", "--radius", 4, "--levels", 64, source, tmp_path / "tool.png")
    florwash.paint_file(source, tmp_path / "python.png", radius=4, levels=64)
    np.testing.assert_array_equal(pillow(tmp_path / "python.png"), pillow(tmp_path / "tool.png"))
    with pytest.raises(florwash.Error, match="cannot read"):
        florwash.paint_file(tmp_path / "none.bmp", tmp_path / "x.bmp")


FILTERS = ("lanczos", "mitchell", "box", "bilinear")
SIZES = [((70, None), "--width=70"), ((None, 40), "--height=40"), (100, "--fit=100"), (300, "--fit=300")]


@pytest.mark.parametrize("filter", (*FILTERS, None))
@pytest.mark.parametrize("size,option", SIZES)
def test_resize_equals_the_tool(tmp_path, tool, filter, size, option):
    """Each filter, and without one the defaults, against the tool's output."""
    # A BMP source: the tool decodes a JPEG file it shrinks at a smaller size.
    source = SAMPLES / "rose.bmp"
    chosen = [] if filter is None else [f"--filter={filter}"]
    printed = tool("resize", option, *chosen, source, tmp_path / "tool.bmp")
    assert printed.returncode == 0, printed.stderr
    named = {} if filter is None else {"filter": filter.upper() if filter == "box" else filter}
    florwash.write(tmp_path / "python.bmp", florwash.resize(florwash.read(source), size, **named))
    assert (tmp_path / "python.bmp").read_bytes() == (tmp_path / "tool.bmp").read_bytes()


@pytest.mark.parametrize("filter", FILTERS)
def test_resize_with_alpha_equals_the_tool(tmp_path, tool, filter):
    rgba = np.random.default_rng(7).integers(0, 256, size=(23, 37, 4), dtype=np.uint8)
    rgba[:5, :, 3] = 0
    rgba[5:9, :, 3] = 255
    Image.fromarray(rgba, "RGBA").save(tmp_path / "source.png")
    printed = tool("resize", "--fit=16", f"--filter={filter}", tmp_path / "source.png", tmp_path / "tool.png")
    assert printed.returncode == 0, printed.stderr
    np.testing.assert_array_equal(florwash.resize(rgba, 16, filter=filter), pillow(tmp_path / "tool.png"))


def test_resize_to_width_and_height():
    # The box filter over whole blocks is their mean: 3 x 2 pixels each here,
    # chosen so that the means are whole numbers.
    blocks = np.array([[[10, 20, 30], [200, 100, 1]], [[250, 240, 230], [2, 6, 12]]], np.uint8)
    rgb = np.repeat(np.repeat(blocks, 2, axis=0), 3, axis=1).astype(np.int32)
    rgb[0::2, :, 0] += 1
    rgb[1::2, :, 0] -= 1
    rgb = rgb.astype(np.uint8)
    expected = rgb.reshape(2, 2, 2, 3, 3).mean(axis=(1, 3)).round().astype(np.uint8)
    np.testing.assert_array_equal(florwash.resize(rgb, (2, 2), filter="box"), expected)
    flat = np.full((9, 4, 3), (12, 34, 56), np.uint8)
    for filter in ("lanczos", "mitchell", "box"):
        np.testing.assert_array_equal(florwash.resize(flat, (13, 3), filter=filter), np.full((3, 13, 3), (12, 34, 56)))


def test_unknown_filter_is_the_tool_message(tmp_path, tool):
    printed = tool("resize", "--fit=4", "--filter=Cubic", SAMPLES / "rose.bmp", tmp_path / "x.bmp")
    assert printed.returncode == 2
    with pytest.raises(ValueError) as raised:
        florwash.resize(np.zeros((4, 4, 3), np.uint8), 4, filter="Cubic")
    assert "must be lanczos, mitchell, box or bilinear, not 'Cubic'" in str(raised.value)
    assert f"--{raised.value}" in printed.stderr


def test_bad_arguments_are_value_errors():
    rgb = np.zeros((4, 4, 3), np.uint8)
    for call in (
        lambda: florwash.oil_paint(rgb, radius=0),
        lambda: florwash.oil_paint(rgb, levels=257),
        lambda: florwash.resize(rgb, (4, 4), filter="bilinear"),
        lambda: florwash.resize(rgb, (0, 4)),
        lambda: florwash.resize(rgb, 4, filter="cubic"),
        lambda: florwash.write("x.jpg", rgb, quality=0),
        lambda: florwash.write("x.bmp", rgb, format="gif"),
    ):
        with pytest.raises(ValueError):
            call()


def test_python_runs_while_another_thread_paints():
    """The GIL is released while painting: the main thread keeps running
    Python code the whole time another thread paints. Were it held, the main
    thread would stand still for the whole paint. (Whether two threads then
    also paint faster depends on the cores the machine gives this process:
    bench/python_compare.py prints that.)"""
    # A paint of about a second, so that the scheduler's pauses on a busy
    # machine (a tenth of a second or more) stay far below half of it, while
    # a held GIL would stop the main thread for all of it.
    array = np.random.default_rng(1).integers(0, 256, size=(1800, 2400, 3), dtype=np.uint8)
    painting = threading.Thread(target=florwash.oil_paint, args=(array,), kwargs={"threads": 1})
    start = last = time.perf_counter()
    longest = 0.0
    painting.start()
    while painting.is_alive():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    total = time.perf_counter() - start
    assert longest < total / 2, f"the main thread stood still for {longest:.3f} s of {total:.3f} s"
