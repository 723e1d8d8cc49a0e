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
    printed = tool("paint", "--radius", radius, "--levels", levels, source, tmp_path / "tool.bmp")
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


@pytest.mark.parametrize("size,option", [((70, None), "--width=70"), ((None, 40), "--height=40"), (100, "--fit=100")])
def test_resize_equals_the_tool(tmp_path, tool, size, option):
    source = SAMPLES / "chelsea.jpg"
    # The package's resize is bilinear; the tool's default is a Lanczos filter.
    printed = tool("resize", option, "--filter=bilinear", source, tmp_path / "tool.bmp")
    assert printed.returncode == 0, printed.stderr
    np.testing.assert_array_equal(florwash.resize(florwash.read(source), size), pillow(tmp_path / "tool.bmp"))


def test_bad_arguments_are_value_errors():
    rgb = np.zeros((4, 4, 3), np.uint8)
    for call in (
        lambda: florwash.oil_paint(rgb, radius=0),
        lambda: florwash.oil_paint(rgb, levels=257),
        lambda: florwash.resize(rgb, (4, 4)),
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
    array = np.random.default_rng(1).integers(0, 256, size=(900, 1200, 3), dtype=np.uint8)
    painting = threading.Thread(target=florwash.oil_paint, args=(array,), kwargs={"threads": 1})
    start = last = time.perf_counter()
    longest = 0.0
    painting.start()
    while painting.is_alive():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    total = time.perf_counter() - start
    assert longest < total / 4, f"the main thread stood still for {longest:.3f} s of {total:.3f} s"
