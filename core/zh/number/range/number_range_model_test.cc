#include "core/zh/number/range/number_range_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/text/utf.h"
#include "core/zh/number/range/range_grammar.h"

namespace tavin::zh {
namespace {

// Returns "text=value@start" per result, space separated: 大于10=(10,)@1.
std::string describe(std::u32string_view input) {
  static const auto model = make_number_range_model();
  std::string out;
  for (const Result& r : model->parse(input)) {
    if (!out.empty()) out += ' ';
    out += text::to_utf8(r.text) + "=" + *r.resolution.find("value") + "@" + std::to_string(r.start);
  }
  return out;
}

struct Case {
  const char* input;
  const char* expected;  // describe() of the results; "" for none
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
           {"来了三五个人", "三五=[3,5]@2"},
           {"等了三四天", "三四=[3,4]@2"},
           {"七八个孩子", "七八=[7,8]@0"},
           {"十七八岁的姑娘", "十七八=[17,18]@0"},
           {"二三十个人", "二三十=[20,30]@0"},
           {"三四百万人口", "三四百万=[3000000,4000000]@0"},
           {"几十人", "几十=[20,90]@0"},
           {"数百名工人", "数百=[200,900]@0"},
           {"幾千年", "幾千=[2000,9000]@0"},
           {"有十几个", "十几=(10,)@1"},           // the grammar's reading
           {"三到五个", "三到五=[3,5)@0"},          // an interval, not a rough numeral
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
           {"气温高于35度", "高于35=(35,)@2"},
           {"年收入低于5万", "低于5万=(,50000)@3"},
           {"人数不少于两百", "不少于两百=[200,)@2"},
           {"单价不超过3.5元", "不超过3.5=(,3.5]@2"},
           {"至少要有三个", ""},  // 要有: two words between, no longer one comparison
           {"至少有三个", "至少有三=[3,)@0"},
           {"起码五年", "起码五=[5,)@0"},
           {"最多为5人", "最多为5=(,5]@0"},
           {"不大于五十", "不大于五十=(,50]@0"},
           {"未满18岁不得入内", "未满18=(,18)@0"},
           {"多于三十人", "多于三十=(30,)@0"},
           {"x>=5", ">=5=[5,)@1"},
           {"x ＜ 5", "< 5=(,5)@2"},         // full width folds
           {"x ≤ 5", "≤ 5=(,5]@2"},
           {"x < = 5", "< = 5=(,5]@2"},
           {"y = 7", ""},                       // a lone = assigns in formulas and code
           {"若7<6则", ""},                     // two numbers compared, none bounded
           {"1 + 2 等于 3", ""},
           {"等于一百七", "等于一百七=[170,170]@0"},
           {"人均不足1美元", "不足1=(,1)@2"},   // the count before a currency is kept
           {"上限为100", "上限为100=(,100]@0"},
           {"下限是五", "下限是五=[5,)@0"},
           {"大於二十", "大於二十=(20,)@0"},      // traditional forms
           {"不超過三百", "不超過三百=(,300]@0"},
       })
    check(c);
}

TEST(NumberRangeModel, BoundsAfterTheNumber) {
  for (const Case& c : std::initializer_list<Case>{
           {"1000以上", "1000以上=(1000,)@0"},
           {"收入在5000以下", "5000以下=(,5000)@3"},
           {"18岁以上的成年人", "18岁以上=(18,)@0"},   // a measure word between belongs to the bound
           {"成绩在80分以上", "80分以上=(80,)@3"},
           {"3公里以内", "3公里以内=(,3]@0"},
           {"三十或以上", "三十或以上=[30,)@0"},
           {"二十岁及以下", "二十岁及以下=(,20]@0"},
           {"五百或者更多", "五百或者更多=[500,)@0"},
           {"年过三十开外", "三十开外=(30,)@2"},
           {"三十不到", "三十不到=(,30)@0"},
           {"三十不到四十", "不到四十=(,40)@2"},  // 不到 leads the second number
           {"第3名以下", "第3名以下=(,3)@0"},
       })
    check(c);
}

TEST(NumberRangeModel, SomeMoreThanTheNumber) {
  for (const Case& c : std::initializer_list<Case>{
           {"五百多个", "五百多=(500,)@0"},
           {"三十余人", "三十余=(30,)@0"},
           {"十几个学生", "十几=(10,)@0"},
           {"三个多月", "三个多=(3,)@0"},
           {"一年多", "一年多=(1,)@0"},
           {"两斤多的鱼", "两斤多=(2,)@0"},
           {"一个多字符的字符串", ""},          // 多字符: the prefix of the next word
           {"每一个多边形", ""},
           {"十几万", "十几万=(100000,)@0"},     // inside the numeral, before its scale
           {"一百多万元", "一百多万=(1000000,)@0"},
           {"十来个", ""},                      // 来: about ten, no bound
           {"第三多", ""},                      // a rank, not a count
           {"10除以3余1", ""},                  // a remainder
           {"三十多于二十", "多于二十=(20,)@2"},
       })
    check(c);
}

