#include "bindings/common/overrides.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "bindings/common/objects.h"

namespace tavin::py {

void MethodOverrides::init(pybind11::handle base, std::span<const char* const> names) {
  if (names.size() > 64) throw std::length_error("MethodOverrides: more than 64 methods");
  base_ = reinterpret_cast<PyTypeObject*>(base.ptr());
  for (const char* n : names) {
    PyObject* name = PyUnicode_InternFromString(n);
    if (name == nullptr) throw pybind11::error_already_set();
    // As the class holds it (a lookup through the class would hand out
    // what its descriptor gives, another object every time for some).
    PyObject* original = _PyType_Lookup(base_, name);
    if (original == nullptr) throw std::invalid_argument(std::string("MethodOverrides: no method ") + n);
    Py_INCREF(original);
    Py_hash_t h = PyObject_Hash(name);
    names_.push_back(name);
    texts_.emplace_back(n);
    originals_.push_back(original);
    hashes_.push_back(h);
    hash_filter_ |= std::uint64_t{1} << (static_cast<std::uint64_t>(h) % 64);
  }
}

void MethodOverrides::init_every(pybind11::handle base) {
  PyObject* methods = reinterpret_cast<PyTypeObject*>(base.ptr())->tp_dict;  // borrowed
  std::vector<std::string> names;
  PyObject *name, *method;
  Py_ssize_t pos = 0;
  while (PyDict_Next(methods, &pos, &name, &method)) {
    if (!PyCallable_Check(method) || !PyUnicode_Check(name)) continue;
    const char* text = PyUnicode_AsUTF8(name);
    if (text == nullptr) throw pybind11::error_already_set();
    if (std::string_view(text).starts_with("__")) continue;
    names.emplace_back(text);
  }
  std::vector<const char*> pointers;
  for (const std::string& n : names) pointers.push_back(n.c_str());
  init(base, pointers);
}

std::uint64_t MethodOverrides::bit(const char* name) const {
  for (std::size_t i = 0; i < texts_.size(); ++i)
    if (texts_[i] == name) return std::uint64_t{1} << i;
  throw std::invalid_argument(std::string("MethodOverrides: no method ") + name);
}

std::uint64_t MethodOverrides::of_class(PyTypeObject* type) const {
  // A version tag is unique while the type is unchanged: any change to the
  // type or to one of its bases clears it, and a new one is given out on
  // the next lookup.
  for (const ClassAnswer& a : classes_)
    if (a.type == type && a.version != 0 && a.version == type->tp_version_tag) return a.replaced;
  std::uint64_t replaced = 0;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (_PyType_Lookup(type, names_[i]) != originals_[i]) replaced |= std::uint64_t{1} << i;
  // A metaclass may answer attribute lookups itself: nothing is kept for it.
  if (Py_TYPE(type) == &PyType_Type) {
    classes_[next_class_] = {type, type->tp_version_tag, replaced};
    next_class_ = (next_class_ + 1) % classes_.size();
  }
  return replaced;
}

std::uint64_t MethodOverrides::of_dict(PyObject* dict) const {
  const std::uint64_t version = dict_version(dict);
  if (version != 0) {
    for (const DictAnswer& a : dicts_)
      if (a.dict == dict && a.version == version) return a.replaced;
  }
  std::uint64_t replaced = 0;
  Py_ssize_t pos = 0;
  PyObject *key, *value;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    if (!PyUnicode_Check(key)) continue;
    const Py_hash_t h = PyObject_Hash(key);  // cached in the str
    if (!(hash_filter_ >> (static_cast<std::uint64_t>(h) % 64) & 1u)) continue;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (hashes_[i] != h) continue;
      int same = PyUnicode_Compare(key, names_[i]);
      if (same == -1 && PyErr_Occurred()) PyErr_Clear();
      if (same == 0) replaced |= std::uint64_t{1} << i;
    }
  }
  if (version != 0) {
    dicts_[next_dict_] = {dict, version, replaced};
    next_dict_ = (next_dict_ + 1) % dicts_.size();
  }
  return replaced;
}

std::uint64_t MethodOverrides::of(pybind11::handle self) const {
  PyTypeObject* type = Py_TYPE(self.ptr());
  std::uint64_t replaced = of_class(type);
  if (type->tp_dictoffset == 0) return replaced;
  PyObject** slot = _PyObject_GetDictPtr(self.ptr());
  if (slot != nullptr && *slot != nullptr) replaced |= of_dict(*slot);
  return replaced;
}

}  // namespace tavin::py
