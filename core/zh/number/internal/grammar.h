// The number grammar: reads one number (Chinese, Arabic or mixed, with
// decimals, fractions, signs and scale words) at a position of a text.
//
//   tavin::text::PreparedText text(U"花了一千二百五十元");
//   tavin::zh::number::Grammar g(text);
//   auto r = g.number(2);   // r->end == 9, r->value == 1250
//
// Every reading works on the text folded by text::kGrammarFold (full-width
// digits read as ASCII), made once by the prepared text; positions are code
// points of the original text. A reading looks ahead at
// most over the number it returns plus a bounded number of tokens, so a scan
// that resumes after each reading stays linear in the text length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/prepared_text.h"
#include "core/zh/number/internal/lexicon.h"

namespace tavin::zh::number {

// Returns the double of an ASCII number text ("25", "3.5", "2e3"), as strtod
// reads it in the C locale.
double parse_ascii(const std::string& s);

struct Reading {
  std::size_t start = 0;
  std::size_t end = 0;       // one past the last character
  double value = 0;
  bool integer = true;       // no decimal part, fraction, exponent or power
  bool chinese = false;      // holds a Chinese numeral character
  bool arabic_plain = false; // Arabic digits only (separators and decimal point allowed)
  int tokens = 0;            // numeral tokens read (一百五 is 3)
  bool lone_weak = false;    // a single weak character (伍, 陆, 拾) and nothing else
  bool bare_scale = false;   // starts with a scale word (百万, 千三)
  bool has_digit = true;     // holds a digit (千三 does, 百万 does not)
  bool rejected = false;     // a run that is no number (二三十, 三四): skip to `end`
};

class Grammar {
 public:
  // Reads the grammar form of `text`, which must outlive the grammar.
  explicit Grammar(const text::PreparedText& text) : Grammar(text.grammar(), text.raw()) {}

  // Reads `folded`, the text::kGrammarFold form of `original` (both views).
  Grammar(std::u32string_view folded, std::u32string_view original)
      : original_(original), folded_(folded), lex_(Lexicon::get()) {}

  // Returns the grammar of [start, end) alone, as if nothing stood around it;
  // positions in it count from `start`.
  Grammar part(std::size_t start, std::size_t end) const {
    return Grammar(folded_.substr(start, end - start), original_.substr(start, end - start));
  }

  // Returns the number starting exactly at `pos`, with its sign, fraction and
  // mixed-fraction parts, or nullopt.
  std::optional<Reading> number(std::size_t pos) const;

  // Returns the number at `pos` without sign or fraction: integers, decimals,
  // Arabic exponents and suffixes.
  std::optional<Reading> unsigned_number(std::size_t pos) const;

  // Returns an integer (Chinese, Arabic, or mixed like 3万) at `pos`.
  std::optional<Reading> integer(std::size_t pos) const;

  // Returns what number(pos) reads at a run of ASCII digits that nothing
  // after it extends (2016年, 3月, 12点: a character that is no numeral, no
  // 分 or 又 of a fraction, no separator, exponent or suffix), or nullopt
  // where the run needs the whole grammar. The common case of dates and
  // counts, read without building the general reading.
  std::optional<Reading> plain_digits(std::size_t pos) const;

  // Returns the position after the spaces from `pos`.
  std::size_t skip_spaces(std::size_t pos) const;

  // Returns true when a number may start at `pos` (a cheap filter, inline:
  // the scan asks it at every position of the text).
  bool may_start(std::size_t pos) const {
    const char32_t c = at(pos);
    if ((c >= U'0' && c <= U'9') || c == U'.' || c == U'-') return true;
    const CharKind k = lex_.kind(c);
    return k == CharKind::kDigit || k == CharKind::kSmallScale || k == CharKind::kBigScale || k == CharKind::kTens ||
           k == CharKind::kNegative || lex_.is_half(c);
  }

  // Returns true when one of `words` starts at `pos`.
  bool starts_any(std::size_t pos, const std::vector<std::u32string>& words) const;

  // Returns true when no word goes on at `pos`: the end of the text, a space,
  // punctuation or a symbol, but no Chinese character, digit or letter.
  bool phrase_ends_at(std::size_t pos) const;

  // Returns the position after `word` matched at `pos` (spaces allowed
  // between its characters), or npos.
  std::size_t match_spaced(std::size_t pos, std::u32string_view word) const;

  char32_t at(std::size_t pos) const { return pos < folded_.size() ? folded_[pos] : U'\0'; }
  char32_t original_at(std::size_t pos) const { return pos < original_.size() ? original_[pos] : U'\0'; }
  std::size_t size() const { return folded_.size(); }
  std::u32string_view folded() const { return folded_; }
  const Lexicon& lexicon() const { return lex_; }

  bool is_digit(std::size_t pos) const { char32_t c = at(pos); return c >= U'0' && c <= U'9'; }
  bool is_letter(std::size_t pos) const { char32_t c = at(pos); return c >= U'a' && c <= U'z'; }
  CharKind kind(std::size_t pos) const { return lex_.kind(at(pos)); }

 private:
  struct ArabicDigits {
    std::size_t end = 0;
    std::string ascii;  // digits without separators, possibly with one '.'
  };
  std::optional<ArabicDigits> arabic_integer(std::size_t pos) const;
  std::optional<ArabicDigits> arabic_decimal(std::size_t pos) const;
  bool middle_dot_is_point(std::size_t pos, const ArabicDigits& whole) const;
  // The middle dots written as decimal points (U+00B7, and the katakana U+30FB).
  static bool is_middle_dot(char32_t c) { return c == U'\u00B7' || c == U'\u30FB'; }
  std::optional<Reading> arabic_number(std::size_t pos) const;
  friend class SectionReader;
  std::optional<Reading> chinese_integer(std::size_t pos) const;
  bool digit_pair_at(std::size_t pos) const;
  std::optional<Reading> digit_sequence(std::size_t pos) const;
  // Whether [start, end) holds a scale of ten thousand or more (万, 亿).
  bool has_big_scale(std::size_t start, std::size_t end) const;
  std::optional<Reading> with_chinese_decimal(Reading integer) const;
  std::optional<Reading> fraction_tail(const Reading& denominator) const;
  std::optional<Reading> short_fraction_tail(const Reading& denominator) const;
  std::optional<Reading> arabic_fraction_tail(const Reading& numerator) const;
  bool negative_sign_at(std::size_t pos) const;
  bool continues_chinese(std::size_t pos) const;
  bool unit_prefix_at(std::size_t pos) const;

  std::u32string_view original_;
  std::u32string_view folded_;
  const Lexicon& lex_;
};

}  // namespace tavin::zh::number
