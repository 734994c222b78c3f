import importlib
import subprocess
import sys

import pytest

import tavin.nlp.ner as ner


def test_package_init_is_the_extension_module():
    assert ner.__file__.endswith((".so", ".pyd"))
    assert ner.__name__ == "tavin.nlp.ner"


def test_glyph_tools_and_record_are_not_exported():
    assert "glyph_tools" not in ner.__all__ and "FindingRecord" not in ner.__all__
    importlib.import_module("tavin.nlp.ner.glyph_tools")
    importlib.import_module("tavin.nlp.ner.finding_record")


# Run in a fresh interpreter: one module imported before the package, then the
# package; each name then means one object, whichever import made it first.
IMPORTED_FIRST = r"""
import importlib, sys
first = importlib.import_module(sys.argv[1])
import tavin.nlp.ner as ner
from tavin.nlp.ner.finding_record import FindingRecord
paths = {
    "QuantityFinder": "tavin.nlp.ner.measure_recognizer.quantity_finder",
    "QuantityCanonizer": "tavin.nlp.ner.measure_recognizer.quantity_canonizer",
    "NumeralFinder": "tavin.nlp.ner.numeral_finder.numeral_finder",
    "MomentFinder": "tavin.nlp.ner.moment_finder.moment_finder",
}
for name, path in paths.items():
    module = sys.modules[path]
    assert getattr(ner, name) is getattr(module, name), name
    assert importlib.import_module(path) is module, path
finding = ner.QuantityFinder().recognize("长5米")[0]
assert isinstance(finding, FindingRecord), type(finding).__mro__
assert ner.NumeralFinder() is ner.NumeralFinder() and ner.MomentFinder() is ner.MomentFinder()
print("ok")
"""


@pytest.mark.parametrize("first", [
    "tavin.nlp.ner.finding_record",
    "tavin.nlp.ner.engine",
    "tavin.nlp.ner.measure_recognizer.quantity_canonizer",
    "tavin.nlp.ner.numeral_finder.numeral_finder",
    "tavin.nlp.ner.moment_finder.moment_finder",
])
def test_a_module_imported_before_the_package_is_the_one_the_package_uses(first):
    done = subprocess.run([sys.executable, "-c", IMPORTED_FIRST, first], capture_output=True, text=True, timeout=120)
    assert (done.returncode, done.stdout) == (0, "ok\n"), done.stderr[-2000:]


def test_exports_the_four_recognizers_in_load_order():
    assert ner.__all__ == ["QuantityFinder", "NumeralFinder", "MomentFinder", "QuantityCanonizer"]
    from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder

    assert ner.MomentFinder is MomentFinder


# Run in a fresh interpreter: a meta-path hook, called when the package asks for one
# recognizer module, swaps the engine module for one whose attributes raise, so that
# module's own body fails while it loads.
FAILING_LOAD = r"""
import sys, importlib
target = sys.argv[1]

class Unavailable(type(sys)):
    def __getattr__(self, name):
        raise LookupError(f"engine attribute {name} is unavailable")

class Breaker:
    def find_spec(self, name, path=None, target_module=None):
        if name == target:
            sys.modules["tavin.nlp.ner.engine"] = Unavailable("tavin.nlp.ner.engine")
        return None

sys.meta_path.insert(0, Breaker())
try:
    import tavin.nlp.ner
except BaseException as e:
    print(type(e).__name__, e, sep=": ")
print("package" if "tavin.nlp.ner" in sys.modules else "no package")
"""


@pytest.mark.parametrize("module, attribute", [
    ("tavin.nlp.ner.moment_finder.moment_finder", "Culture"),
    ("tavin.nlp.ner.numeral_finder.numeral_finder", "Culture"),
])
def test_a_module_that_fails_to_load_fails_the_import_with_its_own_error(module, attribute):
    done = subprocess.run([sys.executable, "-c", FAILING_LOAD, module], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [f"LookupError: engine attribute {attribute} is unavailable", "no package"]
