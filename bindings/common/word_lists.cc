#include "bindings/common/word_lists.h"

#include <array>
#include <cstring>
#include <string>

#include "bindings/common/objects.h"
#include "bindings/common/text.h"

namespace tavin::py {
namespace {

struct ListAttribute {
  const char* attr;
  std::string where;  // as an error names it
  int pat;            // its place in WordList::pat (the order of "pat"); -1 for the link and qualifier words
};

// The link and qualifier words, then the unit list of every dimension the
// finder matches itself, in the order of "pat". A model's unit list (the
// age units) is stored by construction and read by no operation, so it is
// neither checked nor compiled.
const std::array<ListAttribute, WordListSnapshot::kLists>& list_attributes() {
  static const auto* table = [] {
    auto* t = new std::array<ListAttribute, WordListSnapshot::kLists>{{
        {"link_words", "link_words", -1},
        {"time_prefix_words", "modify.time_prefix", -1},
        {"prefix_words", "modify.prefix", -1},
        {"suffix_words", "modify.suffix", -1},
    }};
    std::size_t n = 4;
    for (std::size_t i = 0; i < quantity::kUnitListDimensions.size(); ++i) {
      const quantity::Dimension& d = *quantity::kUnitListDimensions[i];
      if (has_compiled_units(d)) (*t)[n++] = {d.attribute, std::string("pat.") + d.units, static_cast<int>(i)};
    }
    return t;
  }();
  return *table;
}

// Returns the strings of `list` (any iterable); a non-str member raises
// TypeError naming where it sits.
quantity::Words words_of(pybind::handle list, const char* where) {
  quantity::Words out;
  std::size_t i = 0;
  for (pybind::handle item : pybind::iter(pybind::reinterpret_borrow<pybind::object>(list))) {
    if (!PyUnicode_Check(item.ptr()))
      throw pybind::type_error(std::string(where) + "[" + std::to_string(i) + "] must be str, not " +
                               Py_TYPE(item.ptr())->tp_name);
    out.push_back(to_u32(item.ptr()));
    ++i;
  }
  return out;
}

quantity::Words& slot_of(quantity::WordList& w, std::size_t i) {
  switch (i) {
    case 0: return w.link_words;
    case 1: return w.time_prefix_words;
    case 2: return w.prefix_words;
    case 3: return w.suffix_words;
    default: return w.pat[static_cast<std::size_t>(list_attributes()[i].pat)];
  }
}


PyObject* instance_dict(pybind::handle self) {
  PyObject** slot = _PyObject_GetDictPtr(self.ptr());
  return slot ? *slot : nullptr;
}

// True when `now` holds exactly the items of `items`, a tuple of what it held.
bool same_items(PyObject* now, PyObject* items) {
  PyObject* const* held;
  Py_ssize_t n;
  if (PyList_Check(now)) {
    held = reinterpret_cast<PyListObject*>(now)->ob_item;
    n = PyList_GET_SIZE(now);
  } else if (PyTuple_Check(now)) {
    held = reinterpret_cast<PyTupleObject*>(now)->ob_item;
    n = PyTuple_GET_SIZE(now);
  } else {
    return false;
  }
  // The snapshot holds its items, so an address seen again is the same string.
  return n == PyTuple_GET_SIZE(items) &&
         (n == 0 || std::memcmp(held, reinterpret_cast<PyTupleObject*>(items)->ob_item, sizeof(PyObject*) * n) == 0);
}

}  // namespace

quantity::WordList WordListSnapshot::read(pybind::handle self) {
  quantity::WordList w;
  type_ = Py_TYPE(self.ptr());
  from_dict_ = true;
  always_read_ = false;
  for (std::size_t i = 0; i < kLists; ++i) {
    pybind::object list = attr(self, list_attributes()[i].attr);
    slot_of(w, i) = words_of(list, list_attributes()[i].where.c_str());
    // Any other iterable may change in ways no cheap look can see: it is read anew at every call.
    pybind::object items = PyList_Check(list.ptr()) || PyTuple_Check(list.ptr())
                               ? steal(PySequence_Tuple(list.ptr()))
                               : pybind::none();
    if (_PyType_Lookup(type_, interned(list_attributes()[i].attr)) != nullptr) from_dict_ = false;
    if (items.is_none()) always_read_ = true;
    seen_[i] = {std::move(list), std::move(items)};
  }
  dict_ = instance_dict(self);
  if (dict_ == nullptr) from_dict_ = false;
  dict_version_ = from_dict_ ? dict_version(dict_) : 0;
  type_version_ = from_dict_ ? type_->tp_version_tag : 0;
  return w;
}

bool WordListSnapshot::same_lists(pybind::handle self) const {
  for (std::size_t i = 0; i < kLists; ++i) {
    PyObject* now = PyObject_GetAttr(self.ptr(), interned(list_attributes()[i].attr));
    if (now == nullptr) {
      PyErr_Clear();  // reading the lists again raises it
      return false;
    }
    const bool same = now == seen_[i].list.ptr() && same_items(now, seen_[i].items.ptr());
    Py_DECREF(now);
    if (!same) return false;
  }
  return true;
}

bool WordListSnapshot::unchanged(pybind::handle self) const {
  if (always_read_) return false;
  PyTypeObject* type = Py_TYPE(self.ptr());
  PyObject* dict = instance_dict(self);
  if (from_dict_ && type == type_ && dict == dict_ && type_version_ != 0 && type->tp_version_tag == type_version_ &&
      dict_version_ != 0 && dict_version(dict) == dict_version_) {
    // Every attribute is the object it was, a list or a tuple: only its items may differ.
    for (const Seen& s : seen_) {
      PyObject* const list = s.list.ptr();
      const Py_ssize_t n = Py_SIZE(list);
      if (n != Py_SIZE(s.items.ptr())) return false;
      PyObject* const* now = PyList_Check(list) ? reinterpret_cast<PyListObject*>(list)->ob_item
                                                : reinterpret_cast<PyTupleObject*>(list)->ob_item;
      if (std::memcmp(now, reinterpret_cast<PyTupleObject*>(s.items.ptr())->ob_item, sizeof(PyObject*) * n) != 0)
        return false;
    }
    return true;
  }
  if (!same_lists(self)) return false;
  // Something else changed (another attribute, the class): the lists are
  // as they were, so the next call may take the short way again.
  if (from_dict_ && type == type_ && dict != nullptr) {
    dict_ = dict;
    dict_version_ = dict_version(dict);
    type_version_ = type->tp_version_tag;
  }
  return true;
}

}  // namespace tavin::py
