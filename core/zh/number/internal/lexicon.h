// The characters of the Chinese number grammar, loaded once from
// data/zh/numerals.json. The grammar reads them in text folded by
// text::kGrammarFold (core/text/fold.h).
//
//   const tavin::zh::number::Lexicon& lex = tavin::zh::number::Lexicon::get();
//   lex.info(U'萬');        // {CharKind::kBigScale, 10000}
//   lex.info(U'两').liang;  // true: 2, but only before a scale or alone
//   lex.info(U'廿');        // {CharKind::kTens, 20}
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavin::zh::number {

enum class CharKind : std::uint8_t {
  kNone,
  kDigit,        // 一 壹 两 ... (value 0..9; 零 〇 are digits of value 0)
  kSmallScale,   // 十 百 千 and their financial forms
  kBigScale,     // 万 亿 兆
  kTens,         // 廿 卅 卌: a whole ten in one character (20, 30, 40)
  kApprox,       // 余 多 几: "some", allowed only before a big scale (十多万)
  kPoint,        // 点 點
  kNegative,     // 负 負
  kDozen,        // 打
};

struct CharInfo {
  CharKind kind = CharKind::kNone;
  bool liang = false;  // 两 and its forms
  bool weak = false;   // a number only inside a longer numeral (伍, 陆, 拾)
  double value = 0;
};

class Lexicon {
 public:
  // Returns the lexicon of the process, built on first use.
  static const Lexicon& get();

  const CharInfo& info(char32_t c) const {
    static const CharInfo none;
    return c < table_.size() ? table_[c] : none;
  }
  CharKind kind(char32_t c) const { return info(c).kind; }
  bool is_numeral(char32_t c) const {
    CharKind k = kind(c);
    return k == CharKind::kDigit || k == CharKind::kSmallScale || k == CharKind::kBigScale || k == CharKind::kTens;
  }

  // Words of the lexicon; each list is plain code-point strings.
  const std::vector<std::u32string>& not_numbers() const { return not_numbers_; }
  const std::vector<std::u32string>& numbers_despite() const { return numbers_despite_; }
  const std::vector<std::u32string>& not_after_lone_digit() const { return not_after_lone_digit_; }
  const std::vector<std::u32string>& percent_points() const { return percent_points_; }
  const std::vector<std::u32string>& discount_half() const { return discount_half_; }
  const std::vector<std::u32string>& half_before() const { return half_before_; }
  const std::vector<std::u32string>& unit_after_scale() const { return unit_after_scale_; }
  const std::vector<std::u32string>& one_half() const { return one_half_; }
  const std::vector<std::u32string>& half_after_ge() const { return half_after_ge_; }
  const std::vector<std::u32string>& after_short_fraction() const { return after_short_fraction_; }
  const std::vector<std::u32string>& weighed_in_liang() const { return weighed_in_liang_; }
  const std::vector<std::u32string>& scale_alone_before() const { return scale_alone_before_; }
  const std::vector<std::u32string>& whole_percent() const { return whole_percent_; }
  const std::vector<std::u32string>& codes_before_digits() const { return codes_before_digits_; }
  bool is_ge(char32_t c) const { return contains(ge_, c); }
  bool vague_before_scale(char32_t c) const { return contains(vague_before_scale_, c); }
  bool is_several(char32_t c) const { return contains(several_, c); }
  bool not_after_cheng(char32_t c) const { return contains(not_after_cheng_, c); }
  bool not_after_zhe(char32_t c) const { return contains(not_after_zhe_, c); }
  bool is_half(char32_t c) const { return c == half_; }
  bool is_tenth_percent(char32_t c) const { return c == tenth_percent_; }
  bool is_discount(char32_t c) const { return c == discount_; }
  char32_t discount_half_verb() const { return discount_half_verb_; }
  char32_t ordinal_prefix() const { return ordinal_prefix_; }
  char32_t fraction_over() const { return fraction_over_; }
  char32_t fraction_of() const { return fraction_of_; }
  bool is_fraction_and(char32_t c) const { return contains(fraction_and_, c); }
  // Returns the multiplier of an Arabic suffix letter as written (k, K, M), or 0.
  double arabic_suffix(char32_t c) const;

 private:
  Lexicon();
  static bool contains(const std::u32string& set, char32_t c) {
    return set.find(c) != std::u32string::npos;
  }

  std::vector<CharInfo> table_;  // indexed by code point, the BMP only
  std::vector<std::u32string> not_numbers_, numbers_despite_, not_after_lone_digit_,
      percent_points_, discount_half_, half_before_, unit_after_scale_, one_half_, half_after_ge_,
      after_short_fraction_, weighed_in_liang_, scale_alone_before_, whole_percent_, codes_before_digits_;
  std::u32string not_after_cheng_, not_after_zhe_, fraction_and_, several_, ge_, vague_before_scale_;
  std::vector<std::pair<char32_t, double>> arabic_suffixes_;
  char32_t half_ = 0, tenth_percent_ = 0, discount_ = 0, discount_half_verb_ = 0,
           ordinal_prefix_ = 0, fraction_over_ = 0, fraction_of_ = 0;
};

}  // namespace tavin::zh::number
