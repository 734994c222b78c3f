// tavin.nlp.ner.finding_record: FindingRecord, the base of every result record,
// as_dict, and the record machinery that the other modules use through a
// capsule.
#include <Python.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bindings/common/record.h"

namespace tavin::py {
namespace {

// What construction needs to know of a record type.
struct RecordLayout {
  std::vector<std::string> field_names;  // every field, the base's first
  std::vector<PyObject*> field_keys;     // the same, interned: the keys of the instance __dict__
  std::vector<std::string> param_names;  // constructor parameters in call order
  std::vector<int> param_fields;         // index into field_names for each parameter
  int required = 0;
  bool (*check)(PyObject* const*) = nullptr;
  std::string init_format;               // "OOOO|OO:Name" for PyArg_ParseTupleAndKeywords
  std::vector<char*> kwlist;
};

// Record types live for the whole process; the map is filled under the GIL.
std::unordered_map<PyTypeObject*, RecordLayout>& layouts() {
  static auto* map = new std::unordered_map<PyTypeObject*, RecordLayout>();
  return *map;
}

const RecordLayout* find_layout(PyTypeObject* type) {
  auto it = layouts().find(type);
  return it == layouts().end() ? nullptr : &it->second;
}

// __init__ of a record type: `defining_class` is the type whose __init__ this
// is, so FindingRecord.__init__(record, ...) takes FindingRecord's four
// arguments whatever the record's own type.
PyObject* record_init(PyObject* self, PyTypeObject* defining_class, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
  const RecordLayout* layout = find_layout(defining_class);
  if (layout == nullptr) {
    PyErr_SetString(PyExc_SystemError, "__init__ of a type that is no record type");
    return nullptr;
  }
  PyObject* tuple = PyTuple_New(nargs);
  if (tuple == nullptr) return nullptr;
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    Py_INCREF(args[i]);
    PyTuple_SET_ITEM(tuple, i, args[i]);
  }
  PyObject* kwargs = nullptr;
  const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  if (nkw > 0) {
    kwargs = PyDict_New();
    for (Py_ssize_t i = 0; kwargs != nullptr && i < nkw; ++i)
      if (PyDict_SetItem(kwargs, PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0) Py_CLEAR(kwargs);
    if (kwargs == nullptr) {
      Py_DECREF(tuple);
      return nullptr;
    }
  }
  // PyArg_ParseTupleAndKeywords takes a fixed list of out-pointers; records
  // have at most eight parameters (make_type refuses more).
  PyObject* values[8] = {};
  PyObject** v = values;
  const int parsed = PyArg_ParseTupleAndKeywords(tuple, kwargs, layout->init_format.c_str(),
                                                 const_cast<char**>(layout->kwlist.data()),
                                                 &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  // The values are borrowed from the tuple and the dict, kept until the end.
  struct Release {
    PyObject *tuple, *kwargs;
    ~Release() {
      Py_DECREF(tuple);
      Py_XDECREF(kwargs);
    }
  } release{tuple, kwargs};
  if (!parsed) return nullptr;
  const std::size_t n = layout->param_names.size();
  for (std::size_t i = 0; i < n; ++i)
    if (values[i] == nullptr) values[i] = Py_None;
  if (layout->check && !layout->check(values)) return nullptr;
  // Fields are set in storage order, the base's first, each by assignment as
  // a plain class's __init__ sets them (a subclass's __setattr__ or property
  // sees them).
  std::vector<PyObject*> by_field(layout->field_names.size(), nullptr);
  for (std::size_t i = 0; i < n; ++i) by_field[layout->param_fields[i]] = values[i];
  for (std::size_t f = 0; f < by_field.size(); ++f) {
    if (by_field[f] == nullptr) continue;
    if (PyObject_SetAttr(self, layout->field_keys[f], by_field[f]) < 0) return nullptr;
  }
  Py_RETURN_NONE;
}

// Pickling and copying need nothing of their own: the fields are the
// instance's __dict__, which object.__reduce_ex__ saves and restores. This
// takes the state in the forms that default saves, a dict, or (dict or
// None, {slot: value}) when a subclass adds __slots__, and refuses any other
// with TypeError.
PyObject* record_setstate(PyObject* self, PyObject* state) {
  PyObject* dict = state;
  PyObject* slots = nullptr;
  if (PyTuple_Check(state) && PyTuple_GET_SIZE(state) == 2) {
    dict = PyTuple_GET_ITEM(state, 0);
    slots = PyTuple_GET_ITEM(state, 1);
  }
  if (!(PyDict_Check(dict) || (slots != nullptr && dict == Py_None)) ||
      !(slots == nullptr || slots == Py_None || PyDict_Check(slots))) {
    PyErr_Format(PyExc_TypeError, "__setstate__ expects a dict, or a (dict, dict) pair, not %.200s",
                 Py_TYPE(state)->tp_name);
    return nullptr;
  }
  for (PyObject* part : {dict, slots}) {
    if (part == nullptr || part == Py_None) continue;
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (PyDict_Next(part, &pos, &key, &value))
      if (PyObject_SetAttr(self, key, value) < 0) return nullptr;
  }
  Py_RETURN_NONE;
}

PyMethodDef init_def = {"__init__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(record_init)),
                        METH_METHOD | METH_FASTCALL | METH_KEYWORDS, nullptr};
PyMethodDef setstate_def = {"__setstate__", record_setstate, METH_O, nullptr};

// Sets `type.<def name>` to a method of `type` made from `def`.
bool add_method(PyTypeObject* type, PyMethodDef* def) {
  PyObject* method = PyDescr_NewMethod(type, def);
  if (method == nullptr) return false;
  const int set = PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), def->ml_name, method);
  Py_DECREF(method);
  return set == 0;
}

// Returns a new record type. It is made as a class statement makes one, by
// calling `type`, so that it is a plain class: its instances keep their
// fields in their __dict__ (vars(record) gives them, in order), take weak
// references, and pickle and copy by the defaults.
PyTypeObject* make_type(const RecordTypeSpec* layout_desc, PyTypeObject* base) {
  RecordLayout layout;
  if (base != nullptr) {
    const RecordLayout* parent = find_layout(base);
    if (parent == nullptr) {
      PyErr_SetString(PyExc_TypeError, "record base must be a record type");
      return nullptr;
    }
    layout.field_names = parent->field_names;
    layout.field_keys = parent->field_keys;
  }
  for (int i = 0; i < layout_desc->field_count; ++i) {
    PyObject* key = PyUnicode_InternFromString(layout_desc->fields[i]);  // kept for the process
    if (key == nullptr) return nullptr;
    layout.field_names.emplace_back(layout_desc->fields[i]);
    layout.field_keys.push_back(key);
  }
  if (layout_desc->param_count > 8) {
    PyErr_SetString(PyExc_SystemError, "a record takes at most eight parameters");
    return nullptr;
  }
  for (int i = 0; i < layout_desc->param_count; ++i) {
    layout.param_names.emplace_back(layout_desc->params[i]);
    int field = -1;
    for (std::size_t f = 0; f < layout.field_names.size(); ++f)
      if (layout.field_names[f] == layout_desc->params[i]) field = static_cast<int>(f);
    if (field < 0) {
      PyErr_Format(PyExc_SystemError, "record parameter %s names no field", layout_desc->params[i]);
      return nullptr;
    }
    layout.param_fields.push_back(field);
  }
  layout.required = layout_desc->required;
  layout.check = layout_desc->check;
  const char* dot = std::strrchr(layout_desc->qualified_name, '.');
  const std::string module(layout_desc->qualified_name, dot ? dot - layout_desc->qualified_name : 0);
  const char* name = dot ? dot + 1 : layout_desc->qualified_name;
  layout.init_format = std::string(layout_desc->required, 'O');
  if (layout_desc->param_count > layout_desc->required)
    layout.init_format += "|" + std::string(layout_desc->param_count - layout_desc->required, 'O');
  layout.init_format += ":";
  layout.init_format += name;

  PyObject* type = nullptr;
  PyObject* bases = base ? PyTuple_Pack(1, reinterpret_cast<PyObject*>(base)) : PyTuple_New(0);
  PyObject* ns = bases ? Py_BuildValue("{s:s,s:s}", "__module__", module.c_str(), "__qualname__", name) : nullptr;
  if (ns != nullptr) {
    PyObject* doc = Py_None;
    if (layout_desc->doc) doc = PyUnicode_FromString(layout_desc->doc);
    else Py_INCREF(doc);
    if (doc != nullptr && PyDict_SetItemString(ns, "__doc__", doc) == 0)
      type = PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "sOO", name, bases, ns);
    Py_XDECREF(doc);
  }
  Py_XDECREF(bases);
  Py_XDECREF(ns);
  if (type == nullptr) return nullptr;
  auto* t = reinterpret_cast<PyTypeObject*>(type);
  if (!add_method(t, &init_def) || (base == nullptr && !add_method(t, &setstate_def))) {
    Py_DECREF(type);
    return nullptr;
  }
  RecordLayout& stored = layouts()[t] = std::move(layout);
  for (const std::string& param : stored.param_names) stored.kwlist.push_back(const_cast<char*>(param.c_str()));
  stored.kwlist.push_back(nullptr);
  return t;
}

