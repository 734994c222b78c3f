// Percentages in running text: 百分之五十, 50%, 千分之三, 六个百分点, and the
// shares and discounts 五成 (50%), 八折 (80%), 三八折 (38%), 打对折 (50%).
//
//   for (const tavin::zh::NumberSpan& p : tavin::zh::find_percentages(U"上升了百分之2.2")) {
//     // p.start == 3, p.end == 9, p.value == "2.2%"
//   }
#pragma once

#include <string_view>
#include <vector>

#include "core/zh/number/number_extractor.h"

namespace tavin::zh {

// Returns the percentages in `text`, non-overlapping, in order; `value` is
// the percentage as the percent model prints it ("2.2%", "6E-05%").
std::vector<NumberSpan> find_percentages(const Sentence& sentence);
inline std::vector<NumberSpan> find_percentages(std::u32string_view text) {
  return find_percentages(Sentence(text));
}

// Returns only the shares and discounts (X成, X折) among find_percentages:
// the numbers inside them are no counts of their own.
std::vector<NumberSpan> find_shares(const Sentence& sentence);

}  // namespace tavin::zh
