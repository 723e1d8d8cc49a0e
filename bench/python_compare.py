"""python_compare.py [REPS]: times the Python package side by side with
OpenCV and Pillow on a 12-megapixel (4000 x 3000) photo-like picture, in
seconds, medians of REPS runs (default 5):

- florwash.oil_paint(rgb, radius=5, levels=256) on every core and on one
  thread, beside cv2.xphoto.oilPainting(bgr, 5, 1) (target: at most 0.1 x);
- florwash.read of a 24-bit BMP file beside cv2.imread and
  np.asarray(Image.open(...)) (target: faster than both).

Run from the repository root with the package importable (installed, or
PYTHONPATH=build/python) and Debian's Python: /usr/bin/python3."""

import os
import pathlib
import statistics
import sys
import tempfile
import threading
import time

import cv2
import numpy as np
from PIL import Image

import florwash

ROOT = pathlib.Path(__file__).resolve().parent.parent
REPS = int(sys.argv[1]) if len(sys.argv) > 1 else 5


def median_seconds(run, reps=REPS):
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def photo_like():
    """The sample photograph stretched to 4000 x 3000 with some grain, so
    that the picture has a photograph's spread of colours."""
    small = florwash.read(ROOT / "samples" / "chelsea.jpg")
    large = cv2.resize(small, (4000, 3000), interpolation=cv2.INTER_CUBIC)
    grain = np.random.default_rng(5).integers(-6, 7, size=large.shape)
    return np.clip(large.astype(np.int16) + grain, 0, 255).astype(np.uint8)


def table(title, rows):
    print(f"\n{title}")
    print(f"| {'what':<46} | {'median s':>9} | {'x first':>8} |")
    print(f"|{'-' * 48}|{'-' * 11}:|{'-' * 9}:|")
    first = rows[0][1]
    for name, seconds in rows:
        print(f"| {name:<46} | {seconds:>9.4f} | {seconds / first:>8.3f} |")


def main():
    rgb = photo_like()
    bgr = np.ascontiguousarray(rgb[..., ::-1])
    cores = len(os.sched_getaffinity(0))
    print(f"{REPS} runs each; {cores} cores; {rgb.shape[1]} x {rgb.shape[0]} pixels")

    opencv = median_seconds(lambda: cv2.xphoto.oilPainting(bgr, 5, 1))
    every = median_seconds(lambda: florwash.oil_paint(rgb, radius=5, levels=256))
    one = median_seconds(lambda: florwash.oil_paint(rgb, radius=5, levels=256, threads=1))
    cv2.setNumThreads(1)
    opencv_one = median_seconds(lambda: cv2.xphoto.oilPainting(bgr, 5, 1))
    cv2.setNumThreads(-1)
    table(
        "Oil paint of an array",
        [
            ("cv2.xphoto.oilPainting(bgr, 5, 1)", opencv),
            ("florwash.oil_paint(rgb, radius=5, levels=256)", every),
            ("cv2.xphoto.oilPainting, cv2.setNumThreads(1)", opencv_one),
            ("florwash.oil_paint(..., threads=1)", one),
        ],
    )
    print(f"florwash / OpenCV, all cores each: {every / opencv:.3f} (target: at most 0.1)")
    print(f"florwash / OpenCV, one thread each: {one / opencv_one:.3f} (target: at most 0.1)")

    # The GIL released: two Python threads painting one array each, on one
    # thread each, beside the same two paints in turn.
    halves = [np.ascontiguousarray(rgb[:1500]), np.ascontiguousarray(rgb[1500:])]

    def in_turn():
        for half in halves:
            florwash.oil_paint(half, threads=1)

    def at_once():
        workers = [threading.Thread(target=florwash.oil_paint, args=(half,), kwargs={"threads": 1}) for half in halves]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    turns = median_seconds(in_turn)
    together = median_seconds(at_once)
    table("Two halves painted by two Python threads", [("one after the other", turns), ("two threads at once", together)])

    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "photo.bmp")
        florwash.write(path, rgb)
        with open(path, "rb") as file:  # the file in the page cache for all
            file.read()
        ours = median_seconds(lambda: florwash.read(path))
        theirs = median_seconds(lambda: cv2.imread(path))
        pillow = median_seconds(lambda: np.asarray(Image.open(path)))
    table(
        "Reading a 4000 x 3000 24-bit BMP file into an array",
        [("florwash.read(path)", ours), ("cv2.imread(path)", theirs), ("np.asarray(Image.open(path))", pillow)],
    )
    print(f"florwash.read / cv2.imread: {ours / theirs:.2f}, / Pillow: {ours / pillow:.2f} (target: below 1)")


if __name__ == "__main__":
    main()
