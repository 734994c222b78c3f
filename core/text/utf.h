// Code points in and out of UTF-8, and Unicode decimal digits.
//
// The core works on std::u32string so that every offset is a code point, as
// Python counts it. A lone surrogate is an ordinary code point here:
//
//   std::u32string s = tavin::text::from_utf8("3米");   // {U'3', U'米'}
//   tavin::text::decimal_digit_value(U'５');            // 5 (full-width digit)
#pragma once

#include <string>
#include <string_view>

namespace tavin::text {

// Returns the code points of UTF-8 `s`; each malformed byte becomes U+FFFD.
std::u32string from_utf8(std::string_view s);

// Returns `s` as UTF-8. Surrogates are written as three-byte sequences (as
// CESU/WTF-8 do), so every code point has an encoding and the output length
// is a pure function of the input.
std::string to_utf8(std::u32string_view s);

// Appends the UTF-8 form of `c` to `out`.
void append_utf8(std::string& out, char32_t c);

// Returns the value 0..9 of a Unicode decimal digit (general category Nd),
// or -1 for any other code point. This is the set Python's \d and float() use.
int decimal_digit_value(char32_t c);

inline bool is_decimal_digit(char32_t c) { return decimal_digit_value(c) >= 0; }

// True if some code point in [lo, hi] at or above U+0080 is a decimal digit.
bool range_has_non_ascii_digit(char32_t lo, char32_t hi);

// Returns true for the code points Python's str.isspace() accepts.
bool is_python_space(char32_t c);

}  // namespace tavin::text
