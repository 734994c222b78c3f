"""An import of the package that fails leaves none of its modules behind."""

import json
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import tavin
import tavin.nlp.ner as ner

# Imports the package from a copy of it whose extension module `broken` is
# corrupt, twice, then once more with the module mended, reporting each try.
RETRY = r"""
import importlib, json, shutil, sys
root, broken, mended = sys.argv[1:]
sys.path.insert(0, root)

def attempt():
    try:
        import tavin.nlp.ner as ner
    except ImportError as e:
        left = sorted(m for m in sys.modules if m == "tavin.nlp.ner" or m.startswith("tavin.nlp.ner."))
        return {"error": [type(e).__name__, str(e)], "left": left}
    return {"exports": ner.__all__, "from_copy": ner.__file__.startswith(root)}

tries = [attempt(), attempt()]
shutil.copyfile(mended, broken)
importlib.invalidate_caches()
tries.append(attempt())
print(json.dumps(tries))
"""


@pytest.mark.parametrize("module", [
    "numeral_finder/numeral_finder",        # loaded second: the first one's modules are in
    "measure_recognizer/quantity_canonizer",  # loaded last
    "engine",                               # loaded by the first recognizer, as its dependency
])
def test_a_failed_import_leaves_no_module_behind_and_fails_again_the_same_way(tmp_path, module):
    shutil.copytree(Path(tavin.__file__).parent, tmp_path / "tavin", ignore=shutil.ignore_patterns("__pycache__"))
    (broken,) = (tmp_path / "tavin/nlp/ner").glob(f"{module}.*.so")
    mended = tmp_path / "mended.so"
    shutil.copyfile(broken, mended)
    broken.write_bytes(b"not an extension module")

    done = subprocess.run([sys.executable, "-c", RETRY, str(tmp_path), str(broken), str(mended)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    first, second, third = json.loads(done.stdout)
    assert first["error"][0] == "ImportError" and broken.name in first["error"][1]
    assert first["left"] == []
    assert second == first
    assert third == {"exports": ner.__all__, "from_copy": True}
