// What a unit model has found before it becomes a Result, and the number
// spans it builds on.
//
//   Finding f{.start = 2, .end = 5, .value = "15", .unit = "Chinese yuan", .iso = "CNY"};
//   to_result(unit_text, f, "currency");
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/unit_lexicon.h"

namespace tavin::zh::unit {

// A unit model's match before it becomes a Result. Not quantity::Finding,
// the quantity pipeline's record of a caller's fields: this one holds code-point
// offsets into the model's own sentence and the unit's names, and lives only
// inside a parse call.
struct Finding {
  std::size_t start = 0;              // first code point
  std::size_t end = 0;                // one past the last code point
  std::optional<std::string> value;   // nullopt for a unit named on its own
  std::string unit;
  std::string iso;                    // ISO 4217 code, or empty
};

// Returns the numbers a unit can follow: every number of the sentence's scan
// (which keeps the 一 of 一美元 that the number model drops) but ordinals
// (第二块 is the second block), vague counts (几十块钱) and the second digit of
// a rough pair (两三岁), with a number split at a full-width comma, which in
// Chinese separates clauses, not thousands: $20，300美圆 is $20 and 300美圆.
std::vector<NumberSpan> numbers_for_units(const Sentence& sentence);

// Returns the Result for `f`: its text as the normalized (folded, lower-cased)
// characters, the inclusive end, and {"value", "unit"[, "isoCurrency"]}.
Result to_result(const UnitText& t, const Finding& f, std::string_view type_name);

// Returns where the unit after number `n` may start: past spaces, and past a
// 多/余/来 that follows a round number (三十多岁, 3万多元, 30多岁).
std::size_t unit_start_after(const UnitText& t, const NumberSpan& n);

// Returns true when a currency symbol stands right before number `n` ($5m).
bool after_money_mark(const UnitText& t, const NumberSpan& n);

// Returns true for the character 半 (of unit_grammar.json's half_before_unit).
bool is_half(char32_t c);
// Returns the characters for which is_half is true.
std::u32string_view half_characters();

// Returns true when the 半 at `pos` may count half a unit after it (半升,
// 半公斤): it ends no word before it (一半, 大半, 过半).
bool half_may_count(const UnitText& t, std::size_t pos);

// Returns true when [start, end) overlaps a set phrase, a place name or a
// fixed term whose numbers and units measure nothing (半斤八两, 一毛不拔,
// 寸步难行, 三元里).
bool inside_idiom(const UnitText& t, std::size_t start, std::size_t end);

// Returns the index of the number span starting exactly at `pos`, or -1.
int number_starting_at(const std::vector<NumberSpan>& numbers, std::size_t pos);

// Returns the first position at or after `pos` that is not a gap space.
std::size_t skip_gap(const UnitText& t, std::size_t pos);

// Returns `pos` moved back over gap spaces.
std::size_t skip_gap_back(const UnitText& t, std::size_t pos);

// Returns `found` ordered by start.
std::vector<Result> sorted_results(const UnitText& t, std::vector<Finding> found,
                                   std::string_view type_name);

}  // namespace tavin::zh::unit
