// The reader that follows Python's float() against a slow reading of the
// same grammar: white space stripped, Unicode digits made ASCII, underscores
// checked and dropped, the rest matched by one expression and read by strtod.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "core/text/python_float.h"
#include "core/text/utf.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace tavin;

// float() strips what str.isspace() accepts except the separators U+001C..U+001F.
bool stripped(char32_t c) { return text::is_python_space(c) && (c < 0x1C || c > 0x1F); }

std::optional<double> reference_float(std::u32string_view s) {
  while (!s.empty() && stripped(s.front())) s.remove_prefix(1);
  while (!s.empty() && stripped(s.back())) s.remove_suffix(1);
  std::string ascii;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (const int d = text::decimal_digit_value(c); d >= 0) {
      ascii += static_cast<char>('0' + d);
    } else if (c == U'_') {
      // Only between two digits.
      if (i == 0 || i + 1 == s.size() || !text::is_decimal_digit(s[i - 1]) || !text::is_decimal_digit(s[i + 1]))
        return std::nullopt;
    } else if (c < 0x80) {
      ascii += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
  }
  static const std::regex number(R"([+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|inf|infinity|nan))", std::regex::icase);
  if (!std::regex_match(ascii, number)) return std::nullopt;
  return std::strtod(ascii.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return 0;  // the slow reading is a std::regex
  fuzz::FuzzInput in(data, size);
  const std::u32string s = in.rest_text();
  const std::optional<double> fast = text::parse_python_float(s);
  const std::optional<double> slow = reference_float(s);
  if (fast.has_value() != slow.has_value()) std::abort();
  if (fast) {
    if (std::isnan(*fast) != std::isnan(*slow)) std::abort();
    if (!std::isnan(*fast) && std::memcmp(&*fast, &*slow, sizeof(double)) != 0) std::abort();
  }
  return 0;
}
