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
// them: the table of Prepared::shared (bindings/common/prepared.h).
PyObject* shared_str(std::string_view s);

}  // namespace tavin::py
