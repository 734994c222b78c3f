"""Runs the Python port of the reference recognizers as a black box, in its own venv.

One process (bench/py_port_driver.py under bench/.venv-peers/bin/python, installed by
bench/setup_peers.sh) serves every request of a run; the port's old pins never meet the
engine's own environment.

    with PyPort() as port:
        port.parse("NumberModel", ["三百五十"])   # [[{"text": "三百五十", "start": 0, ...}]]
"""

from __future__ import annotations

import pathlib
from typing import Any

from pipe_driver import PipeDriver

BENCH_DIR = pathlib.Path(__file__).resolve().parents[2] / "bench"
PYTHON = BENCH_DIR / ".venv-peers" / "bin" / "python"
DRIVER = BENCH_DIR / "py_port_driver.py"


class PyPortMissing(RuntimeError):
    """The port's venv is not there."""


def missing_reason() -> str | None:
    """Returns why the port cannot run here, or None when it can."""
    if not PYTHON.exists():
        return f"no {PYTHON} (run bash bench/setup_peers.sh)"
    return None


class PyPort(PipeDriver):
    def __init__(self) -> None:
        reason = missing_reason()
        if reason:
            raise PyPortMissing(reason)
        super().__init__([str(PYTHON), str(DRIVER)], cwd=BENCH_DIR)

    def parse(self, model: str, texts: list[str], references: list[str | None] | None = None
              ) -> list[list[dict[str, Any]]]:
        """Returns the port's results for each text; a text the port raised on has none.

        The driver takes one reference a request, so the texts go in runs of one reference.
        """
        refs = references if references is not None else [None] * len(texts)
        out: list[list[dict[str, Any]]] = [[] for _ in texts]
        by_reference: dict[str | None, list[int]] = {}
        for i, ref in enumerate(refs):
            by_reference.setdefault(ref, []).append(i)
        for ref, indices in by_reference.items():
            message: dict[str, Any] = {"op": "parse", "model": model, "texts": [texts[i] for i in indices]}
            if ref is not None:
                message["reference"] = ref
            for i, results in zip(indices, self.request(message)["results"]):
                out[i] = results
        return out
