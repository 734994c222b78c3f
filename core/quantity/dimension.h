// Pattern dimensions: a unit list and a tag become one expression of the six
// number shapes each followed by every unit; a scan turns its matches into
// findings whose unit is cut off the matched text.
//
//   UnitExtractor units({U"-"});
//   PatternDimension length(U"length", {U"米", U"千米"});
//   regex::Subject s(U"长10-20米");
//   length.find(s, units);   // {"10-20米" at 1, length 6, unit "米"}
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/quantity/finding.h"
#include "core/quantity/word_list.h"
#include "core/regex/regex.h"

namespace tavin::quantity {

// The number shapes in the order the expression tries them, each stored with
// the leading "|" the assembly relies on.
//   1. "3.5-4.5米": a range of two decimals, each may be followed by 多
//   2. "3.5米", "3.5多米": a decimal
//   3. "1,000米": a thousands group
//   4. "10-20米", "20米": a range of two digit runs, or any run of two or more digits
//   5. "5米", "5多米": a digit run
//   6. "三十五米": Chinese numerals
// The decimal and the thousands shapes come before the range shape: tried
// after it, the range shape stops at the point or comma, so a bare 12.5 was
// read as 12 and 5 and 12,000 as 12 and 000 (with a unit behind the number
// the range shape fails there and nothing changes).
inline constexpr std::array<std::u32string_view, 6> kNumberShapes = {
    U"|\\d+\\.\\d+多?[-至～到~]?\\d+\\.\\d+多?",
    U"|\\d+\\.\\d+多?",
    U"|\\d+\\,\\d+多?",
    U"|\\d+[-至～到~]?\\d+",
    U"|\\d+多?",
    U"|[一二两三四五六七八九零十百千万亿]+多?",
};

// The number part a unit is cut after.
inline constexpr std::u32string_view kMatchUnitPattern = U"\\d+\\,\\d+多?|\\d+\\.\\d+多?|\\d+多?";

// Returns the first character of a unit made only of ordinary characters and
// escaped ASCII punctuation, or nullopt for any other unit.
std::optional<char32_t> literal_first(std::u32string_view unit);

// Returns `units` sorted by code-point count, longest first, ties in input order.
Words sort_units(Words units);

// Returns the expression for `units` (sorted here): every shape followed by
// every unit, one flat alternation grouped by shape, then by unit.
std::u32string build_expression(const Words& units);

// Returns an expression that matches exactly what build_expression(units)
// matches and compiles far smaller: a shape group whose units are plain
// literals none of which starts with a character the shape can consume is
// written as shape(?:unit|unit|...). Such a shape can reach at most one end
// that a unit may follow (any other end lies inside text the shape consumes),
// so trying the units there in order is the flat alternation's answer.
std::u32string build_matching_expression(const Words& units);

// Cuts the unit off a matched word: link words are removed first (3-5米 reads
// as 35米), then the unit is what follows the first number, or in a range of
// decimals (3.5-4.5米) what follows the last.
class UnitExtractor {
 public:
  explicit UnitExtractor(Words link_words);
  std::u32string extract(std::u32string_view word) const;

 private:
  Words link_words_;
};

// Returns where the match of kMatchUnitPattern that starts at `first_digit`
// (a decimal digit of `w`) ends.
std::size_t end_of_number(std::u32string_view w, std::size_t first_digit);

// An expression that compiles but can match the empty text: a scan with it
// would never end. Other PatternErrors say the text is no valid expression.
class EmptyMatchError : public regex::PatternError {
 public:
  using regex::PatternError::PatternError;
};

// Returns one finding per match of `pattern` in `s`, scanning the rest of the
// text after each match. Throws EmptyMatchError if a match is empty (the
// scan would never end). `from`: where the first search starts, for a caller
// that knows no match starts before it.
Findings match_pattern(const regex::Regex& pattern, const regex::Subject& s, const Value& tag,
                       const UnitExtractor& units, std::size_t from = 0);

// One dimension of the finder, its expression compiled once.
class PatternDimension {
 public:
  // Throws regex::PatternError naming the dimension and the offending unit
  // when the expression does not compile, EmptyMatchError when an
  // alternative can match the empty string.
  PatternDimension(std::u32string tag, const Words& units);
  // `from`: as for match_pattern.
  Findings find(const regex::Subject& s, const UnitExtractor& units, std::size_t from = 0) const;
  const std::u32string& tag() const { return tag_.content; }

 private:
  Value tag_;
  regex::Regex pattern_;
};

// True if `c` can start a number shape (a decimal digit or a Chinese numeral):
// a text without one has no match in any dimension.
bool can_start_number(char32_t c);

}  // namespace tavin::quantity
