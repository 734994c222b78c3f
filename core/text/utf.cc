/*
 * Converts between UTF-8 and code points and classifies digits and white space. Decoding and
 * encoding are plain bit arithmetic, while digit questions go to ICU's character data. Single
 * digits are looked up directly; range queries use a table of digit ranges built on first use and
 * kept from then on.
 */
#include "core/text/utf.h"

#include <unicode/uchar.h>

#include <utility>
#include <vector>

namespace tavin::text {

std::u32string from_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The lead byte's high bits give the number of continuation bytes; 0 marks a byte that cannot
    // start a sequence.
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    // Keeps the lead byte's payload bits. For 米, E7 B1 B3, this leaves 7, and the loop makes it
    // 0x1F1 and then 0x7C73.
    char32_t c = b & (0x3F >> extra);
    bool ok = extra > 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size()) { ok = false; break; }
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so decoding resumes at the next one: E7 B1 followed by 'a' gives
      // two U+FFFD and then 'a'.
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  // Three bytes cover any code point below U+10000; text with higher ones may make the string
  // grow.
  out.reserve(s.size() * 3);
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

int decimal_digit_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c < 0x80) return -1;
  // The category decides, so a superscript two, which is not Nd, gives -1.
  if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

namespace {

// The ranges [first, last] of decimal digits, from ICU's type ranges.
const std::vector<std::pair<char32_t, char32_t>>& digit_ranges() {
  // Allocated once and never freed, so the table stays usable during static destruction.
  static const auto* ranges = [] {
    auto* out = new std::vector<std::pair<char32_t, char32_t>>();
    u_enumCharTypes(
        [](const void* ctx, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
          // ICU passes an exclusive limit, hence the limit - 1 stored as the last digit. Returning
          // true keeps the enumeration going.
          if (type == U_DECIMAL_DIGIT_NUMBER)
            static_cast<std::vector<std::pair<char32_t, char32_t>>*>(const_cast<void*>(ctx))
                ->emplace_back(static_cast<char32_t>(start), static_cast<char32_t>(limit - 1));
          return true;
        },
        out);
    return out;
  }();
  return *ranges;
}

}  // namespace

bool range_has_non_ascii_digit(char32_t lo, char32_t hi) {
  // The table also holds '0'..'9', which this keeps out. If hi is below 0x80 too, the interval
  // becomes empty and no range matches.
  if (lo < 0x80) lo = 0x80;
  for (const auto& [first, last] : digit_ranges())
    if (first <= hi && lo <= last) return true;
  return false;
}

bool is_python_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // U+200B, the zero-width space, is deliberately outside this range, as Python does not count
      // it.
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace tavin::text
