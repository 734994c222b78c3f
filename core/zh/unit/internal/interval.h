// Ranges, bounds and approximations of amounts with a unit: what the unit
// models read when ParseContext::options holds kUnitIntervals. Each comes
// back as one result over the whole expression, in one shape for money,
// ages, temperatures and dimensions:
//
//   2.5~4.8米        {"value": null, "unit": "Meter", "from": "2.5", "to": "4.8"}
//   三块五到四块二   {"value": null, "unit": "Chinese yuan", "isoCurrency": "CNY", "from": "3.5", "to": "4.2"}
//   三四米, 十几岁   rough numerals are ranges too: 3 to 4, 11 to 19
//   至少七公斤       {"value": "7", "unit": "Kilogram", "Mod": "more", "interval": "[7,)"}
//   18岁以下         {"value": "18", "unit": "Year", "Mod": "less", "interval": "(,18)"}
//   约30元左右       {"value": "30", "unit": "Chinese yuan", "isoCurrency": "CNY", "Mod": "approx"}
//   约3到5米         a range with "Mod": "approx"
//   18岁以上60岁以下 a range from 18 to 60 with "interval": "(18,60)"
//
// A model adds the rough numerals to its numbers before it looks for units
// (add_rough_numbers, rough_numbers.h), then hands its findings to
// interval_results, which joins and widens them. The link and bound words are those of the number
// range model (data/zh/number_range.json); the approximations and the forms
// of rough numerals are in data/zh/unit_intervals.json.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/finding.h"
#include "core/zh/unit/internal/rough_numbers.h"
#include "core/zh/unit/internal/unit_lexicon.h"

namespace tavin::zh::unit {

// What the interval readings know of a model besides its findings.
struct IntervalInput {
  const std::vector<NumberSpan>& numbers;  // what the model read, rough numerals included
  const std::vector<RoughNumber>& rough;
  const std::vector<std::u32string>& negative_prefixes;  // 零下: shared by both ends of a range
};

// Returns the results of `found` (a model's findings, in any order) with
// ranges joined into one result and the bound and approximation words around
// an amount taken into it, ordered by start.
std::vector<Result> interval_results(const UnitText& t, const IntervalInput& in, std::vector<Finding> found,
                                     std::string_view type_name);

}  // namespace tavin::zh::unit
