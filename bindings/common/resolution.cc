/*
 * Converts a resolution recursively: new_value hands a map to new_dict, which calls new_value
 * again for each entry's value.
 */
#include "bindings/common/resolution.h"

#include "bindings/common/text.h"

namespace tavin::py {

namespace {

PyObject* new_dict(const zh::Value::Map& map) {
  auto entry = map.begin();
  // The key callback only reads the entry and the value callback steps past it, which relies on
  // new_dict_of calling them in that order.
  return new_dict_of(
      map.size(), [&] { return shared_str(entry->first); }, [&] { return new_value((entry++)->second); });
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
      // Steals the reference to item, so a later failure releases only the list.
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
  }
  Py_RETURN_NONE;
}

PyObject* new_resolution(const zh::Resolution& r) { return new_dict(r.entries); }

}  // namespace tavin::py
