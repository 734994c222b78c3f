#include "core/zh/number/internal/grammar.h"

#include "core/zh/number/internal/section_reader.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace tavin::zh::number {

namespace {

// A Chinese character (or any ideograph), which goes on a word; punctuation,
// spaces and the end of the text end a phrase.
bool is_ideograph(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_IDEOGRAPHIC); }

// The decimal string of an integral value, for gluing decimal digits to it.
std::string integral_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

}  // namespace

std::size_t Grammar::skip_spaces(std::size_t pos) const {
  while (pos < folded_.size() && folded_[pos] == U' ') ++pos;
  return pos;
}

bool Grammar::starts_any(std::size_t pos, const std::vector<std::u32string>& words) const {
  if (pos >= folded_.size()) return false;
  const std::u32string_view rest = folded_.substr(pos);
  for (const std::u32string& w : words)
    if (rest[0] == w[0] && rest.starts_with(w)) return true;
  return false;
}

bool Grammar::phrase_ends_at(std::size_t pos) const {
  return pos >= folded_.size() || (!is_ideograph(folded_[pos]) && !is_digit(pos) && !is_letter(pos));
}

std::size_t Grammar::match_spaced(std::size_t pos, std::u32string_view word) const {
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (k > 0) pos = skip_spaces(pos);
    if (at(pos) != word[k]) return std::u32string_view::npos;
    ++pos;
  }
  return pos;
}

// "二〇一八", "一二三": three or more plain digits read digit by digit. Two
// digits (三四, 七八) and digits before a scale (二三十) are approximations
// ("three or four", "twenty or thirty"), which carry no single value.
std::optional<Reading> Grammar::digit_sequence(std::size_t pos) const {
  std::size_t q = pos;
  std::string ascii;
  bool liang = false;  // 一两, 两三: "one or two", "two or three"
  while (kind(q) == CharKind::kDigit) {
    liang = liang || lex_.info(at(q)).liang;
    ascii.push_back(static_cast<char>('0' + static_cast<int>(lex_.info(at(q)).value)));
    ++q;
  }
  Reading r;
  r.start = pos;
  r.end = q;
  r.chinese = true;
  r.tokens = static_cast<int>(ascii.size());
  CharKind next = kind(q);
  if (liang || ascii.size() < 3 || next == CharKind::kSmallScale || next == CharKind::kBigScale) {
    while (lex_.is_numeral(at(q))) ++q;
    r.end = q;
    r.rejected = true;
    return r;
  }
  r.value = parse_ascii(ascii);
  return r;
}

// "二〇一八", "一两", "三四": two Chinese digits in a row start a digit
// sequence (read digit by digit, or refused as a rough pair), not a section.
// With 两 only the approximations 一两, 两三, 三两 and 两两 pair up; 二两 is two
// taels, and so are 一两 and 三两 before what is weighed (一两银子).
bool Grammar::digit_pair_at(std::size_t pos) const {
  const CharInfo& first = lex_.info(at(pos));
  const CharInfo& second = lex_.info(at(pos + 1));
  if (first.kind != CharKind::kDigit || second.kind != CharKind::kDigit) return false;
  if (first.liang) return second.liang || second.value == 3;
  if (second.liang)
    return (first.value == 1 || first.value == 3) && !starts_any(pos + 2, lex_.weighed_in_liang());
  // 零零后, 〇〇: two zeros are no gap but a run (a generation's name, a
  // placeholder), which a third digit makes a number (零零七).
  if (first.value == 0 && second.value == 0) return true;
  // A leading 零 is a gap (一元零五分, 三点零五: 零五 is 5) unless more
  // digits follow (〇一二三) or 年 does. 零八年 is a year written with its last
  // two digits: a date fact, kept here only because the number model must go
  // on reporting no number in it (its results would otherwise change to
  // 零八=8); the date-time grammar reads the year itself.
  if (first.value == 0) return kind(pos + 2) == CharKind::kDigit || at(pos + 2) == U'年';
  return true;
}

std::optional<Reading> Grammar::chinese_integer(std::size_t pos) const {
  if (digit_pair_at(pos)) return digit_sequence(pos);
  return SectionReader(*this, pos).read();
}

bool Grammar::has_big_scale(std::size_t start, std::size_t end) const {
  for (std::size_t i = start; i < end; ++i)
    if (lex_.kind(at(i)) == CharKind::kBigScale) return true;
  return false;
}

