// Chinese and Arabic numbers in running text.
//
//   for (const tavin::zh::NumberSpan& n : tavin::zh::find_numbers(U"他花了一千二百五十元")) {
//     // n.start == 3, n.end == 9 (exclusive), n.value == "1250"
//   }
//   tavin::zh::resolve_number(U"三点五");   // "3.5"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh {

struct NumberSpan {
  std::size_t start = 0;  // code-point index of the first character
  std::size_t end = 0;    // code-point index one past the last character
  std::string value;      // the resolved value as the number model prints it ("1250", "0.5", "-5")
  bool operator==(const NumberSpan&) const = default;
};

// Returns the numbers in `text` as the number model reports them: non-overlapping, in order.
// The number of a discount (八折) and a Chinese numeral before a percent sign
// (二％) are no counts of their own and are left out; that of a share (五成) is kept; the number
// inside an ordinal is kept (第三 gives 三), as the recognizers report it.
std::vector<NumberSpan> find_numbers(std::u32string_view text);

// Returns every number reading in `text`, non-overlapping, in order, without
// the context rules by which the number model drops some of them: a count
// before a currency (一美元), the digits of a share or discount (八折) and
// before a percent sign are kept. Words such as 一切 and 四川, and web addresses, still yield nothing.
std::vector<NumberSpan> find_all_numbers(std::u32string_view text);

// Returns the value of a number written as the whole of `text`, or nullopt.
std::optional<std::string> resolve_number(std::u32string_view text);

}  // namespace tavin::zh
