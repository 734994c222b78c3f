// Arithmetic on the decimal strings that resolutions carry ("15", "1.0753",
// "-0.2"), exact for the amounts money and measures are written in.
//
//   tavin::zh::unit::add_scaled("50", "6", "0.1");   // "50.6"
//   tavin::zh::unit::negated("5");                   // "-5"
#pragma once

#include <string>
#include <string_view>

namespace tavin::zh::unit {

// Returns base + part * scale, printed without trailing zeros ("15.5").
// Falls back to 15 significant digits for values it cannot hold exactly
// (exponent notation, more than eight decimals).
std::string add_scaled(std::string_view base, std::string_view part, std::string_view scale);

// Returns -value ("5" -> "-5", "-5" -> "5", "0" -> "0").
std::string negated(std::string_view value);

}  // namespace tavin::zh::unit