// "三点五", "四百 点 五", "两千万点五五四四", "三点五万": a Chinese decimal
// part; 两 is no decimal digit (两百点两 is 200 and 2).
std::optional<Reading> Grammar::with_chinese_decimal(Reading r) const {
  std::size_t q = skip_spaces(r.end);
  if (kind(q) != CharKind::kPoint) return r;
  std::size_t p = skip_spaces(q + 1);
  std::string digits;
  while (kind(p) == CharKind::kDigit && !lex_.info(at(p)).liang) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(lex_.info(at(p)).value)));
    ++p;
  }
  // 零点35, 零点05: Arabic decimals after 零点, which is no clock hour before
  // bare digits (零点35分 is, and stays two numbers).
  if (digits.empty() && r.value == 0 && r.end == r.start + 1 && is_digit(p)) {
    std::size_t e = p;
    while (is_digit(e)) digits.push_back(static_cast<char>(at(e++)));
    if (at(e) == lex_.fraction_over() || at(e) == U'.' || at(e) == U',') return r;
    p = e;
  }
  // 九点二十 is a clock time, whose minutes are no decimal digits: a date
  // fact, kept here because the number model reports 九 and 二十 in it, not
  // 9.2 and 十 (the date-time grammar reads the time from those two spans).
  if (digits.empty() || lex_.kind(at(p)) == CharKind::kSmallScale) return r;
  r.value = parse_ascii(integral_text(r.value) + "." + digits);
  r.end = p;
  r.integer = false;
  r.lone_weak = false;
  // 三点五万, 二十二点八万: a scale after the decimal digits multiplies the
  // whole decimal, as in 3.5万, unless the integer part has a scale of its own
  // that size or larger (两千万点五 is 20000000.5, with nothing after it to multiply).
  if (lex_.kind(at(p)) == CharKind::kBigScale && !has_big_scale(r.start, r.end)) {
    r.value *= lex_.info(at(p)).value;
    r.end = p + 1;
  }
  return r;
}

std::optional<Reading> Grammar::integer(std::size_t pos) const {
  if (is_digit(pos)) {
    std::optional<ArabicDigits> d = arabic_integer(pos);
    if (continues_chinese(d->end)) {
      std::optional<Reading> c = chinese_integer(pos);
      if (c && c->end > d->end) return c;
    }
    Reading r;
    r.start = pos;
    r.end = d->end;
    r.value = parse_ascii(d->ascii);
    r.arabic_plain = true;
    r.tokens = 1;
    return r;
  }
  return chinese_integer(pos);
}

std::optional<Reading> Grammar::unsigned_number(std::size_t pos) const {
  char32_t c = at(pos);
  if (lex_.is_half(c) && lex_.kind(at(pos + 1)) == CharKind::kSmallScale &&
      lex_.info(at(pos + 1)).value == 100) {
    Reading r;  // 半百: half a hundred
    r.start = pos;
    r.end = pos + 2;
    r.value = 50;
    r.chinese = true;
    r.tokens = 2;
    return r;
  }
  // 一半: one half, a number of its own (一半的人, 吃了一半).
  for (const std::u32string& w : lex_.one_half()) {
    if (c != w[0] || folded_.compare(pos, w.size(), w) != 0) continue;
    Reading r;
    r.start = pos;
    r.end = pos + w.size();
    r.value = 0.5;
    r.integer = false;
    r.chinese = true;
    r.tokens = 2;
    return r;
  }
  if (lex_.is_half(c)) {
    for (const std::u32string& w : lex_.half_before()) {
      if (folded_.compare(pos + 1, w.size(), w) != 0) continue;
      Reading r;  // 半年, 三个半月: one half
      r.start = pos;
      r.end = pos + 1;
      r.value = 0.5;
      r.integer = false;
      r.chinese = true;
      r.tokens = 1;
      return r;
    }
    return std::nullopt;
  }
  if (is_digit(pos) || c == U'.') {
    std::optional<Reading> a = arabic_number(pos);
    if (!a) return std::nullopt;
    if (a->arabic_plain && continues_chinese(a->end)) {
      std::optional<Reading> m = chinese_integer(pos);
      if (m && !m->rejected && m->end > a->end) {
        m->integer = m->integer && a->integer;
        return m;
      }
    }
    return a;
  }
  std::optional<Reading> r = chinese_integer(pos);
  if (!r || r->rejected) return r;
  return with_chinese_decimal(*r);
}

// 12千米, 五十兆字节: a scale word that is the prefix of a unit.
bool Grammar::unit_prefix_at(std::size_t pos) const {
  const std::u32string_view rest = folded_.substr(pos);
  for (const std::u32string& w : lex_.unit_after_scale())
    if (!rest.empty() && rest[0] == w[0] && rest.starts_with(w)) return true;
  return false;
}

// 3万, 1000  万, 500余万: an Arabic number that a Chinese numeral goes on.
bool Grammar::continues_chinese(std::size_t pos) const {
  std::size_t q = skip_spaces(pos);
  if (lex_.is_numeral(at(q))) return !unit_prefix_at(q);
  return kind(q) == CharKind::kApprox && kind(skip_spaces(q + 1)) == CharKind::kBigScale;
}

// "-5" but not the dash of 5-20, 1万-2万 and 100元-200元 (after a number, or
// after one character that follows a number: its unit), or the doubled --9.
bool Grammar::negative_sign_at(std::size_t pos) const {
  if (kind(pos) == CharKind::kNegative) return true;
  if (at(pos) != U'-') return false;
  if (pos > 0 && (is_digit(pos - 1) || is_letter(pos - 1) || at(pos - 1) == U'-' || at(pos - 1) == U'.' ||
                  lex_.is_numeral(at(pos - 1))))
    return false;
  if (pos > 1 && is_ideograph(at(pos - 1)) && (is_digit(pos - 2) || lex_.is_numeral(at(pos - 2)))) return false;
  return is_digit(pos + 1) || (at(pos + 1) == U'.' && is_digit(pos + 2));
}

