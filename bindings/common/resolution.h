// Engine resolutions as Python values, converted in this one place:
// null -> None, string -> str, list -> list, map -> dict (in order).
//
//   PyObject* d = tavin::py::new_resolution(result.resolution);   // new reference
#pragma once

#include <Python.h>

#include "core/zh/resolution.h"

namespace tavin::py {

// Returns a new reference to `v` as a Python value, or nullptr with an error set.
PyObject* new_value(const zh::Value& v);
// Returns a new dict of the entries of `r`, or nullptr with an error set.
PyObject* new_resolution(const zh::Resolution& r);
// Returns a new reference to the str of the UTF-8 `s`, one shared object per
// distinct key or type name ("value", "number"), so results do not pay for
// them: the table of PreparedValues::shared (bindings/common/prepared.h).
PyObject* shared_str(std::string_view s);

// Returns a new dict of `count` entries in order, each key and value made by
// `make_key()` and `make_value()` (new references, or nullptr with an error
// set, which ends the dict with nullptr).
template <typename MakeKey, typename MakeValue>
PyObject* new_dict_of(std::size_t count, MakeKey make_key, MakeValue make_value) {
  PyObject* dict = PyDict_New();
  if (dict == nullptr) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* key = make_key();
    PyObject* value = key ? make_value() : nullptr;
    const int failed = value ? PyDict_SetItem(dict, key, value) : -1;
    Py_XDECREF(key);
    Py_XDECREF(value);
    if (failed) {
      Py_DECREF(dict);
      return nullptr;
    }
  }
  return dict;
}

}  // namespace tavin::py
