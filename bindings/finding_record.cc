// tavin.nlp.ner.finding_record: FindingRecord, the base of every result record,
// and the record machinery that the other modules use through a capsule.
#include <Python.h>
#include <structmember.h>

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
  std::vector<Py_ssize_t> field_offsets;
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

// Returns the layout of the most derived record type of `type` (a Python
// subclass of a record type has none of its own).
const RecordLayout* find_layout(PyTypeObject* type, PyTypeObject** owner = nullptr) {
  for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
    auto it = layouts().find(t);
    if (it != layouts().end()) {
      if (owner) *owner = t;
      return &it->second;
    }
  }
  return nullptr;
}

// Every object slot of a record: its fields and its __dict__ pointer.
std::pair<PyObject**, PyObject**> slot_range(PyObject* self) {
  PyTypeObject* owner = nullptr;
  find_layout(Py_TYPE(self), &owner);
  char* base = reinterpret_cast<char*>(self);
  return {reinterpret_cast<PyObject**>(base + sizeof(PyObject)),
          reinterpret_cast<PyObject**>(base + owner->tp_basicsize)};
}

int record_traverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(Py_TYPE(self));
  auto [first, last] = slot_range(self);
  for (PyObject** p = first; p != last; ++p) Py_VISIT(*p);
  return 0;
}

int record_clear(PyObject* self) {
  auto [first, last] = slot_range(self);
  for (PyObject** p = first; p != last; ++p) Py_CLEAR(*p);
  return 0;
}

void record_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  PyObject_GC_UnTrack(self);
  record_clear(self);
  type->tp_free(self);
  Py_DECREF(type);
}

int record_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  const RecordLayout* layout = find_layout(Py_TYPE(self));
  // PyArg_ParseTupleAndKeywords takes a fixed list of out-pointers; records
  // have at most eight parameters (make_type refuses more).
  PyObject* values[8] = {};
  const std::size_t n = layout->param_names.size();
  PyObject** v = values;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, layout->init_format.c_str(),
                                   const_cast<char**>(layout->kwlist.data()),
                                   &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]))
    return -1;
  for (std::size_t i = 0; i < n; ++i)
    if (values[i] == nullptr) values[i] = Py_None;
  if (layout->check && !layout->check(values)) return -1;
  // Fields are set in storage order: the base's fields first, then the subclass's.
  std::vector<PyObject*> by_field(layout->field_names.size(), nullptr);
  for (std::size_t i = 0; i < n; ++i) by_field[layout->param_fields[i]] = values[i];
  char* base = reinterpret_cast<char*>(self);
  for (std::size_t f = 0; f < by_field.size(); ++f) {
    if (by_field[f] == nullptr) continue;
    PyObject** slot = reinterpret_cast<PyObject**>(base + layout->field_offsets[f]);
    Py_INCREF(by_field[f]);
    Py_XSETREF(*slot, by_field[f]);
  }
  return 0;
}

// Pickling and copying: the state is (fields, __dict__), the fields by name,
// so a record survives copy.copy, copy.deepcopy and pickle (a process pool
// hands results back that way).
PyObject* record_getstate(PyObject* self, PyObject*) {
  const RecordLayout* layout = find_layout(Py_TYPE(self));
  PyObject* fields = PyDict_New();
  if (fields == nullptr) return nullptr;
  char* base = reinterpret_cast<char*>(self);
  for (std::size_t f = 0; f < layout->field_names.size(); ++f) {
    PyObject* value = *reinterpret_cast<PyObject**>(base + layout->field_offsets[f]);
    if (value != nullptr && PyDict_SetItemString(fields, layout->field_names[f].c_str(), value) < 0) {
      Py_DECREF(fields);
      return nullptr;
    }
  }
  PyObject* dict = PyObject_GenericGetDict(self, nullptr);
  if (dict == nullptr) {
    Py_DECREF(fields);
    return nullptr;
  }
  return Py_BuildValue("(NN)", fields, dict);
}

PyObject* record_setstate(PyObject* self, PyObject* state) {
  PyObject *fields, *dict;
  // PyArg_ParseTuple reports a non-tuple as SystemError, a caller's mistake as ours.
  if (!PyTuple_Check(state)) {
    PyErr_Format(PyExc_TypeError, "__setstate__ expects a tuple (fields, __dict__), not %.200s",
                 Py_TYPE(state)->tp_name);
    return nullptr;
  }
  if (!PyArg_ParseTuple(state, "O!O!:__setstate__", &PyDict_Type, &fields, &PyDict_Type, &dict)) return nullptr;
  Py_ssize_t pos = 0;
  PyObject *key, *value;
  while (PyDict_Next(fields, &pos, &key, &value))
    if (PyObject_GenericSetAttr(self, key, value) < 0) return nullptr;
  PyObject* own = PyObject_GenericGetDict(self, nullptr);
  if (own == nullptr) return nullptr;
  int updated = PyDict_Update(own, dict);
  Py_DECREF(own);
  if (updated < 0) return nullptr;
  Py_RETURN_NONE;
}

