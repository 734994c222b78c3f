// Reading a number exactly as Python's float() reads a str.
//
//   parse_python_float(U" １２.5 ");   // 12.5 (any Unicode digit, any white space around)
//   parse_python_float(U"1_000");      // 1000.0
//   parse_python_float(U"1e999");      // inf
//   parse_python_float(U"12米");       // nullopt
#pragma once

#include <optional>
#include <string_view>

namespace tavin::text {

// Accepts surrounding white space, a sign, then digits with at most one
// point and an optional exponent, or inf / infinity / nan in any case. A
// single underscore may stand between two digits. Returns nullopt otherwise.
std::optional<double> parse_python_float(std::u32string_view s);

}  // namespace tavin::text
