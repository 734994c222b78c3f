// What the date-time grammar takes from the number layer, in one place: the
// whole numbers written in a prepared sentence, read from its one number scan
// on the fold the grammar matches on (the sentence's grammar form).
//
//   tavin::zh::Sentence s(U"２０１６年１１月");   // s.text().grammar() == U"2016年11月"
//   tavin::zh::datetime::Integers ints(s);
//   ints.at(0)->value;    // 2016, digits 4
//   ints.at(5)->value;    // 11
//
// Every use of core/zh/number by the date-time grammar goes through this
// file, so a change in how the number scan is shaped touches only it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh {
class Sentence;  // core/zh/number/number_extractor.h
}

namespace tavin::zh::datetime {

// A whole number written in the text.
struct Integer {
  std::size_t start = 0;  // first code point
  std::size_t end = 0;    // one past the last
  std::int64_t value = 0;
  int digits = 0;         // digits written one by one (2016, 07, 二〇一六, 零八): their count; else 0
  bool chinese = false;   // written in Chinese numerals
};

// A number with a decimal or fractional part written in the text.
struct Decimal {
  std::size_t start = 0, end = 0;
  double value = 0;
};

// The whole numbers of a sentence: those its number scan reads, with a
// decimal or fraction it reads across 点 . / : split into its whole parts
// (九点二十 is the hour 9 and the minute 20, 12/1 is 12 and 1), and runs of
// Chinese digits written one by one that it leaves alone (零八年).
// Keeps a reference to the sentence, which must outlive it.
class Integers {
 public:
  explicit Integers(const Sentence& sentence);
  // Returns the number that starts at `pos`, or nullptr.
  const Integer* at(std::size_t pos) const {
    return pos < at_.size() && at_[pos] >= 0 ? &items_[static_cast<std::size_t>(at_[pos])] : nullptr;
  }
  bool empty() const { return items_.empty(); }
  const std::vector<Integer>& items() const { return items_; }

  // Returns the small Chinese number (一 .. 九十九) that starts at `pos` and
  // that the number scan may have left alone because a word joins it (初一,
  // 周三), or nullopt.
  std::optional<Integer> small_chinese_number(std::size_t pos) const;

  // Returns the number with a decimal or fractional part that starts at
  // `pos` (8.5, 三点五, 三分之一), as the number scan read it, or nullptr.
  const Decimal* decimal_at(std::size_t pos) const;

 private:
  std::optional<Integer> read_piece(std::size_t start, std::size_t end, const std::string* scanned) const;

  const Sentence& sentence_;
  std::u32string_view folded_;        // the sentence's grammar form
  std::vector<Integer> items_;        // ordered by start, non-overlapping
  std::vector<std::int32_t> at_;      // per position: the index of the number starting there, or -1
  std::vector<Decimal> decimals_;     // ordered by start; few, so searched in order
};

namespace numeral_detail {
// What the grammar asks of a character on every step, kept per code point of
// the BMP from the lexicon once: a Chinese digit's value (0..9), kNumeral for
// another numeral character (十, 百, 两, 廿), kNone for the rest. Inline, as
// the grammar asks it of nearly every character it reads.
constexpr std::int8_t kNumeral = -1, kNone = -2;
const std::int8_t* codes();  // 0x10000 entries, made on first use
inline std::int8_t code(char32_t c) {
  static const std::int8_t* const table = codes();
  return c < 0x10000 ? table[c] : kNone;
}
}  // namespace numeral_detail

// Returns true when `c` is a character a Chinese numeral is written with
// (一 二 十 百 两 零 〇 and their formal forms).
inline bool is_chinese_numeral(char32_t c) { return numeral_detail::code(c) != numeral_detail::kNone; }

}  // namespace tavin::zh::datetime
