#include "core/zh/number/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavin::zh {

namespace {

void trim_fraction_zeros(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
}

}  // namespace

std::string format_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  char buf[64];
  // Rounding to 15 digits first decides the exponent (9.999999999999999e14 is 1E+15).
  std::snprintf(buf, sizeof buf, "%.14e", v);
  std::string sci = buf;
  std::size_t e = sci.find('e');
  int exponent = std::atoi(sci.c_str() + e + 1);
  if (exponent >= -4 && exponent < 15) {
    std::snprintf(buf, sizeof buf, "%.*f", 14 - exponent, v);
    std::string fixed = buf;
    trim_fraction_zeros(fixed);
    return fixed;
  }
  std::string mantissa = sci.substr(0, e);
  trim_fraction_zeros(mantissa);
  std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + buf;
}

}  // namespace tavin::zh
