/*
 * Copies text between Python str objects and UTF-32 or UTF-8 buffers, and turns down arguments of
 * the wrong type with a TypeError.
 */
#include "bindings/common/text.h"

namespace tavin::py {

namespace {

template <typename Unit>
void widen(const void* data, std::u32string& out) {
  const Unit* in = static_cast<const Unit*>(data);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = in[i];
}

}  // namespace

std::u32string to_u32(PyObject* obj) {
  const Py_ssize_t n = PyUnicode_GET_LENGTH(obj);
  // The length counts code points whatever the storage width, so out has its final size here and
  // widen only fills it: "3米" is two two-byte units and becomes two elements.
  std::u32string out(static_cast<std::size_t>(n), U'\0');
  const void* data = PyUnicode_DATA(obj);
  // One loop per storage width (most Chinese text is two-byte), instead of
  // a width test per character.
  switch (PyUnicode_KIND(obj)) {
    case PyUnicode_1BYTE_KIND: widen<Py_UCS1>(data, out); break;
    case PyUnicode_2BYTE_KIND: widen<Py_UCS2>(data, out); break;
    default: widen<Py_UCS4>(data, out); break;
  }
  return out;
}

PyObject* new_str(std::u32string_view text) {
  return PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(),
                                   static_cast<Py_ssize_t>(text.size()));
}

PyObject* new_str_utf8(std::string_view text) {
  // With surrogatepass the bytes ED A0 80 become the lone surrogate U+D800, where strict decoding
  // would raise.
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogatepass");
}

bool check_exact_str(PyObject* obj, const char* name, bool allow_none) {
  // An instance of a str subclass is refused too.
  if (PyUnicode_CheckExact(obj) || (allow_none && obj == Py_None)) return true;
  PyErr_Format(PyExc_TypeError, "%s must be str%s, not %.200s", name,
               allow_none ? " or None" : "", Py_TYPE(obj)->tp_name);
  return false;
}

bool check_not_one_text(PyObject* texts, const char* call) {
  // Unlike the exact check above, this also catches str subclasses, which by default iterate by
  // character as well.
  if (!PyUnicode_Check(texts)) return true;
  PyErr_Format(PyExc_TypeError, "%s() takes an iterable of texts, not one %.200s: pass [text]", call,
               Py_TYPE(texts)->tp_name);
  return false;
}

}  // namespace tavin::py
