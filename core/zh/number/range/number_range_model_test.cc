#include "core/zh/number/range/number_range_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/text/utf.h"
#include "core/zh/number/range/range_grammar.h"

namespace tavin::zh {
namespace {

std::string describe(std::u32string_view input) {
  static const auto model = make_number_range_model();
  return debug_string(model->parse(input));
}

struct Case {
  const char* input;
  const char* expected;  // debug_string of the results; "" for none
};

void check(const Case& c) {
  SCOPED_TRACE(c.input);
  EXPECT_EQ(describe(text::from_utf8(c.input)), c.expected);
}

TEST(NumberRangeModel, ResultShape) {
  auto model = make_number_range_model();
  std::vector<Result> r = model->parse(U"总数大于或者等于４，５６５");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, U"大于或者等于4,565");  // folded to half width
  EXPECT_EQ(r[0].start, 2u);
  EXPECT_EQ(r[0].end, 12u);  // inclusive
  EXPECT_EQ(r[0].type_name, "numberrange");
  EXPECT_EQ(r[0].resolution.entries, (Value::Map{{"value", "[4565,)"}}));
  EXPECT_TRUE(model->parse(U"").empty());
}

// Rough numerals are ranges with both ends in: two digits in a row (三四,
// 七八, and 三五), with a lead or scales around them (十七八, 二三十, 三四百万),
// and 几 or 数 before a scale (几十, 数百). 十几 stays more than ten.
TEST(NumberRangeModel, RoughNumerals) {
  for (const Case& c : std::initializer_list<Case>{
           {"来了三五个人", "三五[2,3] [3,5]"},
           {"等了三四天", "三四[2,3] [3,4]"},
           {"七八个孩子", "七八[0,1] [7,8]"},
           {"十七八岁的姑娘", "十七八[0,2] [17,18]"},
           {"二三十个人", "二三十[0,2] [20,30]"},
           {"三四百万人口", "三四百万[0,3] [3000000,4000000]"},
           {"几十人", "几十[0,1] [20,90]"},
           {"数百名工人", "数百[0,1] [200,900]"},
           {"幾千年", "幾千[0,1] [2000,9000]"},
           {"有十几个", "十几[1,2] (10,)"},           // the grammar's reading
           {"三到五个", "三到五[0,2] [3,5)"},          // an interval, not a rough numeral
           {"乱七八糟的", ""},                       // an idiom
           {"第三四名", ""},                         // ranks
           {"一二三四", ""},                           // a run of digits counts nothing
           {"几个人", ""},                           // no scale: a few, no ends
           {"3点几千克", ""},                        // 几千克: a few kilograms
           {"五四三", ""},                           // the ends do not rise
           {"占百分之八十四点四五", ""},             // decimals
       })
    check(c);
}

TEST(NumberRangeModel, BoundsBeforeTheNumber) {
  for (const Case& c : std::initializer_list<Case>{
           {"气温高于35度", "高于35[2,5] (35,)"},
           {"年收入低于5万", "低于5万[3,6] (,50000)"},
           {"人数不少于两百", "不少于两百[2,6] [200,)"},
           {"单价不超过3.5元", "不超过3.5[2,7] (,3.5]"},
           {"至少要有三个", ""},  // 要有: two words between, no longer one comparison
           {"至少有三个", "至少有三[0,3] [3,)"},
           {"起码五年", "起码五[0,2] [5,)"},
           {"最多为5人", "最多为5[0,3] (,5]"},
           {"不大于五十", "不大于五十[0,4] (,50]"},
           {"未满18岁不得入内", "未满18[0,3] (,18)"},
           {"多于三十人", "多于三十[0,3] (30,)"},
           {"x>=5", ">=5[1,3] [5,)"},
           {"x ＜ 5", "< 5[2,4] (,5)"},         // full width folds
           {"x ≤ 5", "≤ 5[2,4] (,5]"},
           {"x < = 5", "< = 5[2,6] (,5]"},
           {"y = 7", ""},                       // a lone = assigns in formulas and code
           {"若7<6则", ""},                     // two numbers compared, none bounded
           {"1 + 2 等于 3", ""},
           {"等于一百七", "等于一百七[0,4] [170,170]"},
           {"人均不足1美元", "不足1[2,4] (,1)"},   // the count before a currency is kept
           {"上限为100", "上限为100[0,5] (,100]"},
           {"下限是五", "下限是五[0,3] [5,)"},
           {"大於二十", "大於二十[0,3] (20,)"},      // traditional forms
           {"不超過三百", "不超過三百[0,4] (,300]"},
       })
    check(c);
}

TEST(NumberRangeModel, BoundsAfterTheNumber) {
  for (const Case& c : std::initializer_list<Case>{
           {"1000以上", "1000以上[0,5] (1000,)"},
           {"收入在5000以下", "5000以下[3,8] (,5000)"},
           {"18岁以上的成年人", "18岁以上[0,4] (18,)"},   // a measure word between belongs to the bound
           {"成绩在80分以上", "80分以上[3,7] (80,)"},
           {"3公里以内", "3公里以内[0,4] (,3]"},
           {"三十或以上", "三十或以上[0,4] [30,)"},
           {"二十岁及以下", "二十岁及以下[0,5] (,20]"},
           {"五百或者更多", "五百或者更多[0,5] [500,)"},
           {"年过三十开外", "三十开外[2,5] (30,)"},
           {"三十不到", "三十不到[0,3] (,30)"},
           {"三十不到四十", "不到四十[2,5] (,40)"},  // 不到 leads the second number
           {"第3名以下", "第3名以下[0,4] (,3)"},
       })
    check(c);
}

TEST(NumberRangeModel, SomeMoreThanTheNumber) {
  for (const Case& c : std::initializer_list<Case>{
           {"五百多个", "五百多[0,2] (500,)"},
           {"三十余人", "三十余[0,2] (30,)"},
           {"十几个学生", "十几[0,1] (10,)"},
           {"三个多月", "三个多[0,2] (3,)"},
           {"一年多", "一年多[0,2] (1,)"},
           {"两斤多的鱼", "两斤多[0,2] (2,)"},
           {"一个多字符的字符串", ""},          // 多字符: the prefix of the next word
           {"每一个多边形", ""},
           {"十几万", "十几万[0,2] (100000,)"},     // inside the numeral, before its scale
           {"一百多万元", "一百多万[0,3] (1000000,)"},
           {"十来个", ""},                      // 来: about ten, no bound
           {"第三多", ""},                      // a rank, not a count
           {"10除以3余1", ""},                  // a remainder
           {"三十多于二十", "多于二十[2,5] (20,)"},
       })
    check(c);
}

TEST(NumberRangeModel, ComparisonsWithBi) {
  for (const Case& c : std::initializer_list<Case>{
           {"比三十大一些", "比三十大[0,3] (30,)"},
           {"身高比 170 矮", "比 170 矮[2,8] (,170)"},
           {"比去年多", ""},
           {"比30大5", ""},      // a difference: the value is 35
           {"以3比1大胜", ""},   // a score
           {"比例为3", ""},
       })
    check(c);
}

TEST(NumberRangeModel, Intervals) {
  for (const Case& c : std::initializer_list<Case>{
           {"三到五", "三到五[0,2] [3,5)"},
           {"两到三年", "两到三[0,2] [2,3)"},
           {"三到四个人", "三到四[0,2] [3,4)"},  // the measure word after the range stays out
           {"一到两次", "一到两[0,2] [1,2)"},
           {"三至五天", "三至五[0,2] [3,5)"},
           {"2.5~4.8米", "2.5~4.8[0,6] [2.5,4.8)"},
           {"价格 30～50 元", "30~50[3,7] [30,50)"},
           {"1万-2万", "1万-2万[0,4] [10000,20000)"},
           {"涨幅10%-20%", "10%-20%[2,8] [10,20)"},  // percentages count in percent
           {"百分之十到百分之二十", "百分之十到百分之二十[0,9] [10,20)"},
           {"从一到十", "从一到十[0,3] [1,10)"},
           {"从20和30之间", "20和30之间[1,7] [20,30)"},  // 从 goes with 到, not with 和
           {"第一到第五名", "第一到第五[0,4] [1,5)"},
           {"-5到5", "-5到5[0,3] [-5,5)"},
           {"负五到五", "负五到五[0,3] [-5,5)"},
           {"在20到30之间", "在20到30之间[0,7] [20,30)"},
           {"在20到30", "20到30[1,5] [20,30)"},     // 在 belongs only to an interval 之间 closes
           {"年龄在18到60岁之间", "在18到60岁之间[2,10] [18,60)"},
           {"年龄在18到60岁", "18到60[3,7] [18,60)"},
           {"位于20和30之间", "位于20和30之间[0,8] [20,30)"},
           {"介於10與20之間", "介於10與20之間[0,8] [10,20)"},
           {"30和20之间", "30和20之间[0,6] [20,30)"},  // between is symmetric
           {"5到3", ""},                            // no range from high to low
           {"3和5", ""},                            // 和 needs 之间
           {"3和5之间的关系", ""},
           {"二者之间的关系", ""},
           {"三到五间房", "三到五[0,2] [3,5)"},       // 间 after 到 is a measure word
           {"一到家就睡", ""},
       })
    check(c);
}

TEST(NumberRangeModel, SymbolLinksSpareCodesDatesAndTimes) {
  for (const Case& c : std::initializer_list<Case>{
           {"20-100个", "20-100[0,5] [20,100)"},
           {"20 - 100", "20 - 100[0,7] [20,100)"},
           {"5k-20k", "5k-20k[0,5] [5000,20000)"},
           {"2020-10-20", ""},
           {"电话010-12345678", ""},
           {"9:00-10:00", ""},
           {"版本1.2.3-4", ""},
           {"返回 1.5-3.2i", ""},            // a complex number
           {"arType <> 0", ""},              // not equal
           {"1-2-3", ""},
           {"1~2~3", ""},
           {"1到2到3", ""},
           {"2001-12-15 至 2002-01-15", ""},  // dates, whatever the link
           {"00:00 到 23:59", ""},
           {"大于 17:20", ""},
           {"范围是20-100.", "20-100[3,8] [20,100)"},  // a full stop is no decimal point
       })
    check(c);
}

TEST(NumberRangeModel, TwoBoundsMakeOneInterval) {
  for (const Case& c : std::initializer_list<Case>{
           {"大于10小于20", "大于10小于20[0,7] (10,20)"},
           {"最多100最少20", "最多100最少20[0,8] [20,100]"},
           {"18岁以上60岁以下", "18岁以上60岁以下[0,9] (18,60)"},
           {"最少2个最多5个", "最少2个最多5[0,6] [2,5]"},
           {"50岁以上或18岁以下", "50岁以上[0,4] (50,) | 18岁以下[6,10] (,18)"},  // either, not both
           {"不低于3并且不高于5", "不低于3并且不高于5[0,9] [3,5]"},
           {"1000以上， 1500以下", "1000以上, 1500以下[0,13] (1000,1500)"},
           {"大于50小于12", "大于50[0,3] (50,) | 小于12[4,7] (,12)"},  // empty: two bounds
           {"大于5小于5", "大于5[0,2] (5,) | 小于5[3,5] (,5)"},
           {"不小于5不大于5", "不小于5不大于5[0,7] [5,5]"},
           {"大于10大于20", "大于10[0,3] (10,) | 大于20[4,7] (20,)"},  // two lower bounds
           {"x大于10且y小于20", "大于10[1,4] (10,) | 小于20[7,10] (,20)"},
           {"等于5小于10", "等于5[0,2] [5,5] | 小于10[3,6] (,10)"},
       })
    check(c);
}

TEST(NumberRangeModel, NothingWithoutABoundOrAnInterval) {
  for (const Case& c : std::initializer_list<Case>{
           {"大于", ""},
           {"大于大于小于", ""},
           {"这个数大于那个数", ""},
           {"以上三点", ""},          // 以上 before the numbers: "the above"
           {"满足以下2个条件", ""},
           {"不等于5", ""},
           {"约等于3.14", ""},
           {"一共有三百个", ""},
           {"最高法院", ""},
           {"大概20个", ""},          // an approximation, no bound
           {"全场最低5折", ""},       // a discount, no count
           {"五成以上", ""},
       })
    check(c);
}

TEST(NumberRangeModel, LongTextsStayLinear) {
  // Not timed here (bench/ measures speed): these must simply finish, and
  // find the ranges of a long repetition.
  std::u32string comparisons;
  for (int i = 0; i < 50000; ++i) comparisons += U"大于";
  EXPECT_EQ(describe(comparisons), "");
  std::u32string repeated;
  for (int i = 0; i < 2000; ++i) repeated += U"大于10小于20，";
  EXPECT_EQ(make_number_range_model()->parse(repeated).size(), 2000u);
}

// Random texts over the numerals and the range words: results are ordered,
// disjoint and in bounds, their text is the folded input, and every value is
// an interval.
TEST(NumberRangeModel, RandomTextsKeepTheResultInvariants) {
  const std::u32string alphabet =
      U"0123456789.-~%k ,一二两三五十百千万第多余几大于小等或者以上下之间和到至比不超过少最有了个岁分之百、，－～ 并且";
  auto model = make_number_range_model();
  std::uint32_t seed = 2024;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int round = 0; round < 3000; ++round) {
    std::u32string text;
    const std::size_t length = next() % 28;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    SCOPED_TRACE(text::to_utf8(text));
    std::size_t after = 0;
    for (const Result& r : model->parse(text)) {
      ASSERT_LE(r.start, r.end);
      ASSERT_LT(r.end, text.size());
      ASSERT_GE(r.start, after);
      ASSERT_EQ(r.text.size(), r.end - r.start + 1);
      const std::string* value = r.resolution.find("value");
      ASSERT_NE(value, nullptr);
      ASSERT_GE(value->size(), 3u);
      ASSERT_TRUE(value->front() == '(' || value->front() == '[') << *value;
      ASSERT_TRUE(value->back() == ')' || value->back() == ']') << *value;
      after = r.end + 1;
    }
  }
}

TEST(FormatInterval, Notation) {
  using range::Endpoint;
  using range::Interval;
  EXPECT_EQ(range::format_interval(Interval{Endpoint{"20", false}, Endpoint{"35", true}}), "(20,35]");
  EXPECT_EQ(range::format_interval(Interval{Endpoint{"3965", true}, std::nullopt}), "[3965,)");
  EXPECT_EQ(range::format_interval(Interval{std::nullopt, Endpoint{"100", true}}), "(,100]");
  EXPECT_EQ(range::format_interval(Interval{Endpoint{"170", true}, Endpoint{"170", true}}), "[170,170]");
}

}  // namespace
}  // namespace tavin::zh
