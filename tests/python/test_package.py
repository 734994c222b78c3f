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


def test_exports_follow_load_order():
    order = ["QuantityFinder", "NumeralFinder", "MomentFinder", "QuantityCanonizer"]
    assert [n for n in order if n in ner.__all__] == ner.__all__
    for name in ner.__all__:
        assert getattr(ner, name) is not None


def test_modules_load_once():
    a = importlib.import_module("tavin.nlp.ner.finding_record")
    b = importlib.import_module("tavin.nlp.ner.finding_record")
    assert a is b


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