TEST(NumberRangeModel, ComparisonsWithBi) {
  for (const Case& c : std::initializer_list<Case>{
           {"比三十大一些", "比三十大=(30,)@0"},
           {"身高比 170 矮", "比 170 矮=(,170)@2"},
           {"比去年多", ""},
           {"比30大5", ""},      // a difference: the value is 35
           {"以3比1大胜", ""},   // a score
           {"比例为3", ""},
       })
    check(c);
}

TEST(NumberRangeModel, Intervals) {
  for (const Case& c : std::initializer_list<Case>{
           {"三到五", "三到五=[3,5)@0"},
           {"两到三年", "两到三=[2,3)@0"},
           {"三到四个人", "三到四=[3,4)@0"},  // the measure word after the range stays out
           {"一到两次", "一到两=[1,2)@0"},
           {"三至五天", "三至五=[3,5)@0"},
           {"2.5~4.8米", "2.5~4.8=[2.5,4.8)@0"},
           {"价格 30～50 元", "30~50=[30,50)@3"},
           {"1万-2万", "1万-2万=[10000,20000)@0"},
           {"涨幅10%-20%", "10%-20%=[10,20)@2"},  // percentages count in percent
           {"百分之十到百分之二十", "百分之十到百分之二十=[10,20)@0"},
           {"从一到十", "从一到十=[1,10)@0"},
           {"第一到第五名", "第一到第五=[1,5)@0"},
           {"-5到5", "-5到5=[-5,5)@0"},
           {"负五到五", "负五到五=[-5,5)@0"},
           {"在20到30之间", "在20到30之间=[20,30)@0"},
           {"在20到30", "20到30=[20,30)@1"},     // 在 belongs only to an interval 之间 closes
           {"年龄在18到60岁之间", "在18到60岁之间=[18,60)@2"},
           {"年龄在18到60岁", "18到60=[18,60)@3"},
           {"位于20和30之间", "位于20和30之间=[20,30)@0"},
           {"介於10與20之間", "介於10與20之間=[10,20)@0"},
           {"30和20之间", "30和20之间=[20,30)@0"},  // between is symmetric
           {"5到3", ""},                            // no range from high to low
           {"3和5", ""},                            // 和 needs 之间
           {"3和5之间的关系", ""},
           {"二者之间的关系", ""},
           {"三到五间房", "三到五=[3,5)@0"},       // 间 after 到 is a measure word
           {"一到家就睡", ""},
       })
    check(c);
}

TEST(NumberRangeModel, SymbolLinksSpareCodesDatesAndTimes) {
  for (const Case& c : std::initializer_list<Case>{
           {"20-100个", "20-100=[20,100)@0"},
           {"20 - 100", "20 - 100=[20,100)@0"},
           {"5k-20k", "5k-20k=[5000,20000)@0"},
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
           {"范围是20-100.", "20-100=[20,100)@3"},  // a full stop is no decimal point
       })
    check(c);
}

TEST(NumberRangeModel, TwoBoundsMakeOneInterval) {
  for (const Case& c : std::initializer_list<Case>{
           {"大于10小于20", "大于10小于20=(10,20)@0"},
           {"最多100最少20", "最多100最少20=[20,100]@0"},
           {"18岁以上60岁以下", "18岁以上60岁以下=(18,60)@0"},
           {"最少2个最多5个", "最少2个最多5=[2,5]@0"},
           {"50岁以上或18岁以下", "50岁以上=(50,)@0 18岁以下=(,18)@6"},  // either, not both
           {"不低于3并且不高于5", "不低于3并且不高于5=[3,5]@0"},
           {"1000以上， 1500以下", "1000以上, 1500以下=(1000,1500)@0"},
           {"大于50小于12", "大于50=(50,)@0 小于12=(,12)@4"},  // empty: two bounds
           {"大于5小于5", "大于5=(5,)@0 小于5=(,5)@3"},
           {"不小于5不大于5", "不小于5不大于5=[5,5]@0"},
           {"大于10大于20", "大于10=(10,)@0 大于20=(20,)@4"},  // two lower bounds
           {"x大于10且y小于20", "大于10=(10,)@1 小于20=(,20)@7"},
           {"等于5小于10", "等于5=[5,5]@0 小于10=(,10)@3"},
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
