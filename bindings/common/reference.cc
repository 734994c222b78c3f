/*
 * Turns a Python datetime into the whole-second local time point a parse counts from. The checks
 * run from type to time zone, and the context is written only after the last one passes, so a
 * refused object leaves it as it was.
 */
#include "bindings/common/reference.h"

#include <datetime.h>

#include <chrono>

namespace tavin::py {

bool read_reference(PyObject* reference, zh::ParseContext& context) {
  if (reference == nullptr || reference == Py_None) return true;
  // The datetime C API is looked up per translation unit, once.
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) return false;
  }
  if (!PyDateTime_Check(reference)) {
    PyErr_Format(PyExc_TypeError, "reference must be datetime.datetime, not %.200s", Py_TYPE(reference)->tp_name);
    return false;
  }
  // Aware means utcoffset() is not None; a tzinfo that gives None leaves it naive.
  PyObject* offset = PyObject_CallMethod(reference, "utcoffset", nullptr);
  // utcoffset() may run the tzinfo's own Python code, so whatever it raises is passed on
  // unchanged.
  if (offset == nullptr) return false;
  const bool aware = offset != Py_None;
  Py_DECREF(offset);
  if (aware) {
    PyErr_SetString(PyExc_ValueError,
                    "reference must be a naive datetime (the local wall-clock time), not one with a time zone");
    return false;
  }
  using namespace std::chrono;
  const local_days date{year{PyDateTime_GET_YEAR(reference)} /
                        month{static_cast<unsigned>(PyDateTime_GET_MONTH(reference))} /
                        day{static_cast<unsigned>(PyDateTime_GET_DAY(reference))}};
  // Microseconds are dropped: 09:30:15.9 is stored as 09:30:15.
  context.reference = date + hours{PyDateTime_DATE_GET_HOUR(reference)} +
                      minutes{PyDateTime_DATE_GET_MINUTE(reference)} + seconds{PyDateTime_DATE_GET_SECOND(reference)};
  return true;
}

}  // namespace tavin::py
