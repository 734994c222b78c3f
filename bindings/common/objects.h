// Small conveniences over the C API that every module shares.
//
//   pybind11::object s = tavin::py::steal(PyUnicode_FromString("x"));  // throws on nullptr
//   pybind11::object w = tavin::py::attr(record, "word");              // interned name
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

namespace tavin::py {

// Returns `p`, a new reference, as an object; nullptr (a call that failed
// with a Python error set) throws that error.
inline pybind11::object steal(PyObject* p) {
  if (p == nullptr) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<pybind11::object>(p);
}

// Returns `name` as an interned str, made once per module and kept for the
// process (a borrowed reference). Callers hold the GIL; names are string
// literals, so their addresses identify them.
PyObject* interned(const char* name);

// Returns the interpreter's version tag of `dict`, which changes with every
// change to it and is unique across dicts, where the interpreter keeps one;
// 0 otherwise.
inline std::uint64_t dict_version(PyObject* dict) {
#if PY_VERSION_HEX < 0x030E0000
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
#pragma GCC diagnostic pop
#else
  (void)dict;
  return 0;
#endif
}

// Returns the attribute `name` of `obj`.
inline pybind11::object attr(pybind11::handle obj, const char* name) {
  return steal(PyObject_GetAttr(obj.ptr(), interned(name)));
}

}  // namespace tavin::py
