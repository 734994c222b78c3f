#include "core/text/python_float.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <string>

#include "core/text/utf.h"

namespace tavin::text {
namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The white space float() skips: str.isspace() less U+001C..U+001F, which
// CPython's ASCII fast path does not count.
bool float_space(char32_t c) { return is_python_space(c) && !(c >= 0x1C && c <= 0x1F); }

bool equals_lower(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((s[i] | 0x20) != word[i]) return false;
  return true;
}

// Consumes one or more digits, underscores allowed only between two digits.
bool digits(std::string_view s, std::size_t& i, std::string& out) {
  std::size_t start = i;
  while (i < s.size()) {
    if (ascii_digit(s[i])) {
      out.push_back(s[i++]);
    } else if (s[i] == '_' && i > start && ascii_digit(s[i - 1]) && i + 1 < s.size() && ascii_digit(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return i > start;
}

locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
  return loc;
}

}  // namespace

std::optional<double> parse_python_float(std::u32string_view s) {
  // As CPython does: digits to ASCII, white space trimmed, anything else
  // non-ASCII makes the text unreadable.
  std::size_t b = 0, e = s.size();
  while (b < e && float_space(s[b])) ++b;
  while (e > b && float_space(s[e - 1])) --e;
  std::string a;
  a.reserve(e - b);
  for (std::size_t k = b; k < e; ++k) {
    char32_t c = s[k];
    if (c < 0x80) {
      a.push_back(static_cast<char>(c));
    } else if (int d = decimal_digit_value(c); d >= 0) {
      a.push_back(static_cast<char>('0' + d));
    } else {
      return std::nullopt;
    }
  }
  std::string_view t(a);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string_view rest = t.substr(i);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (equals_lower(rest, "inf") || equals_lower(rest, "infinity")) return negative ? -kInf : kInf;
  if (equals_lower(rest, "nan")) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
  }
  std::string clean(negative ? "-" : "");
  bool whole = digits(t, i, clean);
  bool fraction = false;
  if (i < t.size() && t[i] == '.') {
    clean.push_back('.');
    ++i;
    fraction = digits(t, i, clean);
  }
  if (!whole && !fraction) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    clean.push_back('e');
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean.push_back(t[i++]);
    if (!digits(t, i, clean)) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // strtod is correctly rounded and gives inf on overflow and 0 on
  // underflow, as Python does; the grammar was checked above.
  return strtod_l(clean.c_str(), nullptr, c_locale());
}

}  // namespace tavin::text
