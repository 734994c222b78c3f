"""An import of the package that fails leaves none of its modules behind."""

import json
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import tavin
import tavin.nlp.ner as ner

# Imports `target` from a copy of the package in which the module `broken` is
# spoiled, twice, then once more with the module mended, reporting each try.
RETRY = r"""
import importlib, json, shutil, sys
root, target, broken, mended = sys.argv[1:]
sys.path.insert(0, root)

def attempt():
    try:
        importlib.import_module(target)
        import tavin.nlp.ner as ner
    except Exception as e:
        left = sorted(m for m in sys.modules if m == "tavin.nlp.ner" or m.startswith("tavin.nlp.ner."))
        return {"error": [type(e).__name__, str(e)], "left": left}
    return {"exports": ner.__all__, "from_copy": ner.__file__.startswith(root)}

tries = [attempt(), attempt()]
shutil.copyfile(mended, broken)
importlib.invalidate_caches()
tries.append(attempt())
print(json.dumps(tries))
"""


@pytest.mark.parametrize("module,spoiled,target,error", [
    # loaded second: the first one's modules are in
    ("numeral_finder/numeral_finder.*.so", b"not an extension module", "tavin.nlp.ner", "ImportError"),
    # loaded last
    ("measure_recognizer/quantity_canonizer.*.so", b"not an extension module", "tavin.nlp.ner", "ImportError"),
    # loaded by the first recognizer, as its dependency
    ("engine.*.so", b"not an extension module", "tavin.nlp.ner", "ImportError"),
    # the front door, after the four recognizers: its own error, not a wrapper
    ("entity.py", b"raise KeyError('spoiled')\n", "tavin.nlp.ner", "KeyError"),
    # a module by its own path runs the package first, and fails with it
    ("numeral_finder/numeral_finder.*.so", b"not an extension module", "tavin.nlp.ner.glyph_tools", "ImportError"),
])
def test_a_failed_import_leaves_no_module_behind_and_fails_again_the_same_way(tmp_path, module, spoiled, target,
                                                                               error):
    shutil.copytree(Path(tavin.__file__).parent, tmp_path / "tavin", ignore=shutil.ignore_patterns("__pycache__"))
    (broken,) = (tmp_path / "tavin/nlp/ner").glob(module)
    mended = tmp_path / "mended"
    shutil.copyfile(broken, mended)
    broken.write_bytes(spoiled)

    done = subprocess.run([sys.executable, "-c", RETRY, str(tmp_path), target, str(broken), str(mended)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    first, second, third = json.loads(done.stdout)
    assert first["error"][0] == error
    assert broken.name in first["error"][1] or "spoiled" in first["error"][1]
    assert first["left"] == []
    assert second == first
    assert third == {"exports": ner.__all__, "from_copy": True}
