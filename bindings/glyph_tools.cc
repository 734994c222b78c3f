// tavin.nlp.ner.glyph_tools: full-width folding and punctuation removal.
//
// A str goes through the core in one piece. Any other iterable is walked
// element by element with the same membership tests the functions are
// defined by, so a list of one-character strings gives the same text.
#include <pybind11/pybind11.h>

#include "bindings/common/objects.h"
#include "bindings/common/text.h"
#include "core/glyph/glyph.h"

namespace pybind = pybind11;
using tavin::py::new_str;
using tavin::py::to_u32;

namespace {

constexpr const char* kQ2BDoc =
    "\n    全角转半角\n    全角空格为12288，半角空格为32\n"
    "    其他字符半角(33-126)与全角(65281-65374)的对应关系是：均相差65248\n"
    "    :return: unicode\n    ";

using tavin::py::steal;

// The one-character map and fold: a str of one code point folds; a one-byte
// bytes or bytearray lies below the fold range and comes back as it is; any
// other value fails as a map lookup (unhashable) or as ord() would.
pybind::object q2b(pybind::handle ch) {
  if (PyUnicode_Check(ch.ptr()) && PyUnicode_GET_LENGTH(ch.ptr()) == 1) {
    const char32_t c = PyUnicode_READ_CHAR(ch.ptr(), 0);
    const char32_t folded = tavin::glyph::fold_char(c);
    if (folded == c) return pybind::reinterpret_borrow<pybind::object>(ch);
    return steal(new_str(std::u32string(1, folded)));
  }
  if (PyObject_Hash(ch.ptr()) == -1) throw pybind::error_already_set();
  if ((PyBytes_Check(ch.ptr()) && PyBytes_GET_SIZE(ch.ptr()) == 1) ||
      (PyByteArray_Check(ch.ptr()) && PyByteArray_GET_SIZE(ch.ptr()) == 1))
    return pybind::reinterpret_borrow<pybind::object>(ch);
  if (PyUnicode_Check(ch.ptr()))
    throw pybind::type_error("ord() expected a character, but string of length " +
                             std::to_string(PyUnicode_GET_LENGTH(ch.ptr())) + " found");
  throw pybind::type_error(std::string("ord() expected string of length 1, but ") +
                           Py_TYPE(ch.ptr())->tp_name + " found");
}

// Walks a non-str iterable: keeps an element when `keep_as_is` holds for its
// text, maps it through `map` when `map` is given, drops it otherwise.
template <typename KeepAsIs, typename Map>
pybind::object join_elements(pybind::handle iterable, KeepAsIs keep_as_is, Map map) {
  pybind::list parts;
  for (pybind::handle item : pybind::iter(pybind::reinterpret_borrow<pybind::object>(iterable))) {
    if (!PyUnicode_Check(item.ptr()))
      throw pybind::type_error(std::string("'in <string>' requires string as left operand, not ") +
                               Py_TYPE(item.ptr())->tp_name);
    if (keep_as_is(to_u32(item.ptr())))
      parts.append(item);
    else if (auto mapped = map(item))
      parts.append(*mapped);
  }
  return pybind::str("").attr("join")(parts);
}

pybind::object process_q2b(pybind::handle text) {
  if (PyUnicode_Check(text.ptr())) return steal(new_str(tavin::glyph::fold_text(to_u32(text.ptr()))));
  return join_elements(text, tavin::glyph::is_fold_exempt_text,
                       [](pybind::handle item) { return std::optional<pybind::object>(q2b(item)); });
}

pybind::object remove_punctuation(pybind::handle text) {
  if (PyUnicode_Check(text.ptr()))
    return steal(new_str(tavin::glyph::remove_punctuation(to_u32(text.ptr()))));
  return join_elements(text, tavin::glyph::keeps_piece, [](pybind::handle) { return std::optional<pybind::object>(); });
}

}  // namespace

PYBIND11_MODULE(glyph_tools, m) {
  pybind::options options;
  options.disable_function_signatures();
  m.def("Q2B", &q2b, pybind::arg("char"), kQ2BDoc);
  m.def("process_Q2B", &process_q2b, pybind::arg("text"), "全角转半角");
  m.def("remove_punctuation", &remove_punctuation, pybind::arg("text"), "去除文本中的标点");
}
