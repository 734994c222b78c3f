// Plain Python classes whose methods are C++ functions.
//
// The class is made by calling `type` itself, so it derives from `object`
// alone and its instances carry an ordinary __dict__; each method is a
// pybind11 function bound as an instance method, with exactly the
// documentation string given (the module disables generated signatures).
// Read through the class, a method is the very object the class holds, as a
// Python function is, so putting it back (`Cls.m = Cls.m`) changes nothing.
//
//   pybind11::object cls = tavin::py::make_plain_class(m, "QuantityFinder", "度量器");
//   tavin::py::add_method(cls, "recognize", [](pybind11::object self, pybind11::object sent) {...},
//                         "对文本中的单位进行识别", pybind11::arg("sent"));
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>
#include <utility>

namespace tavin::py {

// Returns a new class named `name` in module `module`, also set as its attribute.
inline pybind11::object make_plain_class(pybind11::module_& module, const char* name, const char* doc) {
  pybind11::dict ns;
  ns["__module__"] = module.attr("__name__");
  ns["__qualname__"] = name;
  ns["__doc__"] = doc ? pybind11::object(pybind11::str(doc)) : pybind11::object(pybind11::none());
  pybind11::object cls = pybind11::reinterpret_borrow<pybind11::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      name, pybind11::make_tuple(), ns);
  module.attr(name) = cls;
  return cls;
}

// Returns a method over `function` (a callable that takes the instance
// first): bound to the instance when read through one, itself when read
// through the class.
pybind11::object native_method(pybind11::handle function);

// Adds the method `name` to `cls`; `fn` takes the instance first. `doc` may
// be nullptr for none. `extra` are the annotations of the arguments after self.
template <typename Fn, typename... Extra>
void add_method(pybind11::object& cls, const char* name, Fn&& fn, const char* doc, Extra&&... extra) {
  // pybind11 treats a function it knows as "__init__" as the constructor of
  // one of its own types, so the constructor goes in under another name.
  const char* function_name = std::string_view(name) == "__init__" ? "_construct" : name;
  pybind11::cpp_function method =
      doc ? pybind11::cpp_function(fn, pybind11::name(function_name), pybind11::is_method(cls),
                                   extra..., doc)
          : pybind11::cpp_function(fn, pybind11::name(function_name), pybind11::is_method(cls),
                                   extra...);
  // pybind11 hands out a method as an instancemethod, which a class read
  // unwraps into a function that no longer binds.
  PyObject* function = PyInstanceMethod_Check(method.ptr()) ? PyInstanceMethod_GET_FUNCTION(method.ptr()) : method.ptr();
  pybind11::setattr(cls, name, native_method(function));
}

}  // namespace tavin::py
