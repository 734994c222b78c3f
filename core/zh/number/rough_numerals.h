// Rough numerals, which the number scan gives no single value for: 三四 (3 to
// 4), 三五 (3 to 5), 二三十 (20 to 30), 十七八 (17 to 18), 十几 (11 to 19),
// 几十 and 数百 (two to nine tens or hundreds). The number range model reads
// them as ranges, the unit models before a unit (三四米) when their interval
// readings are on. The forms are in data/zh/unit_intervals.json and the
// characters in data/zh/unit_grammar.json.
//
//   tavin::zh::find_rough_numerals(U"三五个人");   // {0, 2, "3", "5"}
//   tavin::zh::find_rough_numerals(U"几十年");     // {0, 2, "20", "90"}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh {

// A rough numeral and the ends it spans.
struct RoughNumeral {
  std::size_t start = 0;  // first code point
  std::size_t end = 0;    // one past the last
  std::string from, to;   // lower and upper end, as resolve_number prints them
};

// Returns the rough numerals of `folded` (half width, lower case), in order
// and apart. A numeral right after 第 is a rank (第三四名), one inside a
// longer run of digits (一二三四) none; the ends must rise.
std::vector<RoughNumeral> find_rough_numerals(std::u32string_view folded);

}  // namespace tavin::zh
