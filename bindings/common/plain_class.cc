#include "bindings/common/plain_class.h"

#include <structmember.h>

namespace tavin::py {
namespace {

// A function of the class, bound to an instance when read through one and
// itself when read through the class: so `Cls.m = Cls.m` puts back the very
// object that was there, as it would for a function written in Python.
struct NativeMethod {
  PyObject_HEAD
  PyObject* function;  // called with the instance first
  vectorcallfunc vectorcall;
};

PyObject* call_function(PyObject* self, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
  return PyObject_Vectorcall(reinterpret_cast<NativeMethod*>(self)->function, args, nargsf, kwnames);
}

PyObject* bind(PyObject* self, PyObject* obj, PyObject*) {
  if (obj == nullptr || obj == Py_None) return Py_NewRef(self);
  return PyMethod_New(self, obj);
}

void dealloc(PyObject* self) {
  Py_XDECREF(reinterpret_cast<NativeMethod*>(self)->function);
  Py_TYPE(self)->tp_free(self);
}

// The function's own attributes (__name__, __qualname__, __text_signature__
// and the rest) are the method's.
PyObject* get_attribute(PyObject* self, PyObject* name) {
  PyObject* found = PyObject_GenericGetAttr(self, name);
  if (found != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return found;
  PyErr_Clear();
  return PyObject_GetAttr(reinterpret_cast<NativeMethod*>(self)->function, name);
}

PyObject* get_doc(PyObject* self, void*) {
  return PyObject_GetAttrString(reinterpret_cast<NativeMethod*>(self)->function, "__doc__");
}

PyObject* repr(PyObject* self) {
  PyObject* name = PyObject_GetAttrString(reinterpret_cast<NativeMethod*>(self)->function, "__name__");
  if (name == nullptr) return nullptr;
  PyObject* text = PyUnicode_FromFormat("<native method %S>", name);
  Py_DECREF(name);
  return text;
}

PyGetSetDef getset[] = {{"__doc__", get_doc, nullptr, nullptr, nullptr}, {}};

PyTypeObject* native_method_type() {
  static PyTypeObject* type = [] {
    static PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    t.tp_name = "native_method";
    t.tp_basicsize = sizeof(NativeMethod);
    t.tp_dealloc = dealloc;
    t.tp_vectorcall_offset = offsetof(NativeMethod, vectorcall);
    t.tp_repr = repr;
    t.tp_call = PyVectorcall_Call;
    t.tp_getattro = get_attribute;
    // Calling it with the instance first is what binding it and calling
    // the bound method does, so the interpreter may skip the binding.
    t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR;
    t.tp_getset = getset;
    t.tp_descr_get = bind;
    if (PyType_Ready(&t) < 0) throw pybind11::error_already_set();
    return &t;
  }();
  return type;
}

}  // namespace

pybind11::object native_method(pybind11::handle function) {
  auto* m = PyObject_New(NativeMethod, native_method_type());
  if (m == nullptr) throw pybind11::error_already_set();
  m->function = Py_NewRef(function.ptr());
  m->vectorcall = call_function;
  return pybind11::reinterpret_steal<pybind11::object>(reinterpret_cast<PyObject*>(m));
}

}  // namespace tavin::py
