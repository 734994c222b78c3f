// Library-backed dimensions: results of a number-with-unit model reshaped
// into findings (money, ages, percentages, temperatures, times).
//
//   LibraryConverter conv;
//   conv.convert({{U"12万元", 3, Value::text(U"120000")}}, Value::text(U"currency"));
//   // {"12万元" at 3, length 4, unit "万元", normalized "120000"}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/quantity/finding.h"
#include "core/zh/model.h"

namespace tavin::quantity {

// One library result as the conversion reads it: its text, its start, and
// the value already chosen from its resolution (the entry "value" of a
// non-empty resolution, none when that entry is missing, the text when the
// resolution is empty or null).
struct LibraryResult {
  std::u32string text;
  std::int64_t start = 0;
  Value normalized;
};

// Returns the value chosen from a result's resolution: `text` (the result's
// text) when it has no resolution (empty or null), else the resolution's
// entry "value", or none without one. `value()` returns that entry or
// std::nullopt and is asked only when there is a resolution.
template <typename ValueOf>
Value resolved_value(Value text, bool has_resolution, ValueOf&& value) {
  if (!has_resolution) return text;
  std::optional<Value> v = value();
  return v ? std::move(*v) : Value::none();
}

// Returns `r` read the way the conversion reads any library result.
LibraryResult from_model_result(const zh::Result& r);

class LibraryConverter {
 public:
  LibraryConverter();
  // True for a result the conversion skips, before anything else of it is
  // read: a "time" result whose text holds a "." (3.5 or 8.30 read as a time).
  static bool skips(std::u32string_view text, const Value& tag) {
    return tag.is(U"time") && text.find(U'.') != std::u32string_view::npos;
  }
  // Returns one finding per result, in order, without those it skips. The unit is the ideograph run after the first
  // digits of the text (「12万元」 gives 「万元」), or "".
  Findings convert(const std::vector<LibraryResult>& results, const Value& tag) const;
  // Returns the findings of `model` on `sent`.
  Findings parse(const zh::Model& model, std::u32string_view sent, const Value& tag) const;
  // Returns the findings of a model's `results`.
  Findings from_results(const std::vector<zh::Result>& results, const Value& tag) const;
  // The unit pattern \d+([\u4e00-\u9fa5]+) read by hand: the capture of its
  // first match in `text`, or "".
  std::u32string unit_of(std::u32string_view text) const;
};

}  // namespace tavin::quantity