PyObject* empty_tuple() {
  static PyObject* empty = PyTuple_New(0);  // kept for the process
  return empty;
}

PyObject* new_record(PyTypeObject* type, PyObject** values, int count) {
  const RecordLayout* layout = find_layout(type);
  // tp_new (object.__new__) also lays out the instance's attribute storage.
  PyObject* self = layout ? type->tp_new(type, empty_tuple(), nullptr) : nullptr;
  if (self == nullptr || count != static_cast<int>(layout->field_names.size())) {
    for (int i = 0; i < count; ++i) Py_XDECREF(values[i]);
    if (self != nullptr) {
      Py_DECREF(self);
      PyErr_SetString(PyExc_SystemError, "wrong number of record fields");
    } else if (!PyErr_Occurred()) {
      PyErr_SetString(PyExc_TypeError, "not a record type");
    }
    return nullptr;
  }
  // A type of ours, not a Python subclass: no descriptor or __setattr__ of a
  // caller's stands between a field and the instance's storage.
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    if (!failed)
      failed = values[i] == nullptr || PyObject_GenericSetAttr(self, layout->field_keys[i], values[i]) < 0;
    Py_XDECREF(values[i]);
  }
  if (failed) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "a record field without a value");
    Py_DECREF(self);
    return nullptr;
  }
  return self;
}

