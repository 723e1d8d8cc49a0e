"""cv2_timing.py FILE REPS: times OpenCV on one file, from memory
(cv2.imdecode of the file's bytes) and from the file (cv2.imread), in
milliseconds per run, for reader_compare.sh. Run with /usr/bin/python3."""
import sys
import time

import cv2
import numpy

path, reps = sys.argv[1], int(sys.argv[2])
data = numpy.fromfile(path, dtype=numpy.uint8)
for name, run in (('cv2.imdecode', lambda: cv2.imdecode(data, cv2.IMREAD_UNCHANGED)),
                  ('cv2.imread', lambda: cv2.imread(path, cv2.IMREAD_UNCHANGED))):
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        if run() is None:
            sys.exit(1)
        times.append((time.perf_counter() - start) * 1e3)
    print(name, ' '.join(f'{t:.3f}' for t in times))
