#!/usr/bin/env python3
"""The documentation runner on small pages: it must pass what works and catch
a failing command, a usage error whose status the page ignores, and a
misused not-run marker.

Usage: run_doc_commands_test.py SOURCE_DIR FLORWASH
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RUNNER = Path(__file__).with_name("run_doc_commands.py")
SOURCE = Path(sys.argv[1]) if len(sys.argv) > 1 else Path()
TOOL = Path(sys.argv[2]) if len(sys.argv) > 2 else Path()

GOOD_PAGE = """# Good
```sh
florwash info in.bmp photos/cat.jpg
export PAINTED=painted.bmp
```
The variable is seen by the next block, and the sample files are there.
```sh
florwash convert in.bmp "$PAINTED"
test -s "$PAINTED" && test -s samples/rose.bmp && test -d "$HOME"
```
```text
florwash paint IN OUT
```
```console
$ false
```
<!-- not run: shows a command that needs a person at the keyboard -->
```sh
false
```
"""

# Each page must make the runner fail, with these words in its output.
FAILING_PAGES = [
    ("a failing command", "```sh\nflorwash info in.bmp\nflorwash info no-such.bmp\n```\n", "page.md:1: exit status 1"),
    (
        "a usage error whose status is ignored",
        "```sh\nflorwash paint --no-such-option in.bmp out.bmp || true\n```\n",
        "usage error from: florwash paint --no-such-option",
    ),
    ("a failing bash block", "Text.\n\n```bash\nexit 3\n```\n", "page.md:3: exit status 3"),
    ("a marker without its reason", "<!-- not run: -->\n```sh\ntrue\n```\n", "needs its reason"),
    ("a marker before a text block", "<!-- not run: no -->\n```text\ntrue\n```\n", "right before a sh block"),
    ("a block never closed", "```sh\ntrue\n", "never closed"),
]


def run(page_text: str) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as work:
        source = Path(work) / "source"
        (source / "samples").mkdir(parents=True)
        for sample in ("rose.bmp", "chelsea.jpg"):
            (source / "samples" / sample).write_bytes((SOURCE / "samples" / sample).read_bytes())
        build = Path(work) / "build"
        build.mkdir()
        page = Path(work) / "page.md"
        page.write_text(page_text)
        command = [sys.executable, str(RUNNER), "--source", str(source), "--build", str(build), "--tool", str(TOOL)]
        command += ["--work", str(Path(work) / "scratch"), str(page)]
        return subprocess.run(command, capture_output=True, text=True)


class RunnerTest(unittest.TestCase):
    def test_passes_a_page_whose_commands_work(self):
        result = run(GOOD_PAGE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("2 blocks run, 0 failed", result.stdout)
        self.assertIn("not run: shows a command that needs a person at the keyboard", result.stdout)

    def test_fails_a_page_with_a_fault(self):
        for name, page, words in FAILING_PAGES:
            with self.subTest(name):
                result = run(page)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(words, result.stdout + result.stderr)

    def test_fails_when_nothing_runs(self):
        result = run("```text\nflorwash paint IN OUT\n```\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("no shell block was run", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
