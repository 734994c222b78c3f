/*
 * Prints doubles as decimal text and reads that text back. The general printer keeps at most 15
 * significant digits and switches to E notation for very large or small magnitudes; the integer
 * printer keeps every digit below 2^53 and hands other values to it. Reading back therefore yields
 * the rounded value.
 */
#include "core/zh/number/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tavin::zh {

std::string format_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Catches negative zero too, which would otherwise reach the code below.
  if (v == 0) return "0";
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    return std::string(buf, end);
  }
  // Rounding to 15 significant digits first decides the exponent
  // (9.999999999999999e14 is 1E+15); to_chars rounds exactly, as printf does.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  std::string_view sci(buf, end - buf);
  std::size_t e = sci.find('e');
  // atoi accepts the sign and leading zero of "-06".
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = v < 0 ? "-" : "";
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      // 0.05 has exponent -2 and digits "5": one zero goes between.
      out += "0." + std::string(-exponent - 1, '0') + digits;
    } else {
      std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      // Stripped zeros return here when a fraction rounds away.
      if (digits.size() <= whole) {
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  out += exponent < 0 ? "E-" : "E+";
  if (std::abs(exponent) < 10) out += '0';
  out += std::to_string(std::abs(exponent));
  return out;
}

std::string format_integer(double v) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // NaN differs from itself, so it also leaves here, before the cast.
  if (v != std::floor(v) || std::fabs(v) >= kExact) return format_number(v);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
  return std::string(buf, end);
}

double read_printed_number(std::string_view printed) {
  double v = 0;
  // On failure v stays 0, so unreadable text gives 0.
  std::from_chars(printed.data(), printed.data() + printed.size(), v);
  return v;
}

}  // namespace tavin::zh
