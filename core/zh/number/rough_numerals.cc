#include "core/zh/number/rough_numerals.h"

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/lexicon_forms.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/number_format.h"
#include "tavin/embedded/zh_unit_grammar.h"
#include "tavin/embedded/zh_unit_intervals.h"

namespace tavin::zh {

namespace {

std::vector<std::u32string> forms_of(const nlohmann::json& forms) {
  std::vector<std::u32string> out;
  for (const auto& f : forms) out.push_back(text::from_utf8(f.get<std::string>()));
  return out;
}

bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool starts_with_any(std::u32string_view s, const std::vector<std::u32string>& prefixes) {
  for (const auto& p : prefixes)
    if (s.substr(0, p.size()) == p) return true;
  return false;
}

// The forms of rough numerals and a class per BMP code point, read once.
struct RoughWords {
  std::vector<std::u32string> rough_pairs;  // 三五
  std::vector<std::u32string> several_not_before;  // 千克 of 几千克
  char32_t several_lowest = U'二', several_highest = U'九';
  std::u32string some_digit_after;  // 十 of 十几
  char32_t lowest = U'一', highest = U'九';
  std::u32string ordinal_marks;
  std::u32string not_after;  // 点: the digits after it are decimals
  // 1 + its digit value (0 for none) in the low bits, and the roles below.
  static constexpr std::uint8_t kDigitMask = 0x0F, kScale = 0x10, kSomeDigit = 0x20, kSeveral = 0x40;
  std::vector<std::uint8_t> classes = std::vector<std::uint8_t>(0x10000, 0);
  char32_t first_classed = 0x10000;

