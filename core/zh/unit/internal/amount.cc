/*
 * Does arithmetic on decimal strings through integers: parse_fixed turns each string into a count
 * of 10^-8, add_scaled combines the counts and print_fixed writes the sum back. Input or products
 * that do not fit this form go through long double and print_double.
 */
#include "core/zh/unit/internal/amount.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tavin::zh::unit {
namespace {

constexpr int kDecimals = 8;

// A decimal as an integer count of 10^-8.
std::optional<__int128> parse_fixed(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  __int128 v = 0;
  // Stays -1 until the point is seen, then counts the digits after it.
  int decimals = -1;
  for (char c : s) {
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (decimals >= 0 && ++decimals > kDecimals) return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > (__int128{1} << 120)) return std::nullopt;
  }
  // Pads to eight decimals: 1.0753 has four, so 10753 becomes 107530000.
  for (int d = decimals < 0 ? 0 : decimals; d < kDecimals; ++d) v *= 10;
  return negative ? -v : v;
}

std::string print_fixed(__int128 v) {
  bool negative = v < 0;
  if (negative) v = -v;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v > 0);
  while (digits.size() <= kDecimals) digits.insert(digits.begin(), '0');
  // The padding above leaves at least nine digits, so whole is never empty: 35000000 becomes
  // 035000000 and prints as 0.35.
  std::string whole = digits.substr(0, digits.size() - kDecimals);
  std::string frac = digits.substr(digits.size() - kDecimals);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string out = (negative && (whole != "0" || !frac.empty()) ? "-" : "") + whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

std::string print_double(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", v);
  return buf;
}

}  // namespace

std::string add_scaled(std::string_view base, std::string_view part, std::string_view scale) {
  auto b = parse_fixed(base), p = parse_fixed(part), s = parse_fixed(scale);
  if (b && p && s) {
    __int128 pow = 1;
    for (int i = 0; i < kDecimals; ++i) pow *= 10;
    // Both factors carry 10^8, so one division restores the scale: 6 * 0.1 is 600000000 * 10000000
    // / 10^8 = 60000000, or 0.6. A remainder means more than eight decimals.
    __int128 product = *p * *s;
    if (product % pow == 0) return print_fixed(*b + product / pow);
  }
  long double lb = std::strtold(std::string(base).c_str(), nullptr);
  long double lp = std::strtold(std::string(part).c_str(), nullptr);
  long double ls = std::strtold(std::string(scale).c_str(), nullptr);
  return print_double(lb + lp * ls);
}

std::string negated(std::string_view value) {
  if (!value.empty() && value[0] == '-') return std::string(value.substr(1));
  // Text of only zeros and points is returned unchanged, so "0" does not become "-0".
  if (value.find_first_not_of("0.") == std::string_view::npos) return std::string(value);
  return "-" + std::string(value);
}

}  // namespace tavin::zh::unit
