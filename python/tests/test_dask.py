"""The batch on a local Dask cluster of two worker processes."""

import numpy as np
import pytest
from PIL import Image

distributed = pytest.importorskip("distributed")

import florwash
from florwash.dask import paint_files


def test_paints_a_hundred_files_and_collects_failures(tmp_path):
    sources = tmp_path / "in"
    sources.mkdir()
    output = tmp_path / "out"
    output.mkdir()
    rng = np.random.default_rng(3)
    files = []
    for index in range(100):
        path = sources / f"picture{index:03}.{'png' if index % 2 else 'bmp'}"
        Image.fromarray(rng.integers(0, 256, size=(24, 32, 3), dtype=np.uint8)).save(path)
        files.append(str(path))
    broken = sources / "broken.bmp"
    broken.write_bytes(b"BM" + bytes(10))
    missing = str(sources / "missing.bmp")

    with distributed.LocalCluster(
        n_workers=2, processes=True, threads_per_worker=1, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        failures = paint_files(client, files + [str(broken), missing], str(output), radius=2, levels=16)

    assert sorted(failures) == sorted([str(broken), missing])
    assert failures[missing].startswith(f"cannot read '{missing}': cannot be opened")
    assert sorted(p.name for p in output.iterdir()) == sorted(p.rsplit("/", 1)[1] for p in files)
    for path in files[:3]:
        painted = florwash.oil_paint(florwash.read(path), radius=2, levels=16)
        with Image.open(output / path.rsplit("/", 1)[1]) as written:
            np.testing.assert_array_equal(np.asarray(written.convert("RGB")), painted)


def test_refuses_two_files_of_one_name(tmp_path):
    with pytest.raises(ValueError, match="share a name"):
        paint_files(None, ["a/x.bmp", "b/x.bmp"], str(tmp_path))