  RoughWords() {
    const auto j = nlohmann::json::parse(embedded::zh_unit_intervals);
    const auto g = nlohmann::json::parse(embedded::zh_unit_grammar);
    rough_pairs = forms_of(j["rough_pairs"]["forms"]);
    several_not_before = forms_of(j["several_before_scale"]["not_before"]["forms"]);
    several_lowest = chars_of(j["several_before_scale"]["lowest"]).at(0);
    several_highest = chars_of(j["several_before_scale"]["highest"]).at(0);
    some_digit_after = chars_of(j["some_digit"]["after"]);
    lowest = chars_of(j["some_digit"]["lowest"]).at(0);
    highest = chars_of(j["some_digit"]["highest"]).at(0);
    ordinal_marks = chars_of(g["ordinal_marks"]["forms"]);
    not_after = chars_of(j["rough_not_after"]["forms"]);
    // The digits' values come from the number grammar, not a second table.
    for (char32_t c : chars_of(g["chinese_digits"]["forms"])) {
      const auto v = resolve_number(std::u32string(1, c));
      if (c < classes.size() && v && v->size() == 1) classes[c] |= static_cast<std::uint8_t>((*v)[0] - '0' + 1);
    }
    const auto mark = [&](const std::u32string& chars, std::uint8_t role) {
      for (char32_t c : chars)
        if (c < classes.size()) classes[c] |= role;
    };
    mark(chars_of(g["scale_characters"]), kScale);
    mark(chars_of(j["some_digit"]["forms"]), kSomeDigit);
    mark(chars_of(j["several_before_scale"]["forms"]), kSeveral);
    for (char32_t c = 0; c < first_classed; ++c)
      if (classes[c] != 0) first_classed = c;
  }
  std::uint8_t class_of(char32_t c) const { return c < classes.size() ? classes[c] : 0; }
  int digit(char32_t c) const { return (class_of(c) & kDigitMask) - 1; }
  bool scale(char32_t c) const { return (class_of(c) & kScale) != 0; }
};

const RoughWords& rough_words() {
  static const RoughWords* w = new RoughWords();  // kept for the process (see Engine::chinese)
  return *w;
}

bool is_any_digit(char32_t c) { return text::decimal_digit_value(c) >= 0 || rough_words().digit(c) >= 0; }

// Code points of the longest numeral before or after the rough part of a
// rough numeral: 三千五百六十七万八千 is ten.
constexpr std::size_t kLongestLead = 16;

// The spans of a rough numeral around its rough part [core_start, core_end),
// whose lower and upper digits are `low` and `high`: the numeral before it
// (十 of 十七八, 一百 of 一百二三十) and the scales after it (十 of 二三十,
// 百万 of 三四百万). Returns nullopt when the two readings are no numbers or
// do not rise.
std::optional<RoughNumeral> rough_around(std::u32string_view s, std::size_t core_start, std::size_t core_end,
                                        char32_t low, char32_t high) {
  const RoughWords& w = rough_words();
  // 十七八 and 一百二三十 have a lead, 三四 none; a digit right before is a
  // third digit (一二三). A lead longer than any numeral is none, which keeps
  // a run of numerals read in time linear in its length.
  if (core_start > 0 && w.digit(s[core_start - 1]) >= 0) return std::nullopt;
  std::size_t first = core_start;
  while (first > 0 && core_start - first < kLongestLead && (w.digit(s[first - 1]) >= 0 || w.scale(s[first - 1])))
    --first;
  if (first > 0 && (w.digit(s[first - 1]) >= 0 || w.scale(s[first - 1]))) return std::nullopt;
  // 第三四名 ranks; 3十几 is no numeral; 点四五 decimals.
  if (first > 0 && (has(w.ordinal_marks, s[first - 1]) || has(w.not_after, s[first - 1]) || is_any_digit(s[first - 1])))
    return std::nullopt;
  std::size_t last = core_end;
  while (last < s.size() && last - core_end < kLongestLead && w.scale(s[last])) ++last;
  if (last < s.size() && w.scale(s[last])) return std::nullopt;
  if (last < s.size() && is_any_digit(s[last])) return std::nullopt;
  const std::u32string_view before = s.substr(first, core_start - first);
  const std::u32string_view after = s.substr(core_end, last - core_end);
  const auto lo = resolve_number(std::u32string(before) + low + std::u32string(after));
  const auto hi = resolve_number(std::u32string(before) + high + std::u32string(after));
  if (!lo || !hi || !(read_printed_number(*lo) < read_printed_number(*hi))) return std::nullopt;
  return RoughNumeral{first, last, *lo, *hi};
}

// 三五天: a pair of digits that is rough though the second is no one more.
bool is_rough_pair(const RoughWords& w, std::u32string_view s, std::size_t p) {
  for (const auto& pair : w.rough_pairs)
    if (s.compare(p, pair.size(), pair) == 0) return true;
  return false;
}

}  // namespace

std::vector<RoughNumeral> find_rough_numerals(std::u32string_view s) {
  const RoughWords& w = rough_words();
  std::vector<RoughNumeral> rough;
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
    std::optional<RoughNumeral> r;
    const int d = w.digit(s[p]);
    if (d >= 1 && (w.digit(s[p + 1]) == d + 1 || is_rough_pair(w, s, p))) {
      r = rough_around(s, p, p + 2, s[p], s[p + 1]);
    } else if ((classes[s[p + 1]] & RoughWords::kSomeDigit) && has(w.some_digit_after, s[p])) {
      r = rough_around(s, p + 1, p + 2, w.lowest, w.highest);
    } else if ((classes[s[p]] & RoughWords::kSeveral) && w.scale(s[p + 1]) && (p == 0 || w.digit(s[p - 1]) < 0) &&
               !starts_with_any(s.substr(p + 1), w.several_not_before)) {
      // 几十米, 数百元: two to nine of the scale after it (几 after 十 is some digit, above).
      r = rough_around(s, p, p + 1, w.several_lowest, w.several_highest);
    }
    if (!r) {
      ++p;
      continue;
    }
    p = r->end;
    // 乱七八糟 and the other words the number scan reads no number in.
    if (number::BlockedWords::get().covers(s, r->start, r->end)) continue;
    rough.push_back(std::move(*r));
  }
  return rough;
}

}  // namespace tavin::zh
