// tavin.nlp.ner: the package's initialisation module. Loads the recognizer
// modules, in a fixed order and relative to the package, and exports their
// classes. It is a multi-phase module so that the package attributes
// (__path__, __package__) exist before its body runs the relative imports.
// A module that fails to load fails the whole import with its own error, and
// takes the modules loaded before it out of sys.modules again, so that a
// retry loads (and fails) the same way.
#include <Python.h>

namespace {

struct Export {
  const char* module;  // relative to the package
  const char* name;
};

// In load order, which is also the order of __all__.
constexpr Export kExports[] = {
    {"measure_recognizer.quantity_finder", "QuantityFinder"},
    {"numeral_finder.numeral_finder", "NumeralFinder"},
    {"moment_finder.moment_finder", "MomentFinder"},
    {"measure_recognizer.quantity_canonizer", "QuantityCanonizer"},
};

// The front door and the helpers, loaded after the recognizers: attributes
// of the package, though not in __all__, which names the four recognizers.
constexpr Export kFrontDoor[] = {
    {"entity", "entities"},
    {"entity", "entities_many"},
    {"finding_record", "as_dict"},
};

// pybind11 reports an error raised in a module's body as
// ImportError("initialization failed") raised from that error (once per
// module the failure passes through). Puts the error itself back in their
// place, so the importer sees what failed (a KeyError stays a KeyError)
// rather than a wrapper that hides it.
bool is_initialization_wrapper(PyObject* error) {
  if (!PyErr_GivenExceptionMatches(error, PyExc_ImportError)) return false;
  PyObject* message = reinterpret_cast<PyImportErrorObject*>(error)->msg;
  if (message == nullptr || !PyUnicode_Check(message) ||
      PyUnicode_CompareWithASCIIString(message, "initialization failed") != 0)
    return false;
  PyObject* cause = PyException_GetCause(error);
  Py_XDECREF(cause);
  return cause != nullptr;
}

void unwrap_initialization_error() {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr && traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  while (value != nullptr && is_initialization_wrapper(value)) {
    PyObject* cause = PyException_GetCause(value);
    Py_DECREF(value);
    value = cause;
  }
  if (value == nullptr) return;  // nothing was set; the caller reports the failure
  PyObject* error_type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(error_type);
  PyErr_Restore(error_type, value, PyException_GetTraceback(value));
}

// Sets the package's attribute e.name to that of the module e.module;
// returns false with the module's own error set.
bool add_export(PyObject* package, const Export& e) {
  PyObject* globals = PyModule_GetDict(package);  // borrowed
  PyObject* fromlist = Py_BuildValue("(s)", e.name);
  PyObject* name = PyUnicode_FromString(e.module);
  PyObject* module = (fromlist && name)
                         ? PyImport_ImportModuleLevelObject(name, globals, nullptr, fromlist, 1)
                         : nullptr;
  Py_XDECREF(fromlist);
  Py_XDECREF(name);
  if (module == nullptr) unwrap_initialization_error();
  PyObject* value = module ? PyObject_GetAttrString(module, e.name) : nullptr;
  Py_XDECREF(module);
  if (value == nullptr || PyModule_AddObject(package, e.name, value) < 0) {
    Py_XDECREF(value);
    return false;
  }
  return true;
}

int load_exports(PyObject* package) {
  PyObject* all = PyList_New(0);
  if (all == nullptr) return -1;
  for (const Export& e : kExports) {
    if (!add_export(package, e)) {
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
  for (const Export& e : kFrontDoor) {
    if (!add_export(package, e)) {
      Py_DECREF(all);
      return -1;
    }
  }
  if (PyModule_AddObject(package, "__all__", all) < 0) {
    Py_DECREF(all);
    return -1;
  }
  return 0;
}

// The names of sys.modules under `prefix` ("tavin.nlp.ner."), as a set.
PyObject* modules_under(PyObject* prefix) {
  PyObject* names = PySet_New(nullptr);
  PyObject* modules = PyImport_GetModuleDict();  // borrowed
  PyObject* keys = names ? PyDict_Keys(modules) : nullptr;
  if (keys == nullptr) {
    Py_XDECREF(names);
    return nullptr;
  }
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(keys); ++i) {
    PyObject* key = PyList_GET_ITEM(keys, i);
    if (PyUnicode_Check(key) && PyUnicode_Tailmatch(key, prefix, 0, PY_SSIZE_T_MAX, -1) == 1 &&
        PySet_Add(names, key) < 0) {
      Py_DECREF(keys);
      Py_DECREF(names);
      return nullptr;
    }
  }
  Py_DECREF(keys);
  return names;
}

// Removes from sys.modules the modules under `prefix` that are not in
// `before`, keeping the error being raised.
void forget_modules_since(PyObject* prefix, PyObject* before) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  if (PyObject* now = modules_under(prefix)) {
    PyObject* added = PyNumber_Subtract(now, before);
    PyObject* iterator = added ? PyObject_GetIter(added) : nullptr;
    while (PyObject* name = iterator ? PyIter_Next(iterator) : nullptr) {
      if (PyDict_DelItem(PyImport_GetModuleDict(), name) < 0) PyErr_Clear();
      Py_DECREF(name);
    }
    Py_XDECREF(iterator);
    Py_XDECREF(added);
    Py_DECREF(now);
  }
  PyErr_Clear();
  PyErr_Restore(type, value, traceback);
}

int exec_package(PyObject* package) {
  PyObject* name = PyModule_GetNameObject(package);
  PyObject* prefix = name ? PyUnicode_FromFormat("%U.", name) : nullptr;
  Py_XDECREF(name);
  PyObject* before = prefix ? modules_under(prefix) : nullptr;
  if (before == nullptr) {
    Py_XDECREF(prefix);
    return -1;
  }
  int status = load_exports(package);
  if (status < 0) forget_modules_since(prefix, before);
  Py_DECREF(before);
  Py_DECREF(prefix);
  return status;
}

PyModuleDef_Slot slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_package)}, {0, nullptr}};
PyModuleDef package_def = {PyModuleDef_HEAD_INIT, "ner", nullptr, 0, nullptr, slots,
                           nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit_ner() { return PyModuleDef_Init(&package_def); }
