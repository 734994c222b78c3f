import importlib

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
