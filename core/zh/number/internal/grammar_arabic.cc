// The Arabic half of the number grammar: digits with separators, decimals,
// dotted chains, exponents, powers, suffixes and slash fractions.
#include "core/zh/number/internal/grammar.h"

#include <unicode/uchar.h>

#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "core/text/fold.h"

namespace tavin::zh::number {

// from_chars reads what strtod reads, to the same double (both round
// correctly), without strtod's locale and multi-precision set-up: a text
// dense with numbers reads thousands. Anything it leaves unread or out of
// range goes to strtod as before.
double parse_ascii(const std::string& s) {
  // A run of up to 15 digits, the most common case, is its integer value exactly.
  if (!s.empty() && s.size() <= 15 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return static_cast<double>(n);
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc{} && end == s.data() + s.size()) return v;
  return std::strtod(s.c_str(), nullptr);
}

// "1,050,000" and "4565": digits, with thousands separators only in groups of
// exactly three after a first group of at most three (so "1, 234" is two numbers).
std::optional<Grammar::ArabicDigits> Grammar::arabic_integer(std::size_t pos) const {
  ArabicDigits out;
  std::size_t q = pos;
  while (is_digit(q)) out.ascii.push_back(static_cast<char>(at(q++)));
  if (out.ascii.empty()) return std::nullopt;
  if (out.ascii.size() <= 3) {
    while (at(q) == U',' && is_digit(q + 1) && is_digit(q + 2) && is_digit(q + 3) && !is_digit(q + 4)) {
      for (int k = 1; k <= 3; ++k) out.ascii.push_back(static_cast<char>(at(q + k)));
      q += 4;
    }
  }
  out.end = q;
  return out;
}

std::optional<Reading> Grammar::plain_digits(std::size_t pos) const {
  std::size_t end = pos;
  while (is_digit(end)) ++end;
  // More than 15 digits are no exact integer in a double (and would overflow
  // the sum below): parse_ascii reads them.
  if (end == pos || end - pos > 15) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = pos; i < end; ++i) value = value * 10 + (at(i) - U'0');
  // What follows: the end of the text, or a common Chinese character that is
  // no numeral (3万, 5多万), no 分 of 3分之1, no 又 of 1又1/2. Not an
  // ASCII character: separators, decimal points, exponents, powers, suffix
  // letters and the spaces before them are all ASCII.
  if (const char32_t c = at(end); c != U'\0') {
    if (c < 0x4E00 || c > 0x9FFF) return std::nullopt;
    const CharKind k = lex_.kind(c);
    if ((k != CharKind::kNone && k != CharKind::kPoint) || c == lex_.fraction_over() || lex_.is_fraction_and(c))
      return std::nullopt;
  }
  Reading r;
  r.start = pos;
  r.end = end;
  r.value = static_cast<double>(value);
  r.arabic_plain = true;
  r.tokens = 1;
  return r;
}

