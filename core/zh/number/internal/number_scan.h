// The left-to-right scan shared by the number, percent and ordinal
// extractors: at each position the longest reading wins and the scan
// resumes after it, so every character is read a bounded number of times.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/zh/number/internal/grammar.h"

namespace tavin::zh::number {

// Returns the plain number readings of `g`'s text: lone weak characters
// (伍), lone scale words (百, but not 百 of 百元), numerals after 几 (几十), Arabic digits glued to a Latin letter (mp3),
// the denominators of percentage forms (百万分之), numbers inside a blocked
// word (一切) or a web address are dropped.
std::vector<Reading> scan_numbers(const Grammar& g);

// Returns true when the number [start, end) of `g` is a single Chinese digit
// directly followed by a word that makes it part of a name (一美元).
bool lone_digit_before_name(const Grammar& g, std::size_t start, std::size_t end);

}  // namespace tavin::zh::number
