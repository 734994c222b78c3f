/*
 * Checks which stretches of a text the percent scan takes and what value it gives them. An
 * expected string holds the matched characters, an equals sign and the printed value, so a wrong
 * boundary fails just as a wrong number does.
 */
#include "core/zh/number/percent_extractor.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::zh {
namespace {

TEST(FindPercentages, Forms) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"百分之五十", "百分之五十=50%"},
      {"百 分 之  ５２.５ k", "百 分 之  ５２.５ k=52500%"},
      {"千分之２．４", "千分之２．４=0.24%"},
      {"千万分之六", "千万分之六=6E-05%"},
      {"百分之百", "百分之百=100%"},
      {"我百分百确定", "百分百=100%"},
      {"百分之廿五", "百分之廿五=25%"},
      {"-22.2%", "-22.2%=-22.2%"},
      {"负40%", "负40%=-40%"},
      {"六   个 百 分点", "六   个 百 分点=6%"},
      {"七成 六", "七成 六=76%"},
      {"三成半", "三成半=35%"},
      {"半成", "半成=5%"},
      {"三八折", "三八折=38%"},
      {"9.9折", "9.9折=99%"},
      {"打对折", "对折=50%"},
      {"对折", ""},                           // folding in two
      {"十折", ""},
      {"百分之二三十", ""},                   // an approximation
      {"五百分之2.2", ""},                    // a fraction, not a percentage
      {"找出酒精量在5-20%之间的产品", "20%=20%"},
      {"三成员国", ""},                       // 成员: members
      {"折合人民币五元", ""},
      {"三折伞", ""},                         // a tri-fold umbrella
      {"一成不变", ""},
      {"一波三折", ""},
      {"https://www.test.com/search?q=30%25%2020%", ""},
      {"返回 %D0%B0%D1%82%D0", ""},           // escaped bytes, no percent signs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::u32string text = text::from_utf8(c.input);
    // The spans are cut from the unfolded text, which keeps full-width digits and inner spaces in
    // the expected strings. In the row with ５２.５ k the k multiplies first: 52.5 * 1000 gives
    // 52500%.
    EXPECT_EQ(debug_string(text, find_percentages(text)), c.expected);
  }
}

TEST(FindShares, OnlySharesAndDiscounts) {
  std::u32string text = U"打八折，百分之五，五成";
  // 百分之五 is found by the same scan but is no share, so it drops out.
  EXPECT_EQ(debug_string(text, find_shares(Sentence(text))), "八折=80% 五成=50%");
}

}  // namespace
}  // namespace tavin::zh
