// The word lists a quantity finder is built from (the "link_words", "modify"
// and "pat" members of recognizer_word.json), as code-point strings.
//
//   tavin::quantity::WordList w = tavin::quantity::parse_word_list(json_text);
//   w.units("length");   // {U"米", U"千米", ...} in file order
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/quantity/dimension_table.h"

namespace tavin::quantity {

using Words = std::vector<std::u32string>;

// The dimensions with a unit list, in the order of the "pat" member.
inline constexpr auto kPatternDimensions = tags_of(kUnitListDimensions);

struct WordList {
  Words link_words;
  Words time_prefix_words;
  Words prefix_words;
  Words suffix_words;
  std::array<Words, kPatternDimensions.size()> pat;  // indexed like kPatternDimensions

  // Returns the unit list of dimension `name` ("length", ...); throws std::out_of_range.
  const Words& units(std::string_view name) const;
  Words& units(std::string_view name);
};

// Reads the word lists from the text of recognizer_word.json. The Python
// layer reads the file with the host's own json module instead (its errors
// are the host's); this reader serves the core's tests and benchmarks.
// Throws std::runtime_error naming the first missing or ill-typed member.
WordList parse_word_list(std::string_view json_text);

}  // namespace tavin::quantity
