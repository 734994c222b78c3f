// Rough numerals, which the number scan gives no single value for: 三四 (3
// to 4), 二三十 (20 to 30), 十七八 (17 to 18), 十几 (11 to 19), and a round
// number in digits with a bit more, 30多 (30). The unit models read them when
// their interval readings are on (interval.h).
//
//   tavin::zh::Sentence s(U"三四米");
//   tavin::zh::unit::UnitText t(s);
//   std::vector<tavin::zh::NumberSpan> numbers = numbers_for_units(s);
//   add_rough_numbers(t, numbers);   // {0, 2, "3", "4"}; numbers gains {0, 2, "3"}
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/unit_lexicon.h"

namespace tavin::zh::unit {

// A numeral the number scan gives no single value for, with the ends it
// spans: 三四 is 3 to 4, 二三十 20 to 30, 十几 11 to 19, and 30多 (a round
// number and a bit more) 30 to 30.
struct RoughNumber {
  std::size_t start = 0;  // first code point
  std::size_t end = 0;    // one past the last
  std::string from, to;
};

// Adds a span to `numbers` (sorted by start) for each rough numeral of the
// text, ahead of any span that starts where it starts, so that a model finds
// the unit after it as after any number; its value is the lower end. Returns
// the rough numerals, in order.
std::vector<RoughNumber> add_rough_numbers(const UnitText& t, std::vector<NumberSpan>& numbers);

}  // namespace tavin::zh::unit
