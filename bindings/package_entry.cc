// tavin.nlp.ner: the package's initialisation module. Loads the recognizer
// modules, in a fixed order and relative to the package, and exports their
// classes. It is a multi-phase module so that the package attributes
// (__path__, __package__) exist before its body runs the relative imports.
#include <Python.h>

namespace {

struct Export {
  const char* module;  // relative to the package
  const char* name;
};

// In load order. A recognizer module joins this list when it is delivered.
constexpr Export kExports[] = {
    {"measure_recognizer.quantity_finder", "QuantityFinder"},
    {"numeral_finder.numeral_finder", "NumeralFinder"},
    {"measure_recognizer.quantity_canonizer", "QuantityCanonizer"},
};

int exec_package(PyObject* package) {
  PyObject* all = PyList_New(0);
  if (all == nullptr) return -1;
  PyObject* globals = PyModule_GetDict(package);  // borrowed
  for (const Export& e : kExports) {
    PyObject* fromlist = Py_BuildValue("(s)", e.name);
    PyObject* name = PyUnicode_FromString(e.module);
    PyObject* module = (fromlist && name)
                           ? PyImport_ImportModuleLevelObject(name, globals, nullptr, fromlist, 1)
                           : nullptr;
    Py_XDECREF(fromlist);
    Py_XDECREF(name);
    PyObject* value = module ? PyObject_GetAttrString(module, e.name) : nullptr;
    Py_XDECREF(module);
    if (value == nullptr || PyModule_AddObject(package, e.name, value) < 0) {
      Py_XDECREF(value);
      Py_DECREF(all);
      return -1;
    }
    PyObject* export_name = PyUnicode_FromString(e.name);
    if (export_name == nullptr || PyList_Append(all, export_name) < 0) {
      Py_XDECREF(export_name);
      Py_DECREF(all);
      return -1;
    }
    Py_DECREF(export_name);
  }
  if (PyModule_AddObject(package, "__all__", all) < 0) {
    Py_DECREF(all);
    return -1;
  }
  return 0;
}

PyModuleDef_Slot slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_package)}, {0, nullptr}};
PyModuleDef package_def = {PyModuleDef_HEAD_INIT, "ner", nullptr, 0, nullptr, slots,
                           nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_ner() { return PyModuleDef_Init(&package_def); }
