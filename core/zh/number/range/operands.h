// The numbers a range is made of, as the number layer reads them, and the
// folded text the range grammar matches its words on. Every call of the range
// model into core/zh/number is in operands.cc, so a change of the number scan
// touches only that file.
//
//   tavin::zh::range::ScannedText s = tavin::zh::range::scan_operands(U"超过百分之５０");
//   // s.folded == U"超过百分之50"
//   // s.operands: {2, 7, "50"}: a percentage counts in percent
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::zh::range {

struct Operand {
  std::size_t start = 0;  // code-point index of the first character
  std::size_t end = 0;    // one past the last character
  std::string value;      // as the number model prints it: "1250", "0.25", "-5", "5E-06"
};

struct ScannedText {
  std::u32string folded;          // half width and lower case, as results report their text; empty without operands
  std::vector<Operand> operands;  // in order, non-overlapping
};

// Returns the folded `text` and every number in it that may end a range: the
// numbers of the number model, counts before a currency (一到五美元) and
// before a percent sign included, and percentages written as such (百分之五,
// 5%, 六个百分点) as one operand each, valued in percent. Shares and
// discounts (五成, 八折) and the numbers inside them are no operands.
ScannedText scan_operands(std::u32string_view text);

// Builds what the number scan reads (its lexicons) ahead of the first scan.
void prepare_operand_scan();

}  // namespace tavin::zh::range