// "三分之一", "３ 分  之 一百五十七", "二十五分之一百四十四": the numerator
// after a denominator, which must start with a digit (百分之五 is a percentage).
std::optional<Reading> Grammar::fraction_tail(const Reading& den) const {
  if (!den.integer || den.bare_scale || den.value == 0) return std::nullopt;
  std::size_t q = skip_spaces(den.end);
  if (at(q) != lex_.fraction_over()) return std::nullopt;
  q = skip_spaces(q + 1);
  if (at(q) != lex_.fraction_of()) return std::nullopt;
  q = skip_spaces(q + 1);
  bool negative = false;
  if (kind(q) == CharKind::kNegative) {
    negative = true;
    ++q;
  }
  std::optional<Reading> num = unsigned_number(q);
  if (!num || num->rejected || num->bare_scale) return std::nullopt;
  Reading r = den;
  r.value = (negative ? -num->value : num->value) / den.value;
  r.end = num->end;
  r.integer = false;
  r.chinese = true;
  r.tokens = den.tokens + num->tokens;
  return r;
}

// "五分一", "八分三", "十分一的人": the southern fraction without 之, of one
// digit over a digit or 十 that is larger. Only where the numerator ends the
// phrase or a word of after_short_fraction follows, since 五分 is also a
// score, a coin or five minutes (五分一个, 差五分一点, 三分一秒, 六点十分), and
// 十分 "very" (十分一致); never over 两 (两分一 is no fraction anyone writes).
std::optional<Reading> Grammar::short_fraction_tail(const Reading& den) const {
  if (den.end != den.start + 1 || !den.chinese || !den.integer || den.value < 2 || den.value > 10) return std::nullopt;
  if (den.start > 0 && kind(den.start - 1) == CharKind::kPoint) return std::nullopt;
  if (lex_.info(at(den.start)).liang || at(den.end) != lex_.fraction_over()) return std::nullopt;
  const std::size_t n = den.end + 1;
  const CharInfo& num = lex_.info(at(n));
  if (num.kind != CharKind::kDigit || num.liang || num.value < 1 || num.value >= den.value) return std::nullopt;
  const std::size_t after = n + 1;
  if (!phrase_ends_at(after) && !starts_any(after, lex_.after_short_fraction())) return std::nullopt;
  Reading r = den;
  r.value = num.value / den.value;
  r.end = after;
  r.integer = false;
  r.tokens = 3;
  r.lone_weak = false;
  return r;
}

std::optional<Reading> Grammar::number(std::size_t pos) const {
  bool negative = negative_sign_at(pos);
  std::size_t q = negative ? pos + 1 : pos;
  // 负 35,000: the word for minus may stand apart from its number (a hyphen
  // and a space stay a list mark).
  if (negative && kind(pos) == CharKind::kNegative && at(q) == U' ') {
    q = skip_spaces(q);
    if (!is_digit(q) && kind(q) != CharKind::kDigit && kind(q) != CharKind::kSmallScale) return std::nullopt;
  }
  std::optional<Reading> r = unsigned_number(q);
  if (!r) return std::nullopt;
  if (r->rejected) return r;
  if (r->integer) {
    if (std::optional<Reading> f = fraction_tail(*r)) {
      r = f;
    } else if (std::optional<Reading> s = short_fraction_tail(*r)) {
      r = s;
    } else if (std::optional<Reading> a = arabic_fraction_tail(*r)) {
      r = a;
    } else if (std::size_t s = skip_spaces(r->end); lex_.is_fraction_and(at(s))) {
      // "三百五十又3分之1": a whole and a fraction.
      std::optional<Reading> den = integer(skip_spaces(s + 1));
      std::optional<Reading> f = den && !den->rejected ? fraction_tail(*den) : std::nullopt;
      if (f) {
        r->value += f->value;
        r->end = f->end;
        r->integer = false;
        r->tokens += f->tokens;
      }
    } else if (r->arabic_plain && at(r->end) == U' ') {
      // "1 4/3": a whole and an Arabic fraction.
      std::size_t s = skip_spaces(r->end);
      if (is_digit(s)) {
        std::optional<ArabicDigits> n = arabic_integer(s);
        Reading numer;
        numer.start = s;
        numer.end = n->end;
        numer.value = parse_ascii(n->ascii);
        numer.arabic_plain = true;
        if (std::optional<Reading> f = arabic_fraction_tail(numer)) {
          r->value += f->value;
          r->end = f->end;
          r->integer = false;
          r->arabic_plain = false;
        }
      }
    }
  }
  if (negative) {
    r->value = -r->value;
    r->start = pos;
    r->lone_weak = false;
  }
  return r;
}

}  // namespace tavin::zh::number
