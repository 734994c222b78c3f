"""A driver process that answers one JSON line with one JSON line, over a pipe.

The peers (the library's JavaScript and Python ports, jionlp, cn2an) run as black
boxes in processes of their own; each client below starts its driver and talks to it.

    with PipeDriver(["node", "js_driver.js"], cwd=bench_dir) as d:
        d.request({"op": "info"})
"""

from __future__ import annotations

import json
import pathlib
import subprocess
from typing import Any


class PipeDriver:
    def __init__(self, command: list[str], cwd: pathlib.Path, close_timeout: float = 30) -> None:
        self._name = pathlib.Path(command[-1]).stem
        self._close_timeout = close_timeout
        self._process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         text=True, encoding="utf-8")

    def request(self, message: dict[str, Any]) -> dict[str, Any]:
        """Sends `message`, returns the reply; raises RuntimeError on the driver's error or exit."""
        assert self._process.stdin and self._process.stdout
        # ASCII escapes keep lone surrogates intact on their way to the driver.
        self._process.stdin.write(json.dumps(message, ensure_ascii=True) + "\n")
        self._process.stdin.flush()
        line = self._process.stdout.readline()
        if not line:
            raise RuntimeError(f"{self._name} exited with status {self._process.wait()}")
        reply = json.loads(line)
        if "error" in reply:
            raise RuntimeError(f"{self._name}: {reply['error']}")
        return reply

    def close(self) -> None:
        if self._process.poll() is None:
            assert self._process.stdin
            self._process.stdin.close()
            self._process.wait(timeout=self._close_timeout)

    def __enter__(self):
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()
