"""The README's code blocks run and print what the README shows.

A fenced block directly followed by a ```text block is an example with its output:
python blocks are executed (each on its own, in a scratch folder that holds the
repository's samples/) and what they print must be that text (the Dask block,
which starts a cluster, runs in test_dask.py); sh blocks with an output
run through bash with the package's scripts on PATH, and their standard output must be
that text. The other sh blocks (installs, builds, benchmarks: minutes each) are checked
for syntax, and every repository script they name must exist.
"""

from __future__ import annotations

import contextlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
README = ROOT / "README.md"
FENCE = re.compile(r"^```(\w*)[^\n]*\n(.*?)^```[ \t]*$", re.S | re.M)


def blocks(path: pathlib.Path = README):
    """Returns [(line, language, code, output or None)]: each code block with the text block after it."""
    text = path.read_text(encoding="utf-8")
    found = [(text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2), m.start(), m.end())
             for m in FENCE.finditer(text)]
    out = []
    for i, (line, lang, code, _, end) in enumerate(found):
        if lang == "text":
            continue
        output = None
        if i + 1 < len(found) and found[i + 1][1] == "text" and not text[end:found[i + 1][3]].strip():
            output = found[i + 1][2]
        out.append((line, lang, code, output))
    return out


BLOCKS = blocks()
# The Dask block starts a cluster, which multiprocessing lets run only from a
# process of its own: test_dask.py runs it as written.
PYTHON = [b for b in BLOCKS if b[1] == "python" and "LocalCluster" not in b[2]]
SHELL = [b for b in BLOCKS if b[1] == "sh"]


def test_the_readme_has_examples_of_each_kind():
    assert PYTHON and any(b[3] is not None for b in PYTHON)
    assert any(b[3] is not None for b in SHELL)
    assert {b[1] for b in BLOCKS} <= {"python", "sh"}, "a block in a language this test cannot run"


def test_the_readme_links_to_files_that_exist():
    text = README.read_text(encoding="utf-8")
    for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text):
        assert (ROOT / target).exists(), f"README.md links to {target}, which is not there"


@pytest.fixture
def scratch(tmp_path, monkeypatch):
    (tmp_path / "samples").symlink_to(ROOT / "samples")
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.mark.parametrize("line,lang,code,output", PYTHON, ids=[f"line{b[0]}" for b in PYTHON])
def test_python_block(line, lang, code, output, scratch):
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(code, f"README.md:{line}", "exec"), {"__name__": "__readme__"})
    if output is not None:
        assert printed.getvalue() == output


def venv_path() -> str:
    return os.pathsep.join([str(pathlib.Path(sys.executable).parent), os.environ.get("PATH", "")])


@pytest.mark.parametrize("line,lang,code,output", SHELL, ids=[f"line{b[0]}" for b in SHELL])
def test_sh_block(line, lang, code, output, scratch):
    if output is None:
        subprocess.run(["bash", "-n", "-c", code], check=True)
        for script in re.findall(r"(?:scripts|bench)/[\w./-]+\.(?:sh|py)", code):
            assert (ROOT / script).exists(), f"README.md:{line} names {script}, which is not there"
        return
    assert shutil.which("tavin-ner", path=venv_path()), "the package's tavin-ner is not installed"
    done = subprocess.run(["bash", "-eo", "pipefail", "-c", code], cwd=scratch, capture_output=True, text=True,
                          encoding="utf-8", env={**os.environ, "PATH": venv_path()}, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout == output
