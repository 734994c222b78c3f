// The text form of a resolved value, as the number models print it.
//
//   tavin::zh::format_number(1250);          // "1250"
//   tavin::zh::format_number(1.0 / 3);       // "0.333333333333333" (15 significant digits)
//   tavin::zh::format_number(5e-6);          // "5E-06"
//   tavin::zh::format_number(-1.2732e15);    // "-1.2732E+15"
//   tavin::zh::format_integer(4569831148725382);   // "4569831148725382"
#pragma once

#include <string>
#include <string_view>

namespace tavin::zh {

// Returns `v` with 15 significant digits and no trailing zeros, in fixed
// notation when its decimal exponent is within [-4, 15) and as mantissa
// "E+XX"/"E-XX" otherwise; this is the form the recognizers' results carry.
std::string format_number(double v);

// Returns an integral `v` below 2^53 in full ("4569831148725382"), where
// every digit is exact, and otherwise what format_number returns. Counts read
// from integer numerals print this way; values of exponents and fractions do not.
std::string format_integer(double v);

// Returns the number a printed value stands for ("2.5" is 2.5, "5E-06" is
// 0.000005), 0 for text that is no number; from_chars, unlike strtod, reads
// "0.5" the same under every locale the host process may have set.
double read_printed_number(std::string_view printed);

}  // namespace tavin::zh