// 45·209: a middle dot between digits is a decimal point where the two
// sides are no month and day (5·12, 9·11 and 3·15 name days) and it
// follows a plain run of digits.
bool Grammar::middle_dot_is_point(std::size_t pos, const ArabicDigits& whole) const {
  if (whole.ascii.find_first_not_of("0123456789") != std::string::npos || whole.end - pos != whole.ascii.size())
    return false;
  if (pos > 0 && (is_digit(pos - 1) || is_middle_dot(at(pos - 1)))) return false;
  std::size_t digits = 0;
  long day = 0;
  for (std::size_t q = whole.end + 1; is_digit(q); ++q, ++digits)
    if (digits < 3) day = day * 10 + (at(q) - U'0');
  const long month = std::strtol(whole.ascii.c_str(), nullptr, 10);
  return !(whole.ascii.size() <= 2 && digits <= 2 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
}

// "10,000.233", ".5": an integer with an optional fraction. A number right
// after "digit." is a link of a dotted chain (2222.2222.22222) and reads no
// fraction; a chain of two or more dots reads as separate integers.
std::optional<Grammar::ArabicDigits> Grammar::arabic_decimal(std::size_t pos) const {
  bool in_chain = pos >= 2 && at(pos - 1) == U'.' && is_digit(pos - 2);
  std::optional<ArabicDigits> whole = arabic_integer(pos);
  if (!whole) {
    // .5 is a half, but the full stop of 网速很快.100元 ends a sentence.
    bool lone_dot = at(pos) == U'.' && is_digit(pos + 1) &&
                    (pos == 0 || (at(pos - 1) != U'.' && !is_digit(pos - 1) && !u_hasBinaryProperty(static_cast<UChar32>(at(pos - 1)), UCHAR_IDEOGRAPHIC)));
    if (!lone_dot) return std::nullopt;
    whole = ArabicDigits{pos, "0"};
  }
  if (in_chain || !is_digit(whole->end + 1)) return whole;
  if (at(whole->end) != U'.' && !(is_middle_dot(at(whole->end)) && middle_dot_is_point(pos, *whole))) return whole;
  std::size_t q = whole->end + 1;
  std::string fraction;
  while (is_digit(q)) fraction.push_back(static_cast<char>(at(q++)));
  if (is_middle_dot(at(whole->end)) && (is_middle_dot(at(q)) || at(q) == U'.')) return whole;
  if (at(q) == U'.' && is_digit(q + 1)) {  // a dotted chain
    if (whole->end == pos) return std::nullopt;
    return whole;
  }
  whole->ascii += "." + fraction;
  whole->end = q;
  return whole;
}

// "2e5", "-127.32e13", "2^-1", "1.1^--23", "40k", "2.5 M": Arabic numbers with
// an exponent, a power or a thousand/million suffix. The suffix is a lone
// letter (40kg is no suffix) and M only upper case (2.5 m is metres).
std::optional<Reading> Grammar::arabic_number(std::size_t pos) const {
  std::optional<ArabicDigits> d = arabic_decimal(pos);
  if (!d) return std::nullopt;
  Reading r;
  r.start = pos;
  r.end = d->end;
  r.value = parse_ascii(d->ascii);
  r.integer = d->ascii.find('.') == std::string::npos;
  r.arabic_plain = true;
  r.tokens = 1;
  std::size_t q = d->end;
  if (at(q) == U'e') {
    std::size_t p = q + 1;
    std::string exp = "e";
    if (at(p) == U'+' || at(p) == U'-') exp.push_back(static_cast<char>(at(p++)));
    if (is_digit(p)) {
      while (is_digit(p)) exp.push_back(static_cast<char>(at(p++)));
      if (!is_letter(p)) {
        r.value = parse_ascii(d->ascii + exp);
        r.end = p;
        r.integer = false;
        r.arabic_plain = false;
        return r;
      }
    }
  }
  if (at(q) == U'^') {
    std::size_t p = q + 1;
    bool negative = false;
    while (at(p) == U'+' || at(p) == U'-') negative ^= at(p++) == U'-';
    if (std::optional<ArabicDigits> e = arabic_decimal(p)) {
      double exponent = parse_ascii(e->ascii);
      r.value = std::pow(r.value, negative ? -exponent : exponent);
      r.end = e->end;
      r.integer = false;
      r.arabic_plain = false;
      return r;
    }
  }
  std::size_t s = skip_spaces(q);
  // Case kept: M is mega, m metres.
  const char32_t letter = text::fold_char(original_at(s), text::kWidthFold);
  if (double factor = lex_.arabic_suffix(letter); factor > 0 && !is_letter(s + 1)) {
    r.value *= factor;
    r.end = s + 1;
    r.arabic_plain = false;
  }
  return r;
}

// "1/3", "16/5": Arabic fractions, but not the links of a date like 2024/1/15.
std::optional<Reading> Grammar::arabic_fraction_tail(const Reading& numer) const {
  if (!numer.arabic_plain || !numer.integer || at(numer.end) != U'/' || !is_digit(numer.end + 1))
    return std::nullopt;
  if (numer.start >= 2 && at(numer.start - 1) == U'/' && is_digit(numer.start - 2)) return std::nullopt;
  std::optional<ArabicDigits> den = arabic_integer(numer.end + 1);
  if (at(den->end) == U'/' && is_digit(den->end + 1)) return std::nullopt;
  double d = parse_ascii(den->ascii);
  if (d == 0) return std::nullopt;
  Reading r = numer;
  r.value = numer.value / d;
  r.end = den->end;
  r.integer = false;
  r.arabic_plain = false;
  return r;
}

}  // namespace tavin::zh::number
