"""python_compare.py [REPS]: times the Python package side by side with
OpenCV and Pillow on a 12-megapixel (4000 x 3000) photo-like picture, in
seconds, medians of REPS runs (default 5):

- florwash.oil_paint(rgb, radius=5, levels=256) on every core and on one
  thread, beside cv2.xphoto.oilPainting(bgr, 5, 1) on as many, round by
  round (target: at most 0.1 x: the median of the rounds' ratios), and two
  Python threads painting one half each;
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


# After an OpenCV call, its pool threads keep spinning for a while and would
# take the cores from whatever ran next: the rounds pause this long, untimed.
OPENCV_SETTLES = 0.5


def measure(runs, reps=REPS, walls=None):
    """{name: function} -> [(name, median wall seconds, median CPU seconds)],
    the functions run in turn, round after round, so that a machine whose
    load changes weighs on all of them alike; a name starting with "cv2" is
    followed by a pause. CPU seconds are the calling thread's: for work done
    on one thread, a steadier measure on a shared machine than the wall
    clock (and blind to OpenCV's pool threads). walls, when given, receives
    every round's wall seconds by name."""
    walls = {} if walls is None else walls
    cpus = {name: [] for name in runs}
    for _ in range(reps):
        for name, run in runs.items():
            wall, cpu = time.perf_counter(), time.thread_time()
            run()
            cpus[name].append(time.thread_time() - cpu)
            walls.setdefault(name, []).append(time.perf_counter() - wall)
            if name.startswith("cv2"):
                time.sleep(OPENCV_SETTLES)
    return [(name, statistics.median(walls[name]), statistics.median(cpus[name])) for name in runs]


def paired_ratio(walls, ours, theirs):
    """The median of the round by round ratios of two runs' wall times."""
    return statistics.median(a / b for a, b in zip(walls[ours], walls[theirs]))


def photo_like():
    """The sample photograph stretched to 4000 x 3000 with some grain, so
    that the picture has a photograph's spread of colours."""
    small = florwash.read(ROOT / "samples" / "chelsea.jpg")
    large = cv2.resize(small, (4000, 3000), interpolation=cv2.INTER_CUBIC)
    grain = np.random.default_rng(5).integers(-6, 7, size=large.shape)
    return np.clip(large.astype(np.int16) + grain, 0, 255).astype(np.uint8)


def table(title, rows):
    print(f"\n{title}")
    print(f"| {'what':<46} | {'median s':>9} | {'x first':>8} | {'CPU s':>7} | {'x first':>8} |")
    print(f"|{'-' * 48}|{'-' * 11}:|{'-' * 9}:|{'-' * 8}:|{'-' * 9}:|")
    _, wall, cpu = rows[0]
    for name, seconds, used in rows:
        print(f"| {name:<46} | {seconds:>9.4f} | {seconds / wall:>8.3f} | {used:>7.3f} | {used / cpu:>8.3f} |")


def compare_reading(rgb):
    """florwash.read beside cv2.imread and Pillow, ahead of the oil paints:
    OpenCV's pool threads keep spinning for a while after a parallel call
    such as oilPainting, on the core florwash.read's second thread uses."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "photo.bmp")
        florwash.write(path, rgb)
        with open(path, "rb") as file:  # the file in the page cache for all
            file.read()
        rows = measure(
            {
                "florwash.read(path)": lambda: florwash.read(path),
                "cv2.imread(path)": lambda: cv2.imread(path),
                "np.asarray(Image.open(path))": lambda: np.asarray(Image.open(path)),
            },
            reps=REPS * 4,
        )
    table("Reading a 4000 x 3000 24-bit BMP file into an array", rows)
    (_, ours, _), (_, theirs, _), (_, pillow, _) = rows
    print(f"florwash.read / cv2.imread: {ours / theirs:.2f}, / Pillow: {ours / pillow:.2f} (target: below 1)")


def main():
    rgb = photo_like()
    bgr = np.ascontiguousarray(rgb[..., ::-1])
    cores = len(os.sched_getaffinity(0))
    print(f"{REPS} runs each; {cores} cores; {rgb.shape[1]} x {rgb.shape[0]} pixels")
    compare_reading(rgb)

    # The GIL released: two Python threads painting one half each, on one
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

    rows = measure({"one after the other": in_turn, "two threads at once": at_once})
    table("Two halves painted by two Python threads", rows)

    def opencv_one_thread():
        cv2.setNumThreads(1)
        cv2.xphoto.oilPainting(bgr, 5, 1)
        cv2.setNumThreads(-1)

    # Each paint beside OpenCV's in every round: the ratios are taken round
    # by round, so that the machine's drift during the run weighs on both.
    walls = {}
    rows = measure(
        {
            "cv2.xphoto.oilPainting(bgr, 5, 1)": lambda: cv2.xphoto.oilPainting(bgr, 5, 1),
            "florwash.oil_paint(rgb, radius=5, levels=256)": lambda: florwash.oil_paint(rgb, radius=5, levels=256),
            "cv2.xphoto.oilPainting, cv2.setNumThreads(1)": opencv_one_thread,
            "florwash.oil_paint(..., threads=1)": lambda: florwash.oil_paint(rgb, radius=5, levels=256, threads=1),
        },
        walls=walls,
    )
    table("Oil paint of an array", rows)
    (opencv, _, _), (every, _, _), (opencv_one, _, opencv_one_cpu), (one, _, one_cpu) = rows
    print(f"florwash / OpenCV, all cores each: {paired_ratio(walls, every, opencv):.3f} (target: at most 0.1)")
    print(f"florwash / OpenCV, one thread each: {paired_ratio(walls, one, opencv_one):.3f} (target: at most 0.1)")
    print(f"florwash / OpenCV, one thread each, CPU seconds: {one_cpu / opencv_one_cpu:.3f}")


if __name__ == "__main__":
    main()
