// Python `re` syntax to RE2 syntax. Only what differs is rewritten: the
// Unicode meaning of \d \s \w (RE2's are ASCII), \u/\U escapes, `{,n}`,
// escaped non-ASCII characters, and `[` inside a class (RE2 reads `[:` as a
// POSIX class). Everything else is handed to RE2 unchanged.
#include <optional>
#include <string>

#include "core/regex/regex.h"
#include "core/text/utf.h"

namespace tavin::regex {
namespace {

// Python's str.isspace() set, as class content.
constexpr std::string_view kSpaceClass =
    "\\t\\n\\x0b\\f\\r\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}"
    "\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}";
// Python's \w for str: alphanumerics and the underscore.
constexpr std::string_view kWordClass = "\\p{L}\\p{N}_";

bool is_hex(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Stand-ins for the non-ASCII decimal digits in a folded text, one per UTF-8
// length so that folding keeps every byte offset (see Subject).
constexpr char32_t kDigitMarks[] = {0x378, 0xE000, 0xF0000};
constexpr std::string_view kFoldedDigit = "0-9\\x{378}\\x{e000}\\x{f0000}";

bool is_mark(char32_t c) { return c == 0x378 || c == 0xE000 || c == 0xF0000; }

bool range_has_digit_or_mark(char32_t lo, char32_t hi) {
  for (char32_t m : kDigitMarks)
    if (lo <= m && m <= hi) return true;
  return text::range_has_non_ascii_digit(lo, hi);
}

class Translator {
 public:
  Translator(std::u32string_view p, bool folded) : p_(p), folded_(folded) {}
  bool fold_safe() const { return fold_safe_; }

  std::string run() {
    while (i_ < p_.size()) {
      char32_t c = p_[i_];
      if (c == '\\') {
        escape(false);
      } else if (c == '[') {
        char_class();
      } else if (c == '$') {
        fail("'$' (end of text or before a final newline) is not supported");
      } else if (c == '{' && brace_without_min()) {
        // {,n} means {0,n} in Python; RE2 would read it as literal text.
        out_ += "{0";
        ++i_;
      } else {
        literal(c);
        ++i_;
      }
    }
    return out_;
  }

 private:
  [[noreturn]] void fail(const std::string& why) {
    throw PatternError(why + " at position " + std::to_string(i_));
  }

  bool brace_without_min() const {
    std::size_t k = i_ + 1;
    if (k >= p_.size() || p_[k] != ',') return false;
    ++k;
    std::size_t digits = k;
    while (k < p_.size() && is_ascii_digit(p_[k])) ++k;
    return k > digits && k < p_.size() && p_[k] == '}';
  }

  // Reads \uXXXX / \UXXXXXXXX (i_ at the backslash) and returns the code point.
  char32_t hex_escape(std::size_t digits) {
    if (i_ + 2 + digits > p_.size()) fail("incomplete escape");
    char32_t v = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      char32_t h = p_[i_ + 2 + k];
      if (!is_hex(h)) fail("incomplete escape");
      v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    if (v > 0x10FFFF) fail("bad escape");
    i_ += 2 + digits;
    return v;
  }

  // A character the pattern names: folding would merge a non-ASCII digit
  // with its stand-in, so such a pattern is matched unfolded.
  void literal(char32_t c) {
    if (is_mark(c) || (c >= 0x80 && text::is_decimal_digit(c))) fold_safe_ = false;
    text::append_utf8(out_, c);
  }

  void code_point(char32_t v) {
    if (is_mark(v) || (v >= 0x80 && text::is_decimal_digit(v))) fold_safe_ = false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(v));
    out_ += buf;
  }

  // Copies the escape at i_ and returns the code point it stands for when it
  // stands for one character.
  std::optional<char32_t> escape(bool in_class) {
    if (i_ + 1 >= p_.size()) fail("bad escape (end of pattern)");
    char32_t e = p_[i_ + 1];
    switch (e) {
      case 'd':
        if (!folded_) out_ += "\\p{Nd}";
        else out_ += in_class ? std::string(kFoldedDigit) : "[" + std::string(kFoldedDigit) + "]";
        break;
      case 'D':
        if (!folded_) out_ += "\\P{Nd}";
        else if (in_class) fold_safe_ = false, out_ += "\\P{Nd}";
        else out_ += "[^" + std::string(kFoldedDigit) + "]";
        break;
      case 's':
        out_ += in_class ? std::string(kSpaceClass) : "[" + std::string(kSpaceClass) + "]";
        break;
      case 'w':
        out_ += in_class ? word_class() : "[" + word_class() + "]";
        break;
      case 'S':
      case 'W':
        if (in_class) fail("\\S and \\W inside a character class are not supported");
        out_ += "[^" + (e == 'S' ? std::string(kSpaceClass) : word_class()) + "]";
        break;
      case 'b':
        if (!in_class) fail("\\b (Unicode word boundary) is not supported");
        out_ += "\\x08";
        break;
      case 'B': fail("\\B (Unicode word boundary) is not supported");
      case 'Z': out_ += "\\z"; break;
      case 'N': fail("\\N{...} named characters are not supported");
      case 'u': { char32_t v = hex_escape(4); code_point(v); return v; }
      case 'U': { char32_t v = hex_escape(8); code_point(v); return v; }
      default:
        i_ += 2;
        if (e >= 0x80) {
          literal(e);  // Python reads an escaped non-ASCII character literally
          return e;
        }
        out_ += '\\';
        out_ += static_cast<char>(e);
        // escaped punctuation is that character; letters and digits are classes or codes
        if (!(e >= '0' && e <= '9') && !((e | 0x20) >= 'a' && (e | 0x20) <= 'z')) return e;
        return std::nullopt;
    }
    i_ += 2;
    return std::nullopt;
  }

  std::string word_class() const {
    return std::string(kWordClass) + (folded_ ? "\\x{378}\\x{e000}\\x{f0000}" : "");
  }

  void char_class() {
    out_ += '[';
    ++i_;
    if (i_ < p_.size() && p_[i_] == '^') { out_ += '^'; ++i_; }
    if (i_ < p_.size() && p_[i_] == ']') { out_ += "\\]"; ++i_; }
    std::optional<char32_t> prev;  // the code point before a pending '-'
    bool dash = false;
    while (i_ < p_.size() && p_[i_] != ']') {
      char32_t c = p_[i_];
      std::optional<char32_t> cp;
      if (c == '\\') {
        cp = escape(true);
      } else if (c == '-' && prev && !dash && i_ + 1 < p_.size() && p_[i_ + 1] != ']') {
        out_ += '-';
        ++i_;
        dash = true;
        continue;
      } else if (c == '[') {
        out_ += "\\[";
        ++i_;
        cp = c;
      } else {
        literal(c);
        ++i_;
        cp = c;
      }
      if (dash && prev && cp && range_has_digit_or_mark(*prev, *cp)) fold_safe_ = false;
      prev = dash ? std::nullopt : cp;
      dash = false;
    }
    if (i_ >= p_.size()) fail("unterminated character set");
    out_ += ']';
    ++i_;
  }

  std::u32string_view p_;
  bool folded_;
  bool fold_safe_ = true;
  std::size_t i_ = 0;
  std::string out_;
};

}  // namespace

std::string translate_python_pattern(std::u32string_view pattern) {
  return Translator(pattern, false).run();
}

std::optional<std::string> translate_for_folded_text(std::u32string_view pattern) {
  Translator t(pattern, true);
  std::string out = t.run();
  if (!t.fold_safe()) return std::nullopt;
  return out;
}

}  // namespace tavin::regex
