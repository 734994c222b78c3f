// What a unit model has found before it becomes a Result, and the number
// spans it builds on.
//
//   Finding f{.start = 2, .end = 5, .value = "15", .unit = "Chinese yuan", .iso = "CNY"};
//   to_result(normalized, f, "currency");
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/unit_lexicon.h"

namespace tavin::zh::unit {

struct Finding {
  std::size_t start = 0;              // first code point
  std::size_t end = 0;                // one past the last code point
  std::optional<std::string> value;   // nullopt for a unit named on its own
  std::string unit;
  std::string iso;                    // ISO 4217 code, or empty
};

// Resolves the number written as the whole of a text (resolve_number in
// production; tests hand in their own).
using NumberResolver = std::function<std::optional<std::string>(std::u32string_view)>;

// Returns the numbers a unit can follow: every number reading of `text`
// (find_all_numbers keeps the 一 of 一美元 that the number model drops) but
// ordinals (第二块 is the second block), vague counts (几十块钱) and the second
// digit of a rough pair (两三岁), with a reading split at a full-width comma,
// which in Chinese separates clauses, not thousands: $20，300美圆 is $20 and
// 300美圆.
std::vector<NumberSpan> numbers_for_units(std::u32string_view text);

// Returns the Result for `f`: its text as the normalized (folded, lower-cased)
// characters, the inclusive end, and {"value", "unit"[, "isoCurrency"]}.
Result to_result(const NormalizedText& t, const Finding& f, std::string_view type_name);

// Returns where the unit after number `n` may start: past spaces, and past a
// 多/余/来 that follows a round number (三十多岁, 3万多元).
std::size_t unit_start_after(const NormalizedText& t, const NumberSpan& n);

// Returns true when a currency symbol stands right before number `n` ($5m).
bool after_money_mark(const NormalizedText& t, const NumberSpan& n);

// Returns the index of the number span starting exactly at `pos`, or -1.
int number_starting_at(const std::vector<NumberSpan>& numbers, std::size_t pos);

// Returns the first position at or after `pos` that is not a gap space.
std::size_t skip_gap(const NormalizedText& t, std::size_t pos);

// Returns `pos` moved back over gap spaces.
std::size_t skip_gap_back(const NormalizedText& t, std::size_t pos);

// Returns the compact form tests and logs print: "五元三毛[5,8] 5.3 Chinese yuan CNY",
// results joined by " | ", a null value as "null".
std::string describe(const std::vector<Result>& results);

// Returns `found` ordered by start.
std::vector<Result> sorted_results(const NormalizedText& t, std::vector<Finding> found,
                                   std::string_view type_name);

}  // namespace tavin::zh::unit