RecordApi api;

// Returns `value` with every dict and list in it copied (the rest shared:
// strings, numbers and None do not change), so that what as_dict returns
// shares nothing mutable with the record.
PyObject* plain_copy(PyObject* value) {
  if (!PyDict_CheckExact(value) && !PyList_CheckExact(value)) {
    Py_INCREF(value);
    return value;
  }
  if (Py_EnterRecursiveCall(" in as_dict")) return nullptr;
  PyObject* out = nullptr;
  if (PyDict_CheckExact(value)) {
    out = PyDict_New();
    Py_ssize_t pos = 0;
    PyObject *key, *item;
    while (out != nullptr && PyDict_Next(value, &pos, &key, &item)) {
      PyObject* copy = plain_copy(item);
      if (copy == nullptr || PyDict_SetItem(out, key, copy) < 0) Py_CLEAR(out);
      Py_XDECREF(copy);
    }
  } else {
    const Py_ssize_t n = PyList_GET_SIZE(value);
    out = PyList_New(n);
    for (Py_ssize_t i = 0; out != nullptr && i < n; ++i) {
      PyObject* copy = plain_copy(PyList_GET_ITEM(value, i));
      if (copy == nullptr) Py_CLEAR(out);
      else PyList_SET_ITEM(out, i, copy);
    }
  }
  Py_LeaveRecursiveCall();
  return out;
}

