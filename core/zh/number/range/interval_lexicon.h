// The one lexicon of intervals, loaded once: the link, bound and comparison
// words of data/zh/number_range.json with what each may do in a range, which
// the number range model and the unit models' intervals both read, and the
// words that only amounts with a unit take (data/zh/unit_intervals.json:
// approximations, 年满18周岁, 2999元起) with the numeral characters of
// data/zh/unit_grammar.json.
//
//   const tavin::zh::range::IntervalLexicon& lex = tavin::zh::range::IntervalLexicon::get();
//   const tavin::zh::range::Word* w = lex.longest(U"大于等于5", 0, 5);
//   // w->text == U"大于", w->has(Role::kBefore), w->before == {End::kLower, false}, w->or_equal
//   lex.amount_words().approximate_before;   // 约, 大约, 将近...
//   lex.digit(U'两');                          // 2
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh::range {

enum class End : std::uint8_t { kLower, kUpper, kBoth };

struct Bound {
  End end = End::kLower;
  bool closed = false;  // the number itself belongs to the range
  bool operator==(const Bound&) const = default;
};

// What a word may do in a range; one word may do several things (多 is both
// 五百多 and 比三十多, 不到 both 不到三十 and 三十不到).
enum class Role : std::uint32_t {
  kBefore = 1u << 0,              // 大于 20
  kOr = 1u << 1,                  // 大于 或 等于, 三十 或 以上
  kParticle = 1u << 2,            // 超过 了 80
  kAfter = 1u << 3,               // 1000 以上
  kAfterOr = 1u << 4,             // 三十或 以上, 五百或者 更多
  kMoreThan = 1u << 5,            // 五百 多
  kThan = 1u << 6,                // 比 三十大
  kThanMore = 1u << 7,            // 比三十 大
  kThanLess = 1u << 8,            // 比170 低
  kTo = 1u << 9,                  // 一 到 五
  kToSymbol = 1u << 10,           // 20 ~ 100
  kAnd = 1u << 11,                // 20 和 30之间
  kBetween = 1u << 12,            // 20和30 之间
  kBetweenShort = 1u << 13,       // 10000与20000 间
  kBetweenOpener = 1u << 14,      // 位于 20和30之间
  kFrom = 1u << 15,               // 从 一到十
  kNotBetweenAfter = 1u << 16,    // 1和2之间 的关系
  kJoiner = 1u << 17,             // 大于10 并 小于20
  kOrdinalMark = 1u << 18,        // 第 十
  kMeasure = 1u << 19,            // 18 岁 以上
  kClosing = 1u << 20,            // 大于 等于, < =
  kNotAfterNumber = 1u << 21,     // 7 < 6
  kDivisible = 1u << 22,          // 一 年 多
  kCounter = 1u << 23,            // 三 个 多月
  kSpanAfterCounter = 1u << 24,   // 三个多 月
};

struct Word {
  std::u32string text;
  std::uint32_t roles = 0;  // Role bits; 0 for a word that compares nothing (不等于)
  Bound before;             // with kBefore
  bool or_equal = false;    // with kBefore: a following (或)等于 closes it
  Bound after;              // with kAfter
  End after_or = End::kLower;  // with kAfterOr; always closed

  bool has(Role r) const { return (roles & static_cast<std::uint32_t>(r)) != 0; }
};

// The words only an amount with a unit takes, folded and lower-cased as the
// unit models read them, and the numeral characters they look at.
struct AmountWords {
  std::vector<std::u32string> approximate_before, approximate_after, not_approximate, not_approximate_after, not_bounds;
  // 年满18周岁, 不满18岁, 2999元起: the bounds only amounts with a unit take.
  std::vector<std::u32string> lower_before, upper_before, lower_after, lower_open_after, not_before_lower_after;
  std::vector<std::u32string> approximate_after_scale;  // 三十多, 三十余, 三十来
  std::u32string shared_scales, scales;
};

class IntervalLexicon {
 public:
  // Returns the lexicon of the process, built on first use.
  static const IntervalLexicon& get();

  // Returns the longest word of the lexicon at `pos` of folded `text` that
  // ends at or before `limit`, or nullptr.
  const Word* longest(std::u32string_view text, std::size_t pos, std::size_t limit) const;

  // Returns the longest word of the lexicon that ends exactly at `end` of
  // folded `text` and starts at or after `floor`, or nullptr: the unit models
  // read the bound written before a number (至少 in 至少七公斤) backwards.
  const Word* longest_ending_at(std::u32string_view text, std::size_t end, std::size_t floor) const;

  // Returns true when `c` is one of the "some more than" characters (多 余 几)
  // that a numeral may hold before its scale (十几万).
  bool is_more_than_char(char32_t c) const { return more_than_chars_.find(c) != std::u32string::npos; }

  // Returns true when some word starts with `c` (a cheap filter, inline: the
  // tokenizer asks it at every position between numbers).
  bool may_start(char32_t c) const { return c < first_slot_.size() && first_slot_[c] != 0; }

  const AmountWords& amount_words() const { return amount_; }

  // Returns the value of a Chinese digit (零 is 0, 两 is 2), or -1.
  int digit(char32_t c) const { return (class_of(c) & kDigitMask) - 1; }
  // Returns true for a digit of either script: what a link word between two numbers joins.
  bool is_any_digit(char32_t c) const;

 private:
  IntervalLexicon();
  std::uint8_t class_of(char32_t c) const { return c < classes_.size() ? classes_[c] : 0; }

  std::vector<Word> words_;
  // Per first character, the indices into words_ of the words it starts, longest first.
  std::vector<std::vector<std::size_t>> by_first_;
  // Code point -> 1 + its index into by_first_, or 0; the BMP only, as every word starts there.
  std::vector<std::uint16_t> first_slot_;
  std::u32string more_than_chars_;
  std::size_t longest_word_ = 0;  // code points
  AmountWords amount_;
  // Per BMP code point: 1 + its digit value (0 for none).
  static constexpr std::uint8_t kDigitMask = 0x0F;
  std::vector<std::uint8_t> classes_ = std::vector<std::uint8_t>(0x10000, 0);
};

// Returns true for a printed value with a minus sign.
inline bool is_negative(std::string_view value) { return !value.empty() && value[0] == '-'; }

inline bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Returns true when `c` is one of the characters of `set`.
inline bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

}  // namespace tavin::zh::range
