// The C++ model behind a model object of tavin.nlp.ner.engine, so another
// extension module can call the engine without going through Python.
//
// Every model object the engine module hands out (NumberRecognizer(...).
// get_number_model() and the rest) carries an attribute `_model_capsule`: a
// PyCapsule named kModelCapsuleName whose pointer is the `const
// tavin::zh::Model*` (owned by tavin::zh::Engine, alive for the whole process)
// and whose context is the exact Python type of the model objects.
//
//   const tavin::zh::Model* m = tavin::py::engine_model(obj);
//   if (m) { /* release the GIL and call m->parse(text) */ }
//   else   { /* a caller's own object: call obj.parse(text) in Python */ }
#pragma once

#include <Python.h>

#include "core/zh/model.h"

namespace tavin::py {

inline constexpr const char* kModelCapsuleName = "tavin.nlp.ner.engine.Model";

// Returns the engine model behind `obj`, or nullptr when `obj` is not exactly
// an engine model object (a subclass may override parse, so it does not
// count). Never leaves a Python error set.
inline const zh::Model* engine_model(PyObject* obj) {
  PyObject* capsule = PyObject_GetAttrString(obj, "_model_capsule");
  if (capsule == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  const zh::Model* model = nullptr;
  if (PyCapsule_IsValid(capsule, kModelCapsuleName) &&
      PyCapsule_GetContext(capsule) == static_cast<void*>(Py_TYPE(obj)))
    model = static_cast<const zh::Model*>(PyCapsule_GetPointer(capsule, kModelCapsuleName));
  Py_DECREF(capsule);
  PyErr_Clear();
  return model;
}

}  // namespace tavin::py
