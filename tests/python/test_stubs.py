"""The type stubs installed beside the date-time modules name what the modules offer."""
import ast
import importlib
import pathlib

import pytest


def stub_names(module):
    """Returns {top-level name: set of member names (classes) or None} declared by module's .pyi."""
    path = pathlib.Path(module.__file__).parent / (module.__name__.rsplit(".", 1)[1] + ".pyi")
    names = {}
    for node in ast.parse(path.read_text(encoding="utf-8")).body:
        if isinstance(node, ast.ClassDef):
            names[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)} | {
                n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        elif isinstance(node, ast.FunctionDef):
            names[node.name] = None
        elif isinstance(node, ast.ImportFrom):
            names.update({a.asname: None for a in node.names if a.asname})  # explicit re-exports
    return names


@pytest.mark.parametrize("name", ["tavin.nlp.ner.engine", "tavin.nlp.ner.moment_finder.moment_finder"])
def test_stub_declares_every_public_name(name):
    module = importlib.import_module(name)
    declared = stub_names(module)
    public = {n for n in dir(module) if not n.startswith("_")}
    assert public <= set(declared), public - set(declared)
    for cls_name, members in declared.items():
        if members is None or cls_name not in public:
            continue
        cls = getattr(module, cls_name)
        methods = {n for n, v in vars(cls).items()
                   if callable(v) and not n.startswith("__") and "pybind11" not in n}  # pybind11's own hook
        assert methods <= members, (cls_name, methods - members)
