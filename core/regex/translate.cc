// Python `re` syntax to RE2 syntax. Only what differs is rewritten: the
// Unicode meaning of \d \s \w (RE2's are ASCII), \u/\U escapes, `{,n}`,
// escaped non-ASCII characters, and `[` inside a class (RE2 reads `[:` as a
// POSIX class). Everything else is handed to RE2 unchanged.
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

class Translator {
 public:
  explicit Translator(std::u32string_view p) : p_(p) {}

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
        text::append_utf8(out_, c);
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

  void code_point(char32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(v));
    out_ += buf;
  }

  void escape(bool in_class) {
    if (i_ + 1 >= p_.size()) fail("bad escape (end of pattern)");
    char32_t e = p_[i_ + 1];
    switch (e) {
      case 'd': out_ += "\\p{Nd}"; break;
      case 'D': out_ += "\\P{Nd}"; break;
      case 's':
        out_ += in_class ? std::string(kSpaceClass) : "[" + std::string(kSpaceClass) + "]";
        break;
      case 'w':
        out_ += in_class ? std::string(kWordClass) : "[" + std::string(kWordClass) + "]";
        break;
      case 'S':
      case 'W':
        if (in_class) fail("\\S and \\W inside a character class are not supported");
        out_ += "[^" + std::string(e == 'S' ? kSpaceClass : kWordClass) + "]";
        break;
      case 'b':
        if (!in_class) fail("\\b (Unicode word boundary) is not supported");
        out_ += "\\x08";
        break;
      case 'B': fail("\\B (Unicode word boundary) is not supported");
      case 'Z': out_ += "\\z"; break;
      case 'N': fail("\\N{...} named characters are not supported");
      case 'u': code_point(hex_escape(4)); return;
      case 'U': code_point(hex_escape(8)); return;
      default:
        if (e >= 0x80) {
          text::append_utf8(out_, e);  // Python reads an escaped non-ASCII character literally
        } else {
          out_ += '\\';
          out_ += static_cast<char>(e);
        }
    }
    i_ += 2;
  }

  void char_class() {
    out_ += '[';
    ++i_;
    if (i_ < p_.size() && p_[i_] == '^') { out_ += '^'; ++i_; }
    if (i_ < p_.size() && p_[i_] == ']') { out_ += "\\]"; ++i_; }
    while (i_ < p_.size() && p_[i_] != ']') {
      char32_t c = p_[i_];
      if (c == '\\') {
        escape(true);
      } else if (c == '[') {
        out_ += "\\[";
        ++i_;
      } else {
        text::append_utf8(out_, c);
        ++i_;
      }
    }
    if (i_ >= p_.size()) fail("unterminated character set");
    out_ += ']';
    ++i_;
  }

  std::u32string_view p_;
  std::size_t i_ = 0;
  std::string out_;
};

}  // namespace

std::string translate_python_pattern(std::u32string_view pattern) {
  return Translator(pattern).run();
}

}  // namespace tavin::regex
