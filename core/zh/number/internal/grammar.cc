#include "core/zh/number/internal/grammar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavin::zh::number {

namespace {

constexpr double kNoScale = std::numeric_limits<double>::infinity();

double parse_ascii(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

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

// The section grammar of Chinese integers, over digits (Chinese, or Arabic as
// in 3万4000), small scales 十百千 (strictly decreasing within a section) and
// big scales 万亿兆 (which multiply everything before them when larger:
// 四万万, 一万五千亿). A last digit right after a scale counts one step down
// (一万三 is 13000, 两千四百五 is 2450) unless 零 stands between. Spaces may
// stand between tokens; the reading ends after the last token that fits.
std::optional<Reading> Grammar::chinese_integer(std::size_t pos) const {
  {
    const CharInfo& first = lex_.info(at(pos));
    const CharInfo& second = lex_.info(at(pos + 1));
    if (first.kind == CharKind::kDigit && second.kind == CharKind::kDigit) {  // 零八 is a digit pair too
      // With 两 only the approximations 一两, 两三, 三两 and 两两 pair up; 二两 is two taels.
      bool pair = !first.liang && !second.liang;
      if (first.liang) pair = second.liang || second.value == 3;
      else if (second.liang) pair = first.value == 1 || first.value == 3;
      // 零八年 is a year's two digits; 一元零五分 and 三点零五 read 零 as a gap.
      if (first.value == 0 && kind(pos + 2) != CharKind::kDigit && at(pos + 2) != U'年') pair = false;
      if (pair) return digit_sequence(pos);
    }
  }
  double total = 0, section = 0, cur = 0;
  bool has_cur = false, cur_single = false, cur_after_zero = false, zero = false;
  bool after_scale = false, has_chinese = false, weak_only = true;
  double last_small = kNoScale, abbrev = 1;
  int tokens = 0;
  Reading r;
  r.start = pos;
  std::size_t p = pos, committed = pos;

  bool has_digit = false;
  bool cur_liang = false;        // the pending digit is 两 or an Arabic decimal (十1.5万), which needs a scale after it
  std::size_t before_cur = pos;  // where the reading ends without the pending digit
  auto finish = [&]() -> std::optional<Reading> {
    if (has_cur && cur_liang && tokens > 1) {  // 十两百, 十6.9十: no scale to go with
      has_cur = false;
      --tokens;
      committed = before_cur;
    }
    if (tokens == 0) return std::nullopt;
    double last = 0;
    if (has_cur) last = (cur_single && after_scale && !cur_after_zero) ? cur * abbrev : cur;
    r.value = total + section + last;
    r.end = committed;
    r.chinese = has_chinese;
    r.tokens = tokens;
    r.lone_weak = tokens == 1 && weak_only;
    r.has_digit = has_digit;
    return r;
  };

  while (true) {
    std::size_t q = p == pos ? p : skip_spaces(p);
    char32_t c = at(q);
    const CharInfo& info = lex_.info(c);
    bool first = tokens == 0 && !zero;
    if (c >= U'0' && c <= U'9') {
      if (has_cur || (tokens > 0 && !after_scale)) break;  // 零 27 is two numbers
      std::optional<ArabicDigits> d = arabic_decimal(q);
      bool decimal = d->ascii.find('.') != std::string::npos;
      CharKind after = kind(skip_spaces(d->end));
      if (decimal && after != CharKind::kSmallScale && after != CharKind::kBigScale) break;
      before_cur = committed;
      has_digit = true;
      cur = parse_ascii(d->ascii);
      has_cur = true;
      cur_liang = decimal;
      cur_single = false;
      cur_after_zero = zero;
      weak_only = false;
      ++tokens;
      committed = p = d->end;
      continue;
    }
    switch (info.kind) {
      case CharKind::kDigit: {
        if (info.value == 0) {
          if (has_cur || zero) return finish();  // one 零 stands for any gap
          zero = true;
          has_digit = true;
          if (first) {
            ++tokens;
            has_chinese = true;
            weak_only = weak_only && info.weak;
            committed = q + 1;
          }
          p = q + 1;
          continue;
        }
        if (has_cur) return finish();
        if (info.liang) {
          // 两 counts before a scale, or standing alone.
          CharKind next = kind(skip_spaces(q + 1));
          if (next != CharKind::kSmallScale && next != CharKind::kBigScale) {
            if (!first) return finish();
            // 二两, 十两: after a numeral 两 is the weight unit tael.
            if (pos > 0 && lex_.is_numeral(at(pos - 1))) return std::nullopt;
            cur = 2;
            has_cur = true;
            ++tokens;
            has_chinese = true;
            weak_only = false;
            committed = q + 1;
            return finish();
          }
        }
        before_cur = committed;
        has_digit = true;
        cur_liang = info.liang;
        cur = info.value;
        has_cur = true;
        cur_single = true;
        cur_after_zero = zero;
        weak_only = weak_only && info.weak;
        has_chinese = true;
        ++tokens;
        committed = p = q + 1;
        continue;
      }
      case CharKind::kSmallScale: {
        if (unit_prefix_at(q)) return finish();
        double v = info.value;
        if (v >= last_small) return finish();
        double m = 1;
        if (has_cur) {
          m = cur;
        } else if (first && v != 10) {
          r.bare_scale = true;  // 百三, 千三, 百万
        } else if (v != 10) {
          return finish();
        }
        section += m * v;
        last_small = v;
        abbrev = v / 10;
        has_cur = false;
        zero = false;
        after_scale = true;
        has_chinese = true;
        weak_only = weak_only && info.weak;
        ++tokens;
        committed = p = q + 1;
        continue;
      }
      case CharKind::kBigScale: {
        if (first) return std::nullopt;
        if (unit_prefix_at(q)) return finish();
        double b = info.value;
        double sec = section + (has_cur ? cur : 0);
        if (!has_cur && section == 0 && total == 0 && !zero) return finish();
        if (sec == 0) total *= b;
        else if (total > 0 && total < b) total = (total + sec) * b;
        else total += sec * b;
        section = 0;
        has_cur = false;
        zero = false;
        last_small = kNoScale;
        abbrev = b / 10;
        after_scale = true;
        has_chinese = true;
        weak_only = false;
        ++tokens;
        committed = p = q + 1;
        continue;
      }
      case CharKind::kApprox: {
        // 十多万, 二十几万, 五百 余万: "some" before a big scale adds nothing.
        if (first) return finish();
        std::size_t s = skip_spaces(q + 1);
        if (kind(s) != CharKind::kBigScale) return finish();
        p = s;
        continue;
      }
      case CharKind::kDozen: {
        if (first || !has_chinese) return finish();
        std::optional<Reading> whole = finish();
        if (q != committed) return whole;  // 打 must follow the numeral directly
        whole->value *= 12;
        whole->end = q + 1;
        return whole;
      }
      default:
        return finish();
    }
  }
  return finish();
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
  // 九点二十: a clock time, whose minutes are no decimal digits.
  if (digits.empty() || lex_.kind(at(p)) == CharKind::kSmallScale) return r;
  r.value = parse_ascii(integral_text(r.value) + "." + digits);
  r.end = p;
  r.integer = false;
  r.lone_weak = false;
  if (r.tokens == 1 && !r.bare_scale && lex_.kind(at(p)) == CharKind::kBigScale) {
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
  for (const std::u32string& w : lex_.unit_after_scale())
    if (folded_.compare(pos, w.size(), w) == 0) return true;
  return false;
}

// 3万, 1000  万, 500余万: an Arabic number that a Chinese numeral goes on.
bool Grammar::continues_chinese(std::size_t pos) const {
  std::size_t q = skip_spaces(pos);
  if (lex_.is_numeral(at(q))) return !unit_prefix_at(q);
  return kind(q) == CharKind::kApprox && kind(skip_spaces(q + 1)) == CharKind::kBigScale;
}

// "-5" but not the dash of 5-20 or the doubled --9.
bool Grammar::negative_sign_at(std::size_t pos) const {
  if (kind(pos) == CharKind::kNegative) return true;
  if (at(pos) != U'-') return false;
  if (pos > 0 && (is_digit(pos - 1) || is_letter(pos - 1) || at(pos - 1) == U'-' || at(pos - 1) == U'.'))
    return false;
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

std::optional<Reading> Grammar::number(std::size_t pos) const {
  bool negative = negative_sign_at(pos);
  std::size_t q = negative ? pos + 1 : pos;
  std::optional<Reading> r = unsigned_number(q);
  if (!r) return std::nullopt;
  if (r->rejected) return r;
  if (r->integer) {
    if (std::optional<Reading> f = fraction_tail(*r)) {
      r = f;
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
