// Which methods of one of our classes a caller has replaced: a subclass that
// defines its own, an instance attribute of that name, or a new function set
// on the class itself. A method that runs other methods of the same object
// (a pipeline, a conversion that calls its parts) runs them in C++ only
// while none of those is replaced, and otherwise calls them through Python,
// so a caller's override is what runs.
//
//   MethodOverrides o;
//   static constexpr const char* kNames[] = {"_filter_result", "recognize_length"};
//   o.init(cls, kNames);   // after the methods are added
//   if (o.of(self) & o.bit("_filter_result")) { /* self._filter_result(...) */ }
//
// A batch call, which must equal the single calls one by one, runs natively
// only while none of its class's methods is replaced:
//
//   MethodOverrides every;
//   every.init_every(cls);
//   if (every.of(self)) { /* one by one, through Python */ }
//
// The answer for a class is kept until the class (or a base) changes; the
// answer for an instance is read from its __dict__, and kept while that
// dict is unchanged where the interpreter says so cheaply.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavin::py {

class MethodOverrides {
 public:
  // Remembers the methods `names` (at most 64) of `base` as they are now.
  void init(pybind11::handle base, std::span<const char* const> names);
  // Remembers every method of `base` but the special ones (__init__ and the
  // rest, which no recognition call goes through).
  void init_every(pybind11::handle base);
  // Returns the bit of method `name` (one of those given to init).
  std::uint64_t bit(const char* name) const;
  // Returns the methods replaced for `self`, one bit each.
  std::uint64_t of(pybind11::handle self) const;

 private:
  std::uint64_t of_class(PyTypeObject* type) const;
  std::uint64_t of_dict(PyObject* dict) const;

  PyTypeObject* base_ = nullptr;
  std::vector<PyObject*> names_;      // interned, kept for the process
  std::vector<std::string> texts_;
  std::vector<PyObject*> originals_;  // the base's methods, kept for the process
  std::vector<Py_hash_t> hashes_;
  std::uint64_t hash_filter_ = 0;     // bit (hash % 64) of every name
  struct ClassAnswer {
    PyTypeObject* type = nullptr;
    unsigned int version = 0;  // the type's version tag when answered; 0: none
    std::uint64_t replaced = 0;
  };
  mutable std::array<ClassAnswer, 8> classes_{};
  mutable std::size_t next_class_ = 0;
  struct DictAnswer {
    PyObject* dict = nullptr;   // not owned: a dict made later at the same place has another version
    std::uint64_t version = 0;  // changes with every change to the dict; unique across dicts
    std::uint64_t replaced = 0;
  };
  mutable std::array<DictAnswer, 8> dicts_{};
  mutable std::size_t next_dict_ = 0;
};

}  // namespace tavin::py
