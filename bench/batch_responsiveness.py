#!/usr/bin/python3
"""bench/batch_responsiveness.py [BUILD_DIR]: how soon a batch of large files
shows progress, and how soon Ctrl-C ends it.

Makes FILES (default 4) pictures of about 24 megapixels (samples/chelsea.jpg
resized to 6000 x 3990 by florwash itself), as BMP and as JPEG files, then for
each kind runs `florwash paint -j 2 --output-dir OUT FILE...` REPS times
(default 5) with standard error on a pseudo-terminal, as at a shell, and
measures:
  first output  from the start to the first byte of the progress display;
  interrupt     from a SIGINT, sent DELAY seconds (default 1.5) after the
                start while the files are being painted, to the exit.
Prints the median and the worst of each, the exit status, and how many files
were left in OUT other than whole ones finished before the signal.
"""
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
florwash = os.path.join(build, "cli", "florwash")
files = int(os.environ.get("FILES", "4"))
reps = int(os.environ.get("REPS", "5"))
delay = float(os.environ.get("DELAY", "1.5"))


def run_once(inputs, out):
    master, slave = pty.openpty()
    start = time.monotonic()
    process = subprocess.Popen([florwash, "paint", "-j", "2", "--output-dir", out] + inputs,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    first = None
    sent = None
    while True:
        now = time.monotonic()
        if sent is None and now - start >= delay:
            process.send_signal(signal.SIGINT)
            sent = time.monotonic()
        timeout = max(0.0, delay - (now - start)) if sent is None else 0.05
        ready, _, _ = select.select([master], [], [], timeout)
        if ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            if data and first is None:
                first = time.monotonic() - start
        if sent is not None and process.poll() is not None:
            ended = time.monotonic()
            break
    os.close(master)
    # Files finished before the signal stay, whole; anything else is left over.
    whole = os.path.getsize(inputs[0]) if inputs[0].endswith(".bmp") else None
    left = [name for name in (os.listdir(out) if os.path.isdir(out) else [])
            if name.startswith(".") or (whole is not None and os.path.getsize(os.path.join(out, name)) != whole)]
    return first, ended - sent, process.returncode, left


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(here, "..", "samples", "chelsea.jpg")
        big = os.path.join(work, "big.bmp")
        subprocess.run([florwash, "resize", source, big, "--width", "6000"], check=True)
        kinds = {}
        for extension in ("bmp", "jpg"):
            inputs = []
            for i in range(files):
                path = os.path.join(work, f"photo{i}.{extension}")
                subprocess.run([florwash, "convert", big, path], check=True)
                inputs.append(path)
            kinds[extension] = inputs
        print(f"{files} files of 6000 x 3990 pixels, florwash paint -j 2 --output-dir, "
              f"SIGINT {delay} s after the start, {reps} runs")
        for extension, inputs in kinds.items():
            firsts, interrupts, statuses, leftovers = [], [], set(), 0
            for rep in range(reps):
                out = os.path.join(work, f"out-{extension}-{rep}")
                first, interrupt, status, left = run_once(inputs, out)
                firsts.append(first if first is not None else float("inf"))
                interrupts.append(interrupt)
                statuses.add(status)
                leftovers += len(left)
            print(f"{extension.upper():4} first output: median {statistics.median(firsts) * 1000:6.1f} ms, "
                  f"worst {max(firsts) * 1000:6.1f} ms;  interrupt to exit: median "
                  f"{statistics.median(interrupts) * 1000:6.1f} ms, worst {max(interrupts) * 1000:6.1f} ms;  "
                  f"exit status {sorted(statuses)}, files left {leftovers}")


main()
