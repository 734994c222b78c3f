#include "core/zh/number/internal/section_reader.h"

#include <cstdlib>
#include <string>

namespace tavin::zh::number {

std::optional<Reading> SectionReader::read() {
  while (true) {
    const std::size_t q = p_ == pos_ ? p_ : g_.skip_spaces(p_);
    const char32_t c = g_.at(q);
    const CharInfo& info = lex_.info(c);
    Step step = Step::kEnd;
    if (c >= U'0' && c <= U'9') {
      step = arabic_digits(q);
    } else {
      switch (info.kind) {
        case CharKind::kDigit: step = info.value == 0 ? zero(q, info) : digit(q, info); break;
        case CharKind::kSmallScale: step = small_scale(q, info); break;
        case CharKind::kBigScale: step = big_scale(q, info); break;
        case CharKind::kTens: step = tens(q, info); break;
        case CharKind::kApprox: step = approximation(q); break;
        case CharKind::kDozen: return dozen(q);
        default: break;
      }
    }
    if (step == Step::kNoNumber) return std::nullopt;
    if (step == Step::kEnd) return finish();
  }
}

// 3万4000, 1000 万, 十1.5万: Arabic digits inside a Chinese numeral, only at
// its start or right after a scale (零 27 is two numbers); a decimal only
// before a scale.
SectionReader::Step SectionReader::arabic_digits(std::size_t q) {
  if (has_cur_ || (tokens_ > 0 && !after_scale_)) return Step::kEnd;
  std::optional<Grammar::ArabicDigits> d = g_.arabic_decimal(q);
  const bool decimal = d->ascii.find('.') != std::string::npos;
  const CharKind after = g_.kind(g_.skip_spaces(d->end));
  if (decimal && after != CharKind::kSmallScale && after != CharKind::kBigScale) return Step::kEnd;
  hold(std::strtod(d->ascii.c_str(), nullptr), false, decimal);
  weak_only_ = false;
  take(d->end);
  return Step::kNext;
}

// 一千零五, 零点五: one 零 stands for any gap; a second one ends the number.
// A leading 零 before Arabic digits links two amounts (一个月零 27 天) and is
// no zero of its own.
SectionReader::Step SectionReader::zero(std::size_t q, const CharInfo& info) {
  if (has_cur_ || zero_) return Step::kEnd;
  const bool leading = first();
  if (leading && g_.is_digit(g_.skip_spaces(q + 1))) return Step::kNoNumber;
  zero_ = true;
  has_digit_ = true;
  if (leading) {
    has_chinese_ = true;
    weak_only_ = weak_only_ && info.weak;
    take(q + 1);
  } else {
    p_ = q + 1;
  }
  return Step::kNext;
}

// 三, 两千: a digit, pending until a scale or the end tells what it counts.
SectionReader::Step SectionReader::digit(std::size_t q, const CharInfo& info) {
  if (has_cur_) return Step::kEnd;
  if (info.liang) {
    const CharKind next = g_.kind(g_.skip_spaces(q + 1));
    if (next != CharKind::kSmallScale && next != CharKind::kBigScale) return lone_liang(q);
  }
  hold(info.value, true, info.liang);
  weak_only_ = weak_only_ && info.weak;
  has_chinese_ = true;
  take(q + 1);
  return Step::kNext;
}

// 两 without a scale after it counts only standing alone (两个); after a
// numeral (二两, 十两) it is the weight unit tael.
SectionReader::Step SectionReader::lone_liang(std::size_t q) {
  if (!first()) return Step::kEnd;
  if (pos_ > 0 && lex_.is_numeral(g_.at(pos_ - 1))) return Step::kNoNumber;
  cur_ = 2;
  has_cur_ = true;
  has_chinese_ = true;
  weak_only_ = false;
  ++tokens_;
  committed_ = q + 1;
  return Step::kEnd;
}

// 三百, 十五, 千三: a small scale, falling within a section; one that is not
// 十 needs a digit before it unless it starts the number (百三, 百万).
SectionReader::Step SectionReader::small_scale(std::size_t q, const CharInfo& info) {
  if (g_.unit_prefix_at(q)) return Step::kEnd;  // 12千米
  const double v = info.value;
  if (v >= last_small_) return Step::kEnd;
  double m = 1;
  if (has_cur_) {
    m = cur_;
  } else if (first() && v != 10) {
    r_.bare_scale = true;
  } else if (v != 10) {
    return Step::kEnd;
  }
  section_ += m * v;
  last_small_ = v;
  abbrev_ = v / 10;
  has_cur_ = false;
  zero_ = false;
  after_scale_ = true;
  has_chinese_ = true;
  weak_only_ = weak_only_ && info.weak;
  take(q + 1);
  return Step::kNext;
}

// 三万, 四万万, 一万五千亿: a big scale multiplies the sections before it.
SectionReader::Step SectionReader::big_scale(std::size_t q, const CharInfo& info) {
  if (g_.unit_prefix_at(q)) return Step::kEnd;  // 五十兆字节
  if (first()) return leading_big_scale(q, info);
  const double b = info.value;
  const double sec = section_ + (has_cur_ ? cur_ : 0);
  if (!has_cur_ && section_ == 0 && total_ == 0 && !zero_) return Step::kEnd;
  if (sec == 0) total_ *= b;
  else if (total_ > 0 && total_ < b) total_ = (total_ + sec) * b;
  else total_ += sec * b;
  section_ = 0;
  has_cur_ = false;
  zero_ = false;
  last_small_ = kNoScale;
  abbrev_ = b / 10;
  after_scale_ = true;
  has_chinese_ = true;
  weak_only_ = false;
  take(q + 1);
  return Step::kNext;
}

// 万五 (15000), 亿二, 万五千: a big scale at the start stands for one of
// itself, and the section after it goes on as after 一万 (a last digit counts
// one step down). Alone (万元户) it is a bare scale, which the scan keeps only
// before money. Before 一 (万一: "in case", 万一千万别去), 两 (万两黄金: taels),
// 零 or any other numeral (亿万) it starts no number.
SectionReader::Step SectionReader::leading_big_scale(std::size_t q, const CharInfo& info) {
  const char32_t next = g_.at(q + 1);
  const CharInfo& d = lex_.info(next);
  const bool abbreviated = d.kind == CharKind::kDigit && !d.liang && d.value > 1;
  if (!abbreviated && (lex_.is_numeral(next) || (next >= U'0' && next <= U'9'))) return Step::kNoNumber;
  total_ = info.value;
  last_small_ = kNoScale;
  abbrev_ = info.value / 10;
  after_scale_ = true;
  has_chinese_ = true;
  weak_only_ = false;
  r_.bare_scale = true;
  take(q + 1);
  return abbreviated ? Step::kNext : Step::kEnd;
}

// 廿五 (25), 卅六 (36), 一百廿: a whole ten, which takes one more digit. After
// a digit (五卅, May 30th) it starts no section: that digit is a number of its own.
SectionReader::Step SectionReader::tens(std::size_t q, const CharInfo& info) {
  if (has_cur_ || last_small_ <= 10) return Step::kEnd;
  section_ += info.value;
  last_small_ = 10;
  abbrev_ = 1;
  zero_ = false;
  after_scale_ = true;
  has_chinese_ = true;
  has_digit_ = true;
  weak_only_ = false;
  take(q + 1);
  return Step::kNext;
}

// 十多万, 二十几万, 五百 余万: "some" before a big scale adds nothing.
SectionReader::Step SectionReader::approximation(std::size_t q) {
  if (first()) return Step::kEnd;
  const std::size_t s = g_.skip_spaces(q + 1);
  if (g_.kind(s) != CharKind::kBigScale) return Step::kEnd;
  p_ = s;
  return Step::kNext;
}

// 三打: dozens, right after a Chinese numeral.
std::optional<Reading> SectionReader::dozen(std::size_t q) {
  if (first() || !has_chinese_) return finish();
  std::optional<Reading> whole = finish();
  if (q != committed_) return whole;
  whole->value *= 12;
  whole->end = q + 1;
  return whole;
}

std::optional<Reading> SectionReader::finish() {
  if (has_cur_ && cur_liang_ && tokens_ > 1) {  // 十两百, 十6.9十: no scale to go with
    has_cur_ = false;
    --tokens_;
    committed_ = before_cur_;
  }
  if (tokens_ == 0) return std::nullopt;
  double last = 0;
  if (has_cur_) last = (cur_single_ && after_scale_ && !cur_after_zero_) ? cur_ * abbrev_ : cur_;
  r_.value = total_ + section_ + last;
  r_.end = committed_;
  r_.chinese = has_chinese_;
  r_.tokens = tokens_;
  r_.lone_weak = tokens_ == 1 && weak_only_;
  r_.has_digit = has_digit_;
  return r_;
}

}  // namespace tavin::zh::number
