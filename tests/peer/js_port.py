"""Runs the JavaScript port of the reference recognizers as a black box, through node.

One node process (bench/js_driver.js) serves every request of a run; the packages
come from bench/node_modules, installed by bench/setup_js.sh.

    with JsPort() as port:
        port.parse("NumberModel", ["三百五十"])   # [[{"text": "三百五十", "start": 0, ...}]]
        port.time("NumberModel", sentences, rounds=3, min_seconds=0.5)["round_seconds"]
"""

from __future__ import annotations

import pathlib
import shutil
from typing import Any

from pipe_driver import PipeDriver

BENCH_DIR = pathlib.Path(__file__).resolve().parents[2] / "bench"
DRIVER = BENCH_DIR / "js_driver.js"
PACKAGES = ("@microsoft/recognizers-text-number", "@microsoft/recognizers-text-number-with-unit",
            "@microsoft/recognizers-text-date-time")


class JsPortMissing(RuntimeError):
    """node or the npm packages are not installed."""


def missing_reason() -> str | None:
    """Returns why the port cannot run here, or None when it can."""
    if shutil.which("node") is None:
        return "node is not installed (bash bench/setup_js.sh installs it)"
    for package in PACKAGES:
        if not (BENCH_DIR / "node_modules" / package / "package.json").exists():
            return f"{package} is not under bench/node_modules (run bash bench/setup_js.sh)"
    return None


def utf16_to_code_points(text: str):
    """Returns a function mapping a UTF-16 offset in text to its code-point offset."""
    if all(ord(c) < 0x10000 for c in text):
        return lambda offset: offset
    starts = []  # UTF-16 offset of each code point
    unit = 0
    for c in text:
        starts.append(unit)
        unit += 2 if ord(c) >= 0x10000 else 1
    index = {u: i for i, u in enumerate(starts)}
    return lambda offset: index.get(offset, offset)


class JsPort(PipeDriver):
    def __init__(self) -> None:
        reason = missing_reason()
        if reason:
            raise JsPortMissing(reason)
        super().__init__(["node", str(DRIVER)], cwd=BENCH_DIR)

    def parse(self, model: str, texts: list[str], references: list[str | None] | None = None
              ) -> list[list[dict[str, Any]]]:
        """Returns the port's results for each text, offsets converted to code points.

        references, one per text, are wall-clock times ("2016-11-07T16:12:00") that
        the date-time model resolves against; None means now.
        """
        message: dict[str, Any] = {"op": "parse", "model": model, "texts": texts}
        if references is not None:
            message["references"] = references
        batches = self.request(message)["results"]
        for text, results in zip(texts, batches):
            to_code_points = utf16_to_code_points(text)
            for r in results:
                r["start"], r["end"] = to_code_points(r["start"]), to_code_points(r["end"])
        return batches

    def time(self, model: str, texts: list[str], rounds: int = 3, min_seconds: float = 0.5) -> dict[str, Any]:
        """Returns {"round_seconds": [seconds per pass over texts, one per round], "found": n}, timed in node."""
        return self.request({"op": "time", "model": model, "texts": texts,
                             "rounds": rounds, "min_seconds": min_seconds})

    def info(self) -> dict[str, Any]:
        return self.request({"op": "info"})
