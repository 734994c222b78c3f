"""What the Python benchmarks share: reading sentence files and timing passes over them."""

from __future__ import annotations

import pathlib
import threading
import time


def load_lines(path: pathlib.Path, limit: int | None) -> list[str]:
    """Returns the non-blank lines of a UTF-8 file, the first `limit` of them if given."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]
    return lines[:limit] if limit else lines


def seconds_per_pass(call, texts: list[str], rounds: int, min_seconds: float) -> float:
    """Returns the best, over rounds, of the mean time of one pass of call over texts."""
    for text in texts:  # warm-up pass: caches, branch predictors, lazy tables
        call(text)
    best = float("inf")
    for _ in range(rounds):
        passes = 0
        start = time.perf_counter()
        while True:
            for text in texts:
                call(text)
            passes += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_seconds:
                break
        best = min(best, elapsed / passes)
    return best


def outputs_in_threads(work, threads: int) -> list:
    """Returns what work() returns in each of `threads` threads started together."""
    outputs: list = [None] * threads
    barrier = threading.Barrier(threads)

    def run(i: int) -> None:
        barrier.wait()
        outputs[i] = work()

    workers = [threading.Thread(target=run, args=(i,)) for i in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return outputs


def date_digits(size: int) -> str:
    """Returns size characters made only of digits and 年月日点: dates and times back to back."""
    parts, length, day = [], 0, 0
    while length < size:
        day += 1
        parts.append(f"{2000 + day % 30}年{1 + day % 12}月{1 + day % 28}日{day % 24}点")
        length += len(parts[-1])
    return "".join(parts)[:size]
