// Ordinals in running text: 第三, 第二百五十, 第２５０, 第3万.
//
//   for (const tavin::zh::NumberSpan& o : tavin::zh::find_ordinals(U"第一名第二名")) {
//     // {0, 2, "1"}, then {3, 5, "2"}
//   }
#pragma once

#include <string_view>
#include <vector>

#include "core/zh/number/number_extractor.h"

namespace tavin::zh {

// Returns the ordinals (第 and an integer) in `text`, non-overlapping, in
// order; `value` is the integer ("250").
std::vector<NumberSpan> find_ordinals(const Sentence& sentence);
inline std::vector<NumberSpan> find_ordinals(std::u32string_view text) { return find_ordinals(Sentence(text)); }

}  // namespace tavin::zh
