"""dask_scaling.py [FILES] [REPS]: paints FILES (default 100) photo-like
1000 x 750 JPEG files with florwash.dask.paint_files (radius 5, 256 levels)
on a LocalCluster of one worker process and of two, one thread each, and
prints the median seconds of REPS runs (default 3) side by side. The
clusters are started before the clock starts. Run from the repository root
with the package importable and Debian's Python: /usr/bin/python3."""

import os
import statistics
import sys
import tempfile
import time
from collections import Counter
from concurrent.futures import ProcessPoolExecutor

import cv2
import numpy as np
from distributed import Client, LocalCluster, get_task_stream

import florwash
from florwash.dask import paint_files

FILES = int(sys.argv[1]) if len(sys.argv) > 1 else 100
REPS = int(sys.argv[2]) if len(sys.argv) > 2 else 3


def make_files(folder):
    photo = florwash.read(os.path.join(os.path.dirname(__file__), "..", "samples", "chelsea.jpg"))
    base = cv2.resize(photo, (1000, 750), interpolation=cv2.INTER_CUBIC)
    rng = np.random.default_rng(9)
    paths = []
    for index in range(FILES):
        grain = rng.integers(-8, 9, size=base.shape)
        path = os.path.join(folder, f"photo{index:04}.jpg")
        florwash.write(path, np.clip(base + grain, 0, 255).astype(np.uint8))
        paths.append(path)
    return paths


def seconds(workers, paths, output):
    """Median seconds, and how many of the last run's tasks each worker ran."""
    with LocalCluster(n_workers=workers, processes=True, threads_per_worker=1, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            times = []
            for _ in range(REPS):
                with get_task_stream(client) as stream:
                    start = time.perf_counter()
                    failures = paint_files(client, paths, output, radius=5, levels=256, show_progress=False)
                    times.append(time.perf_counter() - start)
                assert not failures, failures
            shares = sorted(Counter(task["worker"] for task in stream.data).values())
    return statistics.median(times), shares


def spin(_):
    count = 0
    while count < 10_000_000:
        count += 1


def parallelism():
    """What the machine gives this process now: the seconds of two busy
    processes at once over the seconds of one (1 on an idle machine with two
    free cores, 2 when only one core's time is to be had)."""
    with ProcessPoolExecutor(2) as pool:
        list(pool.map(int, [0, 0]))  # the processes started
        start = time.perf_counter()
        pool.submit(spin, 0).result()
        one = time.perf_counter() - start
        start = time.perf_counter()
        list(pool.map(spin, [0, 0]))
        two = time.perf_counter() - start
    return two / one


def main():
    with tempfile.TemporaryDirectory() as work:
        paths = make_files(work)
        output = os.path.join(work, "painted")
        os.mkdir(output)
        before = parallelism()
        one, _ = seconds(1, paths, output)
        two, shares = seconds(2, paths, output)
        after = parallelism()
    print(f"{FILES} files of 1000 x 750, median of {REPS} runs, {len(os.sched_getaffinity(0))} cores")
    print(f"| {'cluster':<34} | {'median s':>9} | {'files/s':>8} |")
    print(f"|{'-' * 36}|{'-' * 11}:|{'-' * 9}:|")
    for name, value in (("1 worker process, 1 thread", one), ("2 worker processes, 1 thread each", two)):
        print(f"| {name:<34} | {value:>9.3f} | {FILES / value:>8.1f} |")
    print(f"2 workers / 1 worker: {two / one:.2f}; tasks per worker with 2: {shares}")
    print(f"two busy processes / one, before and after: {before:.2f}, {after:.2f} (1.0: two free cores)")


if __name__ == "__main__":
    main()
