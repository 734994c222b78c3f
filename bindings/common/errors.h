// The one mapping of C++ exceptions to the host's, for the plain CPython
// functions that cannot let a C++ exception pass and for the pybind11 ones
// that call the core (through `call_core`):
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
// catch block):
//   - a pybind11 error: its own;
//   - the core's: an expression that is not valid (regex::PatternError)
//     re.error, one that can match the empty text (quantity::EmptyMatchError)
//     ValueError, a field of the wrong type (quantity::ValueTypeError)
//     TypeError;
//   - std::bad_alloc MemoryError, and the standard library's others as
//     pybind11 maps them (invalid_argument, domain_error, length_error and
//     range_error ValueError, out_of_range IndexError, overflow_error
//     OverflowError), any other std::exception RuntimeError, with its message.
// An exception of no std::exception type passes on.
void set_current_error();

// Sets the Python error of the exception being handled, as set_current_error
// does, and throws it as pybind11::error_already_set (call only inside a catch
// block of a pybind11 function).
[[noreturn]] void throw_current_error();

// Returns fn(), a core call from a pybind11 function, with any exception
// turned into the host's by set_current_error.
template <typename Fn>
auto call_core(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (...) {
    throw_current_error();
  }
}

}  // namespace tavin::py
