// The section grammar of Chinese integers (Grammar::chinese_integer), read
// token by token: one method per kind of token, named by what it accepts.
//
//   SectionReader(g, 0).read();   // 两千四百五: {end 5, value 2450}
//
// Sections are digits (Chinese, or Arabic as in 3万4000) with small scales
// 十百千 (strictly falling within a section) or a whole ten 廿卅卌, joined by
// big scales 万亿兆 (which multiply everything before them when larger: 四万万,
// 一万五千亿). A last digit right after a scale counts one step down (一万三 is
// 13000, 两千四百五 is 2450, 万五 15000) unless 零 stands between. Spaces may
// stand between tokens; the reading ends after the last token that fits.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "core/zh/number/internal/grammar.h"

namespace tavin::zh::number {

class SectionReader {
 public:
  SectionReader(const Grammar& g, std::size_t pos)
      : g_(g), lex_(g.lexicon()), pos_(pos), p_(pos), committed_(pos), before_cur_(pos) {
    r_.start = pos;
  }

  // Returns the integer at the position, or nullopt.
  std::optional<Reading> read();

 private:
  // What a token tells the reading: read on, end it here, or there is no number.
  enum class Step { kNext, kEnd, kNoNumber };

  Step arabic_digits(std::size_t q);
  Step zero(std::size_t q, const CharInfo& info);
  Step digit(std::size_t q, const CharInfo& info);
  Step lone_liang(std::size_t q);
  Step small_scale(std::size_t q, const CharInfo& info);
  Step big_scale(std::size_t q, const CharInfo& info);
  Step leading_big_scale(std::size_t q, const CharInfo& info);
  Step tens(std::size_t q, const CharInfo& info);
  Step approximation(std::size_t q);
  std::optional<Reading> dozen(std::size_t q);
  std::optional<Reading> finish();

  // True before the first token (a leading 零 counts as one).
  bool first() const { return tokens_ == 0 && !zero_; }
  // Counts a token that ends at `end` and moves on after it.
  void take(std::size_t end) {
    ++tokens_;
    committed_ = p_ = end;
  }
  // Holds `value` as the pending digit of the section.
  void hold(double value, bool single, bool liang) {
    before_cur_ = committed_;
    has_digit_ = true;
    cur_ = value;
    has_cur_ = true;
    cur_single_ = single;
    cur_liang_ = liang;
    cur_after_zero_ = zero_;
  }

  static constexpr double kNoScale = std::numeric_limits<double>::infinity();

  const Grammar& g_;
  const Lexicon& lex_;
  const std::size_t pos_;
  Reading r_;
  std::size_t p_;           // where the next token is looked for
  std::size_t committed_;   // where the reading ends so far
  std::size_t before_cur_;  // where it ends without the pending digit
  double total_ = 0;        // the sections before the last big scale, multiplied
  double section_ = 0;      // the current section without its pending digit
  double cur_ = 0;          // the pending digit (or Arabic number)
  bool has_cur_ = false;
  bool cur_single_ = false;      // a single Chinese digit, which may count one step down
  bool cur_after_zero_ = false;  // 零 stands before it, so it counts as written
  bool cur_liang_ = false;       // 两 or an Arabic decimal (十1.5万), which needs a scale after it
  bool zero_ = false;            // a 零 since the last scale
  bool after_scale_ = false;
  bool has_chinese_ = false;
  bool has_digit_ = false;
  bool weak_only_ = true;        // only weak characters (伍, 拾) so far
  double last_small_ = kNoScale;
  double abbrev_ = 1;            // what a last digit counts after the last scale (一万三: 1000)
  int tokens_ = 0;
};

}  // namespace tavin::zh::number