PyTypeObject* make_type(const RecordTypeSpec* layout_desc, PyTypeObject* base) {
  RecordLayout layout;
  Py_ssize_t basicsize = sizeof(PyObject);
  Py_ssize_t dict_offset = 0;
  if (base != nullptr) {
    const RecordLayout* parent = find_layout(base);
    if (parent == nullptr) {
      PyErr_SetString(PyExc_TypeError, "record base must be a record type");
      return nullptr;
    }
    layout.field_names = parent->field_names;
    layout.field_offsets = parent->field_offsets;
    basicsize = base->tp_basicsize;
  }
  std::vector<PyMemberDef> members;
  for (int i = 0; i < layout_desc->field_count; ++i) {
    layout.field_names.emplace_back(layout_desc->fields[i]);
    layout.field_offsets.push_back(basicsize);
    members.push_back({layout_desc->fields[i], T_OBJECT_EX, basicsize, 0, nullptr});
    basicsize += sizeof(PyObject*);
  }
  if (base == nullptr) {  // the root record carries the instance __dict__
    dict_offset = basicsize;
    members.push_back({"__dictoffset__", T_PYSSIZET, dict_offset, READONLY, nullptr});
    basicsize += sizeof(PyObject*);
  }
  members.push_back({nullptr, 0, 0, 0, nullptr});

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
  layout.init_format = std::string(layout_desc->required, 'O');
  if (layout_desc->param_count > layout_desc->required)
    layout.init_format += "|" + std::string(layout_desc->param_count - layout_desc->required, 'O');
  layout.init_format += ":";
  layout.init_format += dot ? dot + 1 : layout_desc->qualified_name;

  static PyGetSetDef dict_getset[] = {
      {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  std::vector<PyType_Slot> slots = {
      {Py_tp_init, reinterpret_cast<void*>(record_init)},
      {Py_tp_new, reinterpret_cast<void*>(PyType_GenericNew)},
      {Py_tp_dealloc, reinterpret_cast<void*>(record_dealloc)},
      {Py_tp_traverse, reinterpret_cast<void*>(record_traverse)},
      {Py_tp_clear, reinterpret_cast<void*>(record_clear)},
      {Py_tp_members, members.data()},
  };
  static PyMethodDef state_methods[] = {
      {"__getstate__", record_getstate, METH_NOARGS, nullptr},
      {"__setstate__", record_setstate, METH_O, nullptr},
      {nullptr, nullptr, 0, nullptr},
  };
  if (base == nullptr) {
    slots.push_back({Py_tp_getset, dict_getset});
    slots.push_back({Py_tp_methods, state_methods});
  }
  if (layout_desc->doc) slots.push_back({Py_tp_doc, const_cast<char*>(layout_desc->doc)});
  slots.push_back({0, nullptr});
  PyType_Spec type_spec = {layout_desc->qualified_name, static_cast<int>(basicsize), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
                           slots.data()};
  PyObject* bases = base ? PyTuple_Pack(1, reinterpret_cast<PyObject*>(base)) : nullptr;
  PyObject* type = PyType_FromSpecWithBases(&type_spec, bases);
  Py_XDECREF(bases);
  if (type == nullptr) return nullptr;
  auto* t = reinterpret_cast<PyTypeObject*>(type);
  RecordLayout& stored = layouts()[t] = std::move(layout);
  for (const std::string& name : stored.param_names) stored.kwlist.push_back(const_cast<char*>(name.c_str()));
  stored.kwlist.push_back(nullptr);
  return t;
}

PyObject* new_record(PyTypeObject* type, PyObject** values, int count) {
  const RecordLayout* layout = find_layout(type);
  PyObject* self = layout ? type->tp_alloc(type, 0) : nullptr;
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
  char* base = reinterpret_cast<char*>(self);
  for (int i = 0; i < count; ++i)
    *reinterpret_cast<PyObject**>(base + layout->field_offsets[i]) = values[i];
  return self;
}

RecordApi api;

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
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "finding_record", nullptr, 0, nullptr,
                          module_slots, nullptr, nullptr, nullptr};

}  // namespace
}  // namespace tavin::py

PyMODINIT_FUNC PyInit_finding_record() { return PyModuleDef_Init(&tavin::py::module_def); }
