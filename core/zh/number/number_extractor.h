// Chinese and Arabic numbers in running text.
//
//   for (const tavin::zh::NumberSpan& n : tavin::zh::find_numbers(U"他花了一千二百五十元")) {
//     // n.start == 3, n.end == 9 (exclusive), n.value == "1250"
//   }
//   tavin::zh::resolve_number(U"三点五");   // "3.5"
//
// A grammar that builds on numbers (units, dates and times) reads the spans
// of one scan of a prepared sentence instead of scanning again:
//
//   tavin::zh::Sentence s(U"2018年花了1,050元");
//   for (const tavin::zh::NumberSpan& n : s.numbers()) ...
//   // {0, 4, "2018", digits 4}, then {7, 12, "1050", digits 4, grouped}
//
// What the scan leaves to a grammar built on it: 九点二十 gives 九 and 二十
// (a clock time is no decimal), 零八年 and rough runs such as 二三十 give no
// span, nor do numerals inside words (一切, 四川) or web addresses; 第三 gives
// 三, and 一美元 gives 一 (find_numbers drops it, the scan keeps it); 两个半小时
// gives 两 and 半 (find_numbers reads 两个半 as 2.5, units and dates read the
// two). Colloquial forms are numbers of the scan: 万五 15000, 廿五 25, 五分一
// 0.2, 一半 0.5, 零 alone 0, 百 of 百元 100.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/prepared_text.h"

namespace tavin::zh {

// One number of a text, with what the grammars built on numbers ask of how
// it was written. Examples (value; chinese, integer, digits, grouped):
//
//   2018        "2018"   digits, integer, 4 digits
//   二〇一八    "2018"   chinese, integer, 4 digits (read digit by digit)
//   08          "8"      digits, integer, 2 digits
//   1,050.5     "1050.5" digits, decimal, 4 digits, grouped
//   20，300     "20300"  digits, integer, 5 digits, grouped by a clause comma
//   一千二百五  "1250"   chinese, integer, 0 digits (a scale word, not digits)
//   3万         "30000"  chinese, integer, 1 digit
//   三点五      "3.5"    chinese, decimal, 1 digit
//   -5          "-5"     digits, integer, 1 digit (the sign counts no digit)
struct NumberSpan {
  std::size_t start = 0;  // code-point index of the first character
  std::size_t end = 0;    // code-point index one past the last character
  std::string value;      // the resolved value as the number model prints it ("1250", "0.5", "-5")
  bool chinese = false;   // holds a Chinese numeral character (一, 十, 万, 两, 〇 ...)
  bool integer = true;    // no decimal part, fraction, exponent, power or suffix letter scaling a decimal
  // Digits (Arabic, or Chinese ones read digit by digit) written in a row
  // from the start, past a sign and thousands commas; 0 when it starts with
  // a scale word (十五, 百万).
  int digits = 0;
  bool grouped = false;       // a comma grouped thousands (1,050 or 20，300)
  bool clause_comma = false;  // one of those commas is the full-width '，' that also ends clauses
  bool operator==(const NumberSpan&) const = default;
};

// A sentence as the Chinese grammars read it: the text folded once per
// policy (text::PreparedText) and, on first need, its one number scan.
// Keeps a view of the text, which must outlive it; meant for one thread.
class Sentence {
 public:
  explicit Sentence(std::u32string_view raw) : text_(raw) {}

  const text::PreparedText& text() const { return text_; }
  std::u32string_view raw() const { return text_.raw(); }
  std::size_t size() const { return text_.size(); }

  // Returns every number reading, non-overlapping, in order: what
  // find_all_numbers returns. Scanned once, on the first call.
  const std::vector<NumberSpan>& numbers() const;

  // Returns the value of the number written as exactly [start, end) of the
  // sentence, read as if nothing stood around it, or nullopt.
  std::optional<std::string> value_of(std::size_t start, std::size_t end) const;

  // Returns `n` (of numbers()) as the numbers between its clause commas:
  // 20，300 is 20 and 300 to a grammar that reads '，' as the end of a clause.
  // Returns {n} when it has no clause comma or a piece is no number.
  std::vector<NumberSpan> split_at_clause_commas(const NumberSpan& n) const;

 private:
  text::PreparedText text_;
  mutable std::optional<std::vector<NumberSpan>> numbers_;
};

// Returns the numbers in `text` as the number model reports them: non-overlapping, in order.
// The number of a discount (八折) and a Chinese numeral before a percent sign
// (二％) are no counts of their own and are left out; that of a share (五成) is kept; the number
// inside an ordinal is kept (第三 gives 三), as the recognizers report it. A
// number, 个 and 半 are one number and a half (两个半 is 2.5).
std::vector<NumberSpan> find_numbers(const Sentence& sentence);
inline std::vector<NumberSpan> find_numbers(std::u32string_view text) { return find_numbers(Sentence(text)); }

// Returns every number reading in `text`, non-overlapping, in order, without
// the context rules by which the number model drops some of them: a count
// before a currency (一美元), the digits of a share or discount (八折) and
// before a percent sign are kept. Words such as 一切 and 四川, and web addresses, still yield nothing.
std::vector<NumberSpan> find_all_numbers(std::u32string_view text);

// Returns the value of a number written as the whole of `text`, or nullopt.
std::optional<std::string> resolve_number(std::u32string_view text);

// Returns the compact form in which tests print spans of `text`: "text=value"
// per span, space separated ("一千二百五十=1250 25=25").
std::string debug_string(std::u32string_view text, const std::vector<NumberSpan>& spans);

}  // namespace tavin::zh
