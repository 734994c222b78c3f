/*
 * Rethrows the exception that a catch block is handling and sorts it by type into a pending Python
 * error. The first handler that matches wins, so a derived type must stand before its base and
 * std::exception comes last. The throwing variant then wraps that pending error for pybind11 to
 * carry.
 */
#include "bindings/common/errors.h"

#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "core/quantity/dimension.h"
#include "core/quantity/stages.h"
#include "core/regex/regex.h"

namespace tavin::py {

void set_current_error() {
  try {
    throw;
  } catch (pybind11::error_already_set& e) {
    // Gives the interpreter back the error this exception carries, so its Python type survives the
    // trip through C++.
    e.restore();
  } catch (pybind11::builtin_exception& e) {
    e.set_error();
  } catch (const quantity::EmptyMatchError& e) {  // before PatternError, which it is
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const regex::PatternError& e) {
    PyObject* re = PyImport_ImportModule("re");
    PyObject* error = re ? PyObject_GetAttrString(re, "error") : nullptr;
    Py_XDECREF(re);
    if (error == nullptr) return;  // the import's own error stands
    PyErr_SetString(error, e.what());
    // PyErr_SetString holds its own reference to the type, so the one from the attribute lookup is
    // dropped here.
    Py_DECREF(error);
  } catch (const quantity::ValueTypeError& e) {
    PyErr_SetString(PyExc_TypeError, e.what());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::invalid_argument& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::domain_error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::length_error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::out_of_range& e) {
    PyErr_SetString(PyExc_IndexError, e.what());
  } catch (const std::range_error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::overflow_error& e) {
    PyErr_SetString(PyExc_OverflowError, e.what());
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
}

void throw_current_error() {
  set_current_error();
  // The constructor fetches the pending Python error, so it must already be set.
  throw pybind11::error_already_set();
}

}  // namespace tavin::py
