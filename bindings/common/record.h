// The result records of the package: plain classes deriving from
// FindingRecord, made by calling `type`, whose fields live in the instance
// __dict__ (vars(record) gives them).
//
// The module tavin.nlp.ner.finding_record owns the machinery and hands it to
// the other extension modules through a capsule, so every record type shares
// one implementation (construction, garbage collection, field layout):
//
//   const tavin::py::RecordApi* api = tavin::py::import_record_api();
//   static const char* fields[] = {"normalized", "unit"};
//   static const char* params[] = {"word", "offset", "length", "type_", "normalized", "unit"};
//   tavin::py::RecordTypeSpec layout_desc{"tavin.nlp.ner.measure_recognizer.quantity_finder.QuantityFinding",
//                                  "返回数据格式", fields, 2, params, 6, 6, nullptr};
//   PyTypeObject* qf = api->make_type(&layout_desc, api->finding_record);
//   PyObject* values[6] = {word, offset, length, type_, normalized, unit};  // references stolen
//   PyObject* record = api->new_record(qf, values, 6);
#pragma once

#include <Python.h>

namespace tavin::py {

struct RecordTypeSpec {
  const char* qualified_name;  // "<module>.<Class>"
  const char* doc;             // or nullptr for none
  const char* const* fields;   // the fields this type adds, in storage order
  int field_count;
  const char* const* params;   // constructor parameters in call order; each names a field
  int param_count;
  int required;                // the first `required` params are required, the rest default to None
  // Called with the parameter values in call order before any field is set;
  // returns false with a Python error set to refuse the construction.
  bool (*check)(PyObject* const* params);
};

struct RecordApi {
  PyTypeObject* finding_record;
  // Returns a new reference to a record type deriving from the record type `base`.
  PyTypeObject* (*make_type)(const RecordTypeSpec* layout_desc, PyTypeObject* base);
  // Returns a new record of `type` (a record type made by make_type, or
  // FindingRecord) whose fields, in storage order, take `values`; the
  // references in `values` are stolen, also on failure (nullptr).
  PyObject* (*new_record)(PyTypeObject* type, PyObject** values, int count);
};

inline constexpr const char* kRecordCapsule = "tavin.nlp.ner.finding_record._C_API";

// Returns the record machinery, importing tavin.nlp.ner.finding_record, or
// nullptr with a Python error set.
inline const RecordApi* import_record_api() {
  // Looked up on the module itself rather than through PyCapsule_Import,
  // which walks attributes from the top package and so fails while the
  // package is still initialising.
  PyObject* module = PyImport_ImportModule("tavin.nlp.ner.finding_record");
  if (module == nullptr) return nullptr;
  PyObject* capsule = PyObject_GetAttrString(module, "_C_API");
  Py_DECREF(module);
  if (capsule == nullptr) return nullptr;
  void* api = PyCapsule_GetPointer(capsule, kRecordCapsule);
  Py_DECREF(capsule);
  return static_cast<const RecordApi*>(api);
}

}  // namespace tavin::py