PyObject* as_dict(PyObject*, PyObject* obj) {
  if (PyObject_TypeCheck(obj, api.finding_record)) {
    PyObject* fields = PyObject_GenericGetDict(obj, nullptr);
    if (fields == nullptr) return nullptr;
    PyObject* out = plain_copy(fields);
    Py_DECREF(fields);
    return out;
  }
  if (PyList_Check(obj) || PyTuple_Check(obj)) {
    // A list of records, or of lists of them (what a batch call returns).
    // The items are read from a snapshot, so a list changed meanwhile by
    // another thread cannot free one under us.
    if (Py_EnterRecursiveCall(" in as_dict")) return nullptr;
    PyObject* items = PySequence_Tuple(obj);
    const Py_ssize_t n = items ? PyTuple_GET_SIZE(items) : 0;
    PyObject* out = items ? PyList_New(n) : nullptr;
    for (Py_ssize_t i = 0; out != nullptr && i < n; ++i) {
      PyObject* item = as_dict(nullptr, PyTuple_GET_ITEM(items, i));
      if (item == nullptr) Py_CLEAR(out);
      else PyList_SET_ITEM(out, i, item);
    }
    Py_XDECREF(items);
    Py_LeaveRecursiveCall();
    return out;
  }
  // An entity (a dataclass): dataclasses.asdict, which copies as deep.
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
  int is_dataclass = PyObject_HasAttrString(type, "__dataclass_fields__");
  if (is_dataclass) {
    PyObject* dataclasses = PyImport_ImportModule("dataclasses");
    PyObject* out = dataclasses ? PyObject_CallMethod(dataclasses, "asdict", "O", obj) : nullptr;
    Py_XDECREF(dataclasses);
    return out;
  }
  PyErr_Format(PyExc_TypeError, "as_dict() takes a result record or a list of them, not %.200s",
               Py_TYPE(obj)->tp_name);
  return nullptr;
}

constexpr const char* kAsDictDoc =
    "as_dict(records)\n\n"
    "Returns the fields of a result record as a new dict, {field: value} in the\n"
    "record's order (word, offset, length, type_, then its class's own), with any\n"
    "attribute set on it after; of an entity, dataclasses.asdict(entity); for a\n"
    "list of them, a list of such dicts (a list of lists of them for what a batch\n"
    "call returns). Dicts and lists in the values are copied, so the result\n"
    "shares nothing mutable with the records and goes to json.dumps or\n"
    "pandas.DataFrame as it is.";

PyMethodDef module_methods[] = {
    {"as_dict", as_dict, METH_O, kAsDictDoc},
    {nullptr, nullptr, 0, nullptr},
};

int exec_module(PyObject* module) {
  static const char* fields[] = {"word", "offset", "length", "type_"};
  static const RecordTypeSpec layout_desc = {"tavin.nlp.ner.finding_record.FindingRecord", "返回字段格式类",
                                      fields, 4, fields, 4, 4, nullptr};
  if (api.finding_record == nullptr) {
    api.finding_record = make_type(&layout_desc, nullptr);
    if (api.finding_record == nullptr) return -1;
    api.make_type = make_type;
    api.new_record = new_record;
  }
  Py_INCREF(api.finding_record);
  if (PyModule_AddObject(module, "FindingRecord", reinterpret_cast<PyObject*>(api.finding_record)) < 0) {
    Py_DECREF(api.finding_record);
    return -1;
  }
  PyObject* capsule = PyCapsule_New(&api, kRecordCapsule, nullptr);
  if (capsule == nullptr) return -1;
  if (PyModule_AddObject(module, "_C_API", capsule) < 0) {
    Py_DECREF(capsule);
    return -1;
  }
  return 0;
}

PyModuleDef_Slot module_slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_module)}, {0, nullptr}};
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "finding_record", nullptr, 0, module_methods,
                          module_slots, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace tavin::py

PyMODINIT_FUNC PyInit_finding_record() { return PyModuleDef_Init(&tavin::py::module_def); }
