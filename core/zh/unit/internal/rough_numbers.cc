#include "core/zh/unit/internal/rough_numbers.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/zh/unit/internal/interval_words.h"

namespace tavin::zh::unit {

namespace {

// Code points of the longest numeral before or after the rough part of a
// rough numeral: 三千五百六十七万八千 is ten.
constexpr std::size_t kLongestLead = 16;

// The spans of a rough numeral around its rough part [core_start, core_end),
// whose lower and upper digits are `low` and `high`: the numeral before it
// (十 of 十七八, 一百 of 一百二三十) and the scales after it (十 of 二三十,
// 百万 of 三四百万). Returns nullopt when the two readings are no numbers or
// do not rise.
std::optional<RoughNumber> rough_around(std::u32string_view s, std::size_t core_start, std::size_t core_end,
                                        char32_t low, char32_t high) {
  const IntervalWords& w = interval_words();
  // 十七八 and 一百二三十 have a lead, 三四 none; a digit right before is a
  // third digit (一二三). A lead longer than any numeral is none, which keeps
  // a run of numerals read in time linear in its length.
  if (core_start > 0 && w.digit(s[core_start - 1]) >= 0) return std::nullopt;
  std::size_t first = core_start;
  while (first > 0 && core_start - first < kLongestLead && (w.digit(s[first - 1]) >= 0 || w.scale(s[first - 1])))
    --first;
  if (first > 0 && (w.digit(s[first - 1]) >= 0 || w.scale(s[first - 1]))) return std::nullopt;
  // 第三四名 ranks; 3十几 is no numeral.
  if (first > 0 && (has(w.ordinal_marks, s[first - 1]) || is_any_digit(s[first - 1]))) return std::nullopt;
  std::size_t last = core_end;
  while (last < s.size() && last - core_end < kLongestLead && w.scale(s[last])) ++last;
  if (last < s.size() && w.scale(s[last])) return std::nullopt;
  if (last < s.size() && is_any_digit(s[last])) return std::nullopt;
  const std::u32string_view before = s.substr(first, core_start - first);
  const std::u32string_view after = s.substr(core_end, last - core_end);
  const auto lo = resolve_number(std::u32string(before) + low + std::u32string(after));
  const auto hi = resolve_number(std::u32string(before) + high + std::u32string(after));
  if (!lo || !hi || !(numeric(*lo) < numeric(*hi))) return std::nullopt;
  return RoughNumber{first, last, *lo, *hi};
}

// 三五天: a pair of digits that is rough though the second is no one more.
bool is_rough_pair(const IntervalWords& w, std::u32string_view s, std::size_t p) {
  for (const auto& pair : w.rough_pairs)
    if (s.compare(p, pair.size(), pair) == 0) return true;
  return false;
}

}  // namespace

std::vector<RoughNumber> add_rough_numbers(const UnitText& t, std::vector<NumberSpan>& numbers) {
  const IntervalWords& w = interval_words();
  const std::u32string_view s = t.folded;
  std::vector<RoughNumber> rough;
  // 三四米, 二三十岁, 十七八岁: two digits in a row, the second one more.
  // 十几岁, 二十几公斤: some digit after a ten.
  const std::uint8_t* classes = w.classes.data();
  const char32_t first = w.first_classed;
  const auto classed = [&](char32_t c) {
    return static_cast<std::uint32_t>(c - first) < 0x10000u - first && classes[c] != 0;
  };
  // Both characters of a rough part are classed (a digit, a scale, 几), so a
  // window whose second character is not moves on by two: most characters
  // of a text are read once.
  for (std::size_t p = 0; p + 1 < s.size();) {
    if (!classed(s[p + 1])) {
      p += 2;
      continue;
    }
    if (!classed(s[p])) {
      ++p;
      continue;
    }
    std::optional<RoughNumber> r;
    const int d = w.digit(s[p]);
    if (d >= 1 && (w.digit(s[p + 1]) == d + 1 || is_rough_pair(w, s, p))) {
      r = rough_around(s, p, p + 2, s[p], s[p + 1]);
    } else if ((classes[s[p + 1]] & IntervalWords::kSomeDigit) && has(w.some_digit_after, s[p])) {
      r = rough_around(s, p + 1, p + 2, w.lowest, w.highest);
    } else if ((classes[s[p]] & IntervalWords::kSeveral) && w.scale(s[p + 1]) && (p == 0 || w.digit(s[p - 1]) < 0) &&
               !starts_with_any(s.substr(p + 1), w.several_not_before)) {
      // 几十米, 数百元: two to nine of the scale after it (几 after 十 is some digit, above).
      r = rough_around(s, p, p + 1, w.several_lowest, w.several_highest);
    }
    if (!r) {
      ++p;
      continue;
    }
    p = r->end;
    rough.push_back(std::move(*r));
  }
  // 30多米, 100余元, 20来岁: a round number in digits and a bit more, which
  // the models read after Chinese round numbers (三十多岁) on their own.
  for (const NumberSpan& n : numbers) {
    if (n.chinese || !n.integer || n.value.size() < 2 || n.value.back() != '0' || is_negative(n.value) ||
        !is_ascii_digit(s[n.end - 1]))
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
  for (const RoughNumber& r : rough) {
    while (next < numbers.size() && numbers[next].start < r.start) merged.push_back(std::move(numbers[next++]));
    NumberSpan span;
    span.start = r.start;
    span.end = r.end;
    span.value = r.from;
    span.chinese = !is_ascii_digit(s[r.start]);
    merged.push_back(std::move(span));
  }
  while (next < numbers.size()) merged.push_back(std::move(numbers[next++]));
  numbers = std::move(merged);
  return rough;
}

}  // namespace tavin::zh::unit
