// The grammar of number ranges: bounds (大于20, 1000以上, 比三十大, 五百多),
// intervals (一到五, 20~100, 20和30之间) and two bounds joined into one
// interval (大于10小于20, 最多100最少20), read over the numbers of the number
// scan by the rules of interval_reader.h.
//
//   tavin::zh::range::ScannedText s = tavin::zh::range::scan_operands(U"数字在1000以上， 1500以下");
//   for (const tavin::zh::range::RangeSpan& r : tavin::zh::range::find_ranges(s)) {
//     // r.start == 3, r.end == 17 (exclusive), format_interval(r.interval) == "(1000,1500)"
//   }
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/zh/number/range/interval_reader.h"
#include "core/zh/number/range/operands.h"

namespace tavin::zh::range {

struct RangeSpan {
  std::size_t start = 0;  // code-point index of the first character
  std::size_t end = 0;    // one past the last character
  Interval interval;
  bool operator==(const RangeSpan&) const = default;
};

// Returns the ranges of `scanned` in order, non-overlapping. Time is linear in
// the length of the text: every rule looks at a bounded number of tokens.
std::vector<RangeSpan> find_ranges(const ScannedText& scanned);

}  // namespace tavin::zh::range
