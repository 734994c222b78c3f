// The text form of a resolved value, as the number models print it.
//
//   tavin::zh::format_number(1250);          // "1250"
//   tavin::zh::format_number(1.0 / 3);       // "0.333333333333333" (15 significant digits)
//   tavin::zh::format_number(5e-6);          // "5E-06"
//   tavin::zh::format_number(-1.2732e15);    // "-1.2732E+15"
#pragma once

#include <string>

namespace tavin::zh {

// Returns `v` with 15 significant digits and no trailing zeros, in fixed
// notation when its decimal exponent is within [-4, 15) and as mantissa
// "E+XX"/"E-XX" otherwise; this is the form the recognizers' results carry.
std::string format_number(double v);

}  // namespace tavin::zh
