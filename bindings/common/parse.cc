#include "bindings/common/parse.h"

#include <Python.h>

#include <exception>

namespace tavin::py {

std::vector<zh::Result> parse_text(const zh::Model& model, std::u32string_view text, const zh::ParseContext& context) {
  if (text.size() < kReleaseGilFrom) return model.parse(text, context);
  std::vector<zh::Result> results;
  std::exception_ptr failure;
  Py_BEGIN_ALLOW_THREADS
  try {
    results = model.parse(text, context);
  } catch (...) {
    failure = std::current_exception();
  }
  Py_END_ALLOW_THREADS
  if (failure) std::rethrow_exception(failure);
  return results;
}

}  // namespace tavin::py
