// A compact text form of number spans for test tables.
//
//   describe_spans(U"花了25元", find_numbers(U"花了25元"));   // "25=25"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/utf.h"
#include "core/zh/number/number_extractor.h"

namespace tavin::zh {

// Returns "text=value" per span, space separated: 一千二百五十=1250 25=25.
inline std::string describe_spans(std::u32string_view text, const std::vector<NumberSpan>& spans) {
  std::string out;
  for (const NumberSpan& s : spans) {
    if (!out.empty()) out += ' ';
    out += text::to_utf8(text.substr(s.start, s.end - s.start)) + "=" + s.value;
  }
  return out;
}

}  // namespace tavin::zh
