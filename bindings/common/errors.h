// The host's exception for a C++ one, in the plain CPython functions that
// cannot let a C++ exception pass (pybind11's own functions translate the
// same way).
//
//   try {
//     results = model.parse(text, context);
//   } catch (...) {
//     set_current_error();
//     return nullptr;
//   }
#pragma once

namespace tavin::py {

// Sets the Python error of the exception being handled (call only inside a
// catch block): a pybind11 error its own, std::bad_alloc MemoryError, any
// other std::exception RuntimeError with its message.
void set_current_error();

}  // namespace tavin::py
