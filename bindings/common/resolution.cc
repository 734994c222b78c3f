#include "bindings/common/resolution.h"

#include "bindings/common/text.h"

namespace tavin::py {

namespace {

PyObject* new_dict(const zh::Value::Map& map) {
  PyObject* dict = PyDict_New();
  if (dict == nullptr) return nullptr;
  for (const auto& [k, v] : map) {
    PyObject* key = shared_str(k);
    PyObject* value = key ? new_value(v) : nullptr;
    int failed = value ? PyDict_SetItem(dict, key, value) : -1;
    Py_XDECREF(key);
    Py_XDECREF(value);
    if (failed) {
      Py_DECREF(dict);
      return nullptr;
    }
  }
  return dict;
}

}  // namespace

PyObject* new_value(const zh::Value& v) {
  if (const std::string* s = v.string()) return new_str_utf8(*s);
  if (const zh::Value::Map* m = v.map()) return new_dict(*m);
  if (const zh::Value::List* l = v.list()) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(l->size()));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < l->size(); ++i) {
      PyObject* item = new_value((*l)[i]);
      if (item == nullptr) {
        Py_DECREF(list);
        return nullptr;
      }
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
  }
  Py_RETURN_NONE;
}

PyObject* new_resolution(const zh::Resolution& r) { return new_dict(r.entries); }

}  // namespace tavin::py
