"""Painting many files on a dask.distributed cluster.

One task per file. Each task paints its file exactly as ``florwash paint``
does and writes the result with the tool's output safety (a temporary file
renamed into place: no partial file, an earlier file kept on failure). The
files must be reachable under the same paths by every worker, such as on a
shared file system, and florwash must be installed on every worker.

    from distributed import Client
    from florwash.dask import paint_files

    client = Client("tcp://scheduler:8786")      # or a LocalCluster
    failures = paint_files(client, paths, "/shared/painted", radius=5, levels=256)

A file that fails does not stop the others: its message comes back in the
returned dict, keyed by its input path.
"""

from __future__ import annotations

import os
from typing import Dict, Optional, Sequence

from distributed import Client, progress, wait

import florwash


def paint_one(
    input: str,
    output: str,
    radius: Optional[int] = None,
    levels: Optional[int] = None,
    module: bool = False,
    strict: bool = False,
) -> Optional[str]:
    """The task: paints input into output on one thread. Returns the tool's
    message when the file failed, else None."""
    try:
        florwash.paint_file(input, output, radius, levels, module=module, threads=1, strict=strict)
    except florwash.Error as error:
        return str(error)
    return None


def paint_files(
    client: Client,
    files: Sequence[str],
    output_dir: str,
    *,
    radius: Optional[int] = None,
    levels: Optional[int] = None,
    module: bool = False,
    strict: bool = False,
    show_progress: bool = True,
) -> Dict[str, str]:
    """Paints every file into output_dir under its own name, one task per
    file, on the cluster behind client: the oil paint (radius and levels
    default to the tool's), or with module=True the module's filter. Returns {input: message} for
    each file that failed (empty when all were painted); shows Dask's
    progress bar (and the dashboard shows the tasks) while it runs."""
    outputs = [os.path.join(output_dir, os.path.basename(path)) for path in files]
    if len(set(outputs)) != len(outputs):
        raise ValueError("two files share a name: their paintings would overwrite each other in output_dir")
    futures = client.map(
        paint_one, list(files), outputs, radius=radius, levels=levels, module=module, strict=strict, pure=False
    )
    if show_progress:
        progress(futures)
    wait(futures)
    failures: Dict[str, str] = {}
    for path, future in zip(files, futures):
        if future.status == "error":
            # The task itself broke (a lost worker, florwash missing there).
            failures[path] = f"{path}: {future.exception()!r}"
        else:
            message = future.result()
            if message is not None:
                failures[path] = message
    return failures
