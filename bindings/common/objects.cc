/*
 * Caches strs by the address of their name, not its text.
 */
#include "bindings/common/objects.h"

#include <unordered_map>

namespace tavin::py {

PyObject* interned(const char* name) {
  static auto* names = new std::unordered_map<const char*, PyObject*>();
  auto [it, fresh] = names->try_emplace(name, nullptr);
  if (fresh) it->second = PyUnicode_InternFromString(name);
  if (it->second == nullptr) {
    // A null entry left here would fail every later call.
    names->erase(it);
    throw pybind11::error_already_set();
  }
  return it->second;
}

}  // namespace tavin::py
