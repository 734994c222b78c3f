#include "core/zh/number/ordinal_extractor.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/text/utf.h"

namespace tavin::zh {

void PrintTo(const NumberSpan& s, std::ostream* os) { *os << "[" << s.start << "," << s.end << ")=" << s.value; }

namespace {

TEST(FindOrdinals, Forms) {
  struct Case {
    const char* input;
    std::vector<NumberSpan> expected;
  } cases[] = {
      {"第三", {{0, 2, "3"}}},
      {"第二百五十", {{0, 5, "250"}}},
      {"第２５０", {{0, 4, "250"}}},
      {"第3万回", {{0, 3, "30000"}}},
      {"第一名第二名", {{0, 2, "1"}, {3, 5, "2"}}},
      {"次第", {}},
      {"第百", {}},          // a lone scale word is no number
      {"第三四名", {}},      // an approximation
      {"第1.5版", {}},       // a decimal is no rank
      {"第十三届", {{0, 3, "13"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(find_ordinals(text::from_utf8(c.input)), c.expected);
  }
}

}  // namespace
}  // namespace tavin::zh
