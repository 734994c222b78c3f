/*
 * Finds numerals that stand for a range or a round number and a bit more, then weaves a span for
 * each into the sorted number list. Two sources feed the result: the rough numeral finder, and
 * round numbers in digits followed by an approximating word. The caller keeps the returned list to
 * recover both ends, as a merged span carries just the lower one.
 */
#include "core/zh/unit/internal/rough_numbers.h"

#include <algorithm>
#include <utility>

#include "core/zh/number/rough_numerals.h"
#include "core/zh/number/range/interval_lexicon.h"

namespace tavin::zh::unit {

std::vector<RoughNumber> add_rough_numbers(const UnitText& t, std::vector<NumberSpan>& numbers) {
  const range::AmountWords& w = range::IntervalLexicon::get().amount_words();
  const std::u32string_view s = t.folded;
  std::vector<RoughNumber> rough;
  for (RoughNumeral& r : find_rough_numerals(s))
    rough.push_back(RoughNumber{r.start, r.end, std::move(r.from), std::move(r.to)});
  // 30多米, 100余元, 20来岁: a round number in digits and a bit more, which
  // the models read after Chinese round numbers (三十多岁) on their own.
  for (const NumberSpan& n : numbers) {
    // Takes 30 and 100 but neither 5 nor 35. The last character must itself be a digit, so a value
    // whose zeros come from a scale character, as in 3万, is left alone.
    if (n.chinese || !n.integer || n.value.size() < 2 || n.value.back() != '0' || range::is_negative(n.value) ||
        !range::is_ascii_digit(s[n.end - 1]))
      continue;
    for (const auto& form : w.approximate_after_scale) {
      if (t.lowered.compare(n.end, form.size(), form) != 0) continue;
      rough.push_back(RoughNumber{n.start, n.end + form.size(), n.value, n.value});
      break;
    }
  }
  if (rough.empty()) return rough;
  std::sort(rough.begin(), rough.end(), [](const RoughNumber& a, const RoughNumber& b) { return a.start < b.start; });
  std::vector<NumberSpan> merged;
  merged.reserve(numbers.size() + rough.size());
  std::size_t next = 0;
  // The strict comparison puts a rough span ahead of a number with the same start. For 30多米 the
  // span over 30多 comes first and the plain 30 stays behind it.
  for (const RoughNumber& r : rough) {
    while (next < numbers.size() && numbers[next].start < r.start) merged.push_back(std::move(numbers[next++]));
    NumberSpan span;
    span.start = r.start;
    span.end = r.end;
    span.value = r.from;
    span.chinese = !range::is_ascii_digit(s[r.start]);
    merged.push_back(std::move(span));
  }
  while (next < numbers.size()) merged.push_back(std::move(numbers[next++]));
  numbers = std::move(merged);
  return rough;
}

}  // namespace tavin::zh::unit
