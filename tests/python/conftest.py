"""Fixtures for the quantity finder and canonizer tests.

A finder reads <package dir>/data/recognizer_word.json when it is constructed.
To run one over a word list of a test's own, `word_list(...)` copies the
installed `tavin` tree into a temporary directory, writes the list there and
starts a Python process that imports that copy. The test sends it code and gets
the value back (records as tuples of their fields) or the error re-raised.
There is one copy and one process per distinct file content, kept for the
whole session.

    def test_x(word_list):
        wl = word_list(words(pat={"length": ["米"]}))
        assert wl.run("finder().recognize_length('长5米')") == [("5米", 1, 2, "length", "5米", "米")]
"""
import builtins
import json
import os
import re
import select
import shutil
import subprocess
import sys

import pytest

from quantity_helpers import BASIC_WORDS

WORKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "word_list_worker.py")


def _package_root():
    import tavin.nlp.ner as ner

    ner_dir = os.path.dirname(os.path.abspath(ner.__file__))
    return os.path.dirname(os.path.dirname(ner_dir))  # the `tavin` directory


class RemoteError(Exception):
    """An error of the worker whose type is not a builtin one."""

    def __init__(self, info):
        super().__init__(f"{info['module']}.{info['type']}: {info['message']}")
        self.info = info


def _rebuild_error(info):
    if info["type"] == "JSONDecodeError":
        cls = json.JSONDecodeError
    elif info["module"].split(".")[0] == "re" and info["type"] in ("error", "PatternError"):
        cls = re.error
    else:
        cls = getattr(builtins, info["type"], None)
        if not (isinstance(cls, type) and issubclass(cls, BaseException)):
            return RemoteError(info)
    exc = cls.__new__(cls)
    exc.args = tuple(info["args"])
    if issubclass(cls, OSError):
        exc.filename = info["filename"]
    exc.remote_message = info["message"]
    exc.remote_trace = info["trace"]
    return exc


def _decode(x):
    if isinstance(x, list):
        return [_decode(v) for v in x]
    if isinstance(x, dict):
        if "__tuple__" in x:
            return tuple(_decode(v) for v in x["__tuple__"])
        if "__dict__" in x:
            return {_decode(k): _decode(v) for k, v in x["__dict__"]}
        if "__nan__" in x:
            return float("nan")
        return x  # {"__repr__": ...}
    return x


class Worker:
    def __init__(self, root):
        self.root = root
        self.proc = subprocess.Popen(
            [sys.executable, WORKER, root], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            text=True, encoding="utf-8")

    @property
    def package_dir(self):
        return os.path.join(self.root, "tavin", "nlp", "ner")

    def run(self, code, timeout=60):
        """Runs `code` in the worker; returns its value or raises its error."""
        if self.proc.poll() is not None:
            raise RuntimeError(f"worker for {self.root} has exited")
        self.proc.stdin.write(json.dumps({"code": code}) + "\n")
        self.proc.stdin.flush()
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            self.close()
            raise TimeoutError(f"no answer within {timeout} s to: {code}")
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError(f"worker for {self.root} died running: {code}")
        answer = json.loads(line)
        if "error" in answer:
            raise _rebuild_error(answer["error"])
        return _decode(answer["value"])

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


@pytest.fixture(scope="session")
def word_list(tmp_path_factory):
    """word_list(doc) or word_list(raw=b"...") or word_list(missing=True) -> Worker."""
    source = _package_root()
    workers = {}

    def get(doc=None, *, raw=None, missing=False, as_directory=False):
        if doc is not None:
            try:
                raw = json.dumps(doc, ensure_ascii=False, indent=1).encode("utf-8")
            except UnicodeEncodeError:  # lone surrogates can only be written as escapes
                raw = json.dumps(doc, indent=1).encode("ascii")
        key = (raw, missing, as_directory)
        if key not in workers:
            root = str(tmp_path_factory.mktemp("words"))
            shutil.copytree(source, os.path.join(root, "tavin"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            data = os.path.join(root, "tavin", "nlp", "ner", "data", "recognizer_word.json")
            os.remove(data)
            if as_directory:
                os.mkdir(data)
            elif not missing:
                with open(data, "wb") as f:
                    f.write(raw)
            workers[key] = Worker(root)
        return workers[key]

    yield get
    for w in workers.values():
        w.close()


@pytest.fixture(scope="session")
def basic(word_list):
    """A worker over BASIC_WORDS."""
    return word_list(BASIC_WORDS)


@pytest.fixture(scope="session")
def shipped_finder():
    from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder

    return QuantityFinder()


@pytest.fixture(scope="session")
def shipped_canonizer():
    from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer

    return QuantityCanonizer()
