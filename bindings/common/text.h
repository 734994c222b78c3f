// Python str <-> code points, exactly: every code point of a str, lone
// surrogates and NUL included, crosses the boundary unchanged.
//
//   std::u32string s = tavin::py::to_u32(obj);     // obj must be a str
//   PyObject* back = tavin::py::new_str(s);        // new reference
#pragma once

#include <Python.h>

#include <string>
#include <string_view>

namespace tavin::py {

// Returns the code points of the str `obj`; the caller has checked that it is one.
std::u32string to_u32(PyObject* obj);

// Returns a new str reference holding `text`, or nullptr with a Python error set.
PyObject* new_str(std::u32string_view text);

// Returns a new str reference holding UTF-8 `text`.
PyObject* new_str_utf8(std::string_view text);

// Raises TypeError "<name> must be str, not <type>" unless `obj` is exactly a
// str, or None when `allow_none`; returns false when it raised.
bool check_exact_str(PyObject* obj, const char* name, bool allow_none);

// Raises TypeError when `texts`, the argument of the batch call `call`, is a
// str (which would otherwise be read as one text per character); returns
// false when it raised.
bool check_not_one_text(PyObject* texts, const char* call);

}  // namespace tavin::py
