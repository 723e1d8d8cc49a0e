#!/usr/bin/env python3
"""Runs every shell command the documentation shows, as a reader would.

Which blocks run: fenced code blocks whose language is sh (or bash, shell) in
README.md and docs/*.md. Blocks in any other language (console, text, cpp,
cmake, ...) are shown, not run. A sh block that cannot be run here is marked
on the line right before its fence with

    <!-- not run: the reason -->

and the reason is printed with every run, so the exempt list stays in sight.

How they run: each page in a fresh scratch copy of the repository (without
its build trees and .git), from the copy's root, with `build` links to the
real build tree's files, HOME inside the copy, `florwash` on PATH, and these sample
files beside the ones the repository holds (samples/rose.bmp,
samples/chelsea.jpg):

    in.bmp            samples/rose.bmp
    photo.jpg         samples/chelsea.jpg
    photos/           rose.bmp, tulip.bmp (both samples/rose.bmp), cat.jpg

The blocks of a page run in order, each in its own `bash` with `set -eo
pipefail`; variables a block exports are seen by the blocks after it, as in
one terminal. A block fails when it exits non-zero, and when any `florwash`
it runs on PATH ends in a usage error (status 2), even where the block
ignores the status.

Usage: run_doc_commands.py --source DIR --build DIR --tool FLORWASH --work DIR
                           [PAGE.md ...]
Without pages: README.md and docs/*.md of the source tree.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

RUN_LANGUAGES = {"sh", "bash", "shell"}
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([^\s`]*)")
NOT_RUN = re.compile(r"^\s*<!--\s*not run:\s*(.*?)\s*-->\s*$")
BLOCK_TIMEOUT_SECONDS = 300
# Variables bash sets for itself, never carried from one block to the next.
SHELL_OWN_VARIABLES = {"PWD", "OLDPWD", "SHLVL", "_"}


@dataclass
class Block:
    page: Path
    line: int  # of the opening fence, counted from 1
    language: str
    text: str
    not_run_reason: str | None


class PageError(Exception):
    pass


def read_blocks(page: Path) -> list[Block]:
    """The fenced code blocks of page, with their not-run markers."""
    lines = page.read_text(encoding="utf-8").splitlines()
    blocks = []
    marker: tuple[int, str] | None = None  # line and reason of a pending marker
    index = 0
    while index < len(lines):
        line = lines[index]
        found = NOT_RUN.match(line)
        if found:
            if not found.group(1):
                raise PageError(f"{page}:{index + 1}: a not-run marker needs its reason")
            marker = (index + 1, found.group(1))
            index += 1
            continue
        fence = FENCE.match(line)
        if not fence:
            if line.strip() and marker:
                raise PageError(f"{page}:{marker[0]}: a not-run marker must stand right before a sh block")
            index += 1
            continue
        indent, opening, language = fence.group(1), fence.group(2), fence.group(3).lower()
        start = index
        body = []
        index += 1
        while index < len(lines) and not lines[index].strip().startswith(opening):
            text = lines[index]
            body.append(text[len(indent) :] if text.startswith(indent) else text.lstrip())
            index += 1
        if index == len(lines):
            raise PageError(f"{page}:{start + 1}: code block never closed")
        index += 1
        reason = None
        if marker:
            if language not in RUN_LANGUAGES:
                raise PageError(f"{page}:{marker[0]}: a not-run marker must stand right before a sh block")
            reason = marker[1]
            marker = None
        blocks.append(Block(page, start + 1, language, "\n".join(body) + "\n", reason))
    if marker:
        raise PageError(f"{page}:{marker[0]}: a not-run marker must stand right before a sh block")
    return blocks


def build_tree_filter(source: Path, build: Path):
    """Leaves out .git, caches, the build trees at the top (build/,
    build-asan/, ...) and the build tree in use wherever it is."""

    def ignore(directory: str, names: list[str]) -> list[str]:
        top = Path(directory) == source
        return [
            name
            for name in names
            if name in (".git", "__pycache__")
            or (top and name.startswith("build"))
            or (Path(directory) / name).resolve() == build.resolve()
        ]

    return ignore


def mirror_build_tree(build: Path, mirror: Path, tool: Path) -> None:
    """mirror: links to everything in the build tree, but cli/florwash is a
    florwash that reports its usage errors, so the check holds for the tool
    by any name (florwash on PATH, build/cli/florwash, $PWD/build/cli on PATH)."""
    mirror.mkdir()
    for entry in build.resolve().iterdir():
        if entry.name != "cli":
            (mirror / entry.name).symlink_to(entry)
    cli = mirror / "cli"
    cli.mkdir()
    for entry in (build.resolve() / "cli").glob("*"):
        if entry.name != "florwash":
            (cli / entry.name).symlink_to(entry)
    wrapper = cli / "florwash"
    wrapper.write_text(
        "#!/bin/sh\n"
        f"'{tool.resolve()}' \"$@\"\n"
        "status=$?\n"
        'if [ "$status" -eq 2 ]; then echo "florwash $*" >> "$DOC_USAGE_ERRORS"; fi\n'
        'exit "$status"\n'
    )
    wrapper.chmod(0o755)


def make_scratch(source: Path, build: Path, tool: Path, root: Path) -> None:
    """A copy of the repository with the sample files and its build tree."""
    if root.exists():
        shutil.rmtree(root)
    shutil.copytree(source, root, ignore=build_tree_filter(source, build), symlinks=True)
    mirror_build_tree(build, root / "build", tool)
    (root / "home").mkdir()
    samples = root / "samples"
    shutil.copyfile(samples / "rose.bmp", root / "in.bmp")
    shutil.copyfile(samples / "chelsea.jpg", root / "photo.jpg")
    photos = root / "photos"
    photos.mkdir()
    shutil.copyfile(samples / "rose.bmp", photos / "rose.bmp")
    shutil.copyfile(samples / "rose.bmp", photos / "tulip.bmp")
    shutil.copyfile(samples / "chelsea.jpg", photos / "cat.jpg")


def base_environment(root: Path) -> dict[str, str]:
    environment = {
        name: value
        for name, value in os.environ.items()
        if name not in SHELL_OWN_VARIABLES and not name.startswith("DOC_") and name != "CDPATH"
    }
    environment["HOME"] = str(root / "home")
    environment["PATH"] = f"{root / 'build' / 'cli'}{os.pathsep}{os.environ.get('PATH', '')}"
    environment["DOC_USAGE_ERRORS"] = str(root / ".doc-usage-errors")
    return environment


def run_block(block: Block, root: Path, environment: dict[str, str]) -> tuple[str | None, dict[str, str]]:
    """Runs one block; returns the failure (None when it passed) and the
    environment the next block starts with."""
    usage_log = Path(environment["DOC_USAGE_ERRORS"])
    usage_log.unlink(missing_ok=True)
    saved = root / ".doc-environment"
    script = f"set -eo pipefail\n{block.text}\nenv -0 > '{saved}'\n"
    try:
        result = subprocess.run(
            ["bash", "-c", script],
            cwd=root,
            env=environment,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            timeout=BLOCK_TIMEOUT_SECONDS,
        )
        output = result.stdout.decode("utf-8", "replace")
        status = result.returncode
    except subprocess.TimeoutExpired:
        output, status = f"(still running after {BLOCK_TIMEOUT_SECONDS} s)", -1
    problems = []
    if status != 0:
        problems.append(f"exit status {status}")
    if usage_log.exists():
        problems.append("usage error from: " + usage_log.read_text().strip().replace("\n", "; "))
    if problems:
        return f"{', '.join(problems)}\n--- block ---\n{block.text}--- output ---\n{output}", environment
    following = dict(environment)
    for entry in saved.read_bytes().split(b"\0"):
        name, equals, value = entry.decode("utf-8", "replace").partition("=")
        if equals and name not in SHELL_OWN_VARIABLES:
            following[name] = value
    return None, following


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--tool", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("pages", type=Path, nargs="*")
    arguments = parser.parse_args()
    pages = arguments.pages or [arguments.source / "README.md", *sorted((arguments.source / "docs").glob("*.md"))]

    source = arguments.source.resolve()
    failures = []
    ran = 0
    for page in pages:
        try:
            blocks = [block for block in read_blocks(page) if block.language in RUN_LANGUAGES]
        except (PageError, OSError, UnicodeDecodeError) as error:
            failures.append(str(error))
            continue
        if not blocks:
            continue
        shown = page.resolve().relative_to(source) if page.resolve().is_relative_to(source) else Path(page.name)
        root = arguments.work / str(shown.with_suffix("")).replace(os.sep, "-")
        if any(not block.not_run_reason for block in blocks):
            make_scratch(arguments.source, arguments.build, arguments.tool, root)
        environment = base_environment(root)
        for block in blocks:
            where = f"{shown}:{block.line}"
            if block.not_run_reason:
                print(f"{where}: not run: {block.not_run_reason}")
                continue
            failure, environment = run_block(block, root, environment)
            ran += 1
            if failure:
                failures.append(f"{where}: {failure}")
                print(f"{where}: FAILED")
            else:
                print(f"{where}: ran")
    print(f"{ran} blocks run, {len(failures)} failed")
    for failure in failures:
        print(f"\n{failure}", file=sys.stderr)
    if ran == 0:
        print("no shell block was run: are the pages where they should be?", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
