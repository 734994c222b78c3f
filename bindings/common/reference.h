// The reference time of a date-time parse, read from Python.
//
//   tavin::zh::ParseContext context;
//   if (!tavin::py::read_reference(reference, context)) return nullptr;   // error set
//   model.parse(text, context);
#pragma once

#include <Python.h>

#include "core/zh/model.h"

namespace tavin::py {

// Reads `reference` into `context`: nullptr or None leaves it unset (the
// model takes the current local time), a naive datetime.datetime (or
// subclass) is the wall-clock "now", to the second. Returns false with
// TypeError for any other object and ValueError for an aware datetime, whose
// wall clock would be misread as local time.
bool read_reference(PyObject* reference, zh::ParseContext& context);

}  // namespace tavin::py
