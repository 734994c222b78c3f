// The words the interval readings of the unit models read besides those of
// the number range model: data/zh/unit_intervals.json (approximations, the
// words that only end in a qualifier) and the
// characters of data/zh/unit_grammar.json, loaded once.
//
//   const IntervalWords& w = interval_words();
//   w.digit(U'两');   // 2
//   w.scale(U'万');   // true
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh::unit {

// The words and character classes, as read from the lexicons.
struct IntervalWords {
  std::vector<std::u32string> approximate_before, approximate_after, not_approximate, not_approximate_after, not_bounds;
  // 年满18周岁, 不满18岁, 2999元起: the bounds only amounts with a unit take.
  std::vector<std::u32string> lower_before, upper_before, lower_after, lower_open_after, not_before_lower_after;
  std::vector<std::u32string> approximate_after_scale;  // 三十多, 三十余, 三十来
  std::u32string shared_scales, scales;
  // Per BMP code point: 1 + its digit value (0 for none) in the low bits, and whether it is a scale.
  static constexpr std::uint8_t kDigitMask = 0x0F, kScale = 0x10;
  std::vector<std::uint8_t> classes = std::vector<std::uint8_t>(0x10000, 0);

  IntervalWords();

  std::uint8_t class_of(char32_t c) const { return c < classes.size() ? classes[c] : 0; }
  // Returns the value of a Chinese digit (零 is 0, 两 is 2), or -1.
  int digit(char32_t c) const { return (class_of(c) & kDigitMask) - 1; }
  bool scale(char32_t c) const { return (class_of(c) & kScale) != 0; }
};

// Returns the words of the process, built on first use.
const IntervalWords& interval_words();

// Returns true for a printed value with a minus sign.
inline bool is_negative(std::string_view value) { return !value.empty() && value[0] == '-'; }

inline bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Returns true when `c` is one of the characters of `set`.
inline bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Returns true for a digit of either script: what a link word between two numbers joins.
bool is_any_digit(char32_t c);

}  // namespace tavin::zh::unit
