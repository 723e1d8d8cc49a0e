"""Shared helpers: the repository's fixtures and the built tool, whose
messages and outputs the package must match."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"
SAMPLES = ROOT / "samples"


def tool_path() -> pathlib.Path:
    return pathlib.Path(os.environ.get("FLORWASH_CLI", ROOT / "build" / "cli" / "florwash"))


@pytest.fixture(scope="session")
def tool():
    """Runs the florwash tool; returns the completed process."""
    path = tool_path()
    if not path.exists():
        pytest.fail(f"the tool is not built at {path} (set FLORWASH_CLI)")

    def run(*arguments):
        return subprocess.run([str(path), *map(str, arguments)], capture_output=True, text=True)

    return run
