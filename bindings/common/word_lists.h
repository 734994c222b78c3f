// The word lists of a QuantityFinder instance (link_words, the qualifier
// words, the *_pat unit lists), read from its attributes, and what they were
// when its native finder was compiled from them, so that a call can tell
// cheaply whether one was replaced or changed in place since.
//
//   WordListSnapshot seen;
//   quantity::WordList w = seen.read(self);   // TypeError for an item that is not a str
//   ...
//   if (!seen.unchanged(self)) { /* read and compile again */ }
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>

#include "core/quantity/dimension_table.h"
#include "core/quantity/word_list.h"

namespace tavin::py {

namespace pybind = pybind11;

// True for a dimension whose unit list the finder compiles: one it matches
// itself (a model's list is stored and read by no operation).
inline constexpr auto has_compiled_units = [](const quantity::Dimension& d) {
  return d.units != nullptr && d.source != quantity::DimensionSource::kModel;
};

class WordListSnapshot {
 public:
  // Returns the word lists of `self`'s attributes and remembers them; a
  // member that is not a str raises TypeError naming where it sits, a
  // missing attribute the host's AttributeError.
  quantity::WordList read(pybind::handle self);
  // True while every word list of `self` is the object it was when read,
  // holding the same items. Needs the GIL; raises nothing.
  bool unchanged(pybind::handle self) const;

  // The attributes: the link and qualifier words, then the compiled unit lists.
  static constexpr std::size_t kLists = 4 + quantity::count_dimensions(has_compiled_units);

 private:
  bool same_lists(pybind::handle self) const;

  struct Seen {
    pybind::object list;   // the attribute's object
    pybind::object items;  // a tuple of its items when it is a list or tuple; none otherwise
  };
  std::array<Seen, kLists> seen_;
  bool always_read_ = false;  // a list that is neither a list nor a tuple
  // While the instance's __dict__ and its type are unchanged, and no
  // attribute is the type's, every attribute is still the object it was:
  // only the items need a look.
  bool from_dict_ = false;
  PyTypeObject* type_ = nullptr;
  mutable PyObject* dict_ = nullptr;  // not owned: compared together with its version
  mutable unsigned int type_version_ = 0;
  mutable std::uint64_t dict_version_ = 0;
};

}  // namespace tavin::py
