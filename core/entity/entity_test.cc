/*
 * Runs find_entities on short Chinese texts and compares its debug_string form with exact strings,
 * so one row checks kind, span, value, unit and timex together. Further tests look at the
 * alternatives, narrow the kinds that compete, and send each kind name through kind_name and back
 * through parse_kind_name.
 */
#include "core/entity/entity.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::entity {
namespace {

using namespace std::chrono;

// Pins "now", because an unset reference means the current local time and the dates expected for
// 明天 or 今天 would then change from day to day.
Options at_reference() {
  Options o;
  o.reference = local_days{year{2020} / 1 / 15} + hours{10};
  return o;
}

// The text becomes code points first, so the offsets in expected strings count characters, not
// UTF-8 bytes: 第三 in 排名第三 is [2+2]. No findings give "".
std::string find(const char* text, Options options = at_reference()) {
  return debug_string(find_entities(text::from_utf8(text), options));
}

struct Case {
  const char* input;
  const char* expected;
};

// One row per family of the record's values; the reference is 2020-01-15 10:00.
TEST(FindEntitiesTest, KindsAndValues) {
  const Case cases[] = {
      {"一共一千二百三十四点五个", "number 一千二百三十四点五[2+9] 1234.5"},
      {"排名第三", "ordinal 第三[2+2] 3"},
      {"增长12.5%", "percentage 12.5%[2+5] 12.5 %"},
      {"花了１５元", "money １５元[2+3] 15 CNY"},  // the text as given, full width kept
      {"约合300美元左右", "money 约合300美元左右[0+9] 300~ USD"},
      {"体温38.5℃", "temperature 38.5℃[2+5] 38.5 °C"},
      {"他25岁", "age 25岁[1+3] 25 year"},
      {"面积50平方米", "dimension 50平方米[2+5] 50 m² area"},
      {"时速120公里每小时", "dimension 120公里每小时[2+8] 120 km/h speed"},
      {"高3到5米", "dimension_range 3到5米[1+4] [3,5] m length"},
      {"至少100公斤", "dimension_range 至少100公斤[0+7] [100,∞) kg weight"},
      {"大于10", "number_range 大于10[0+4] (10,∞)"},
      // A range whose last number is a percentage is a range of percentages.
      {"增长30%到40%", "percentage_range 30%到40%[2+7] [30,40) %"},
      {"增长3到5%", "percentage_range 3到5%[2+4] [3,5) %"},
      {"大于10%的人", "percentage_range 大于10%[0+5] (10,∞) %"},
      {"3%到5个", "number_range 3%到5[0+4] [3,5)"},
      {"明天下午3点", "datetime 明天下午3点[0+6] 2020-01-16T15:00:00 {2020-01-16T15}"},
      {"2016年以前", "date_range 2016年以前[0+7] (-∞,2016-01-01) {2016}"},
      {"等了三天", "duration 三天[2+2] P3D {P3D}"},
      {"每天跑步", "set 每天[0+2] P1D {P1D}"},
      {"今天天气很好", "date 今天[0+2] 2020-01-15 {2020-01-15}"},
      {"他说了些什么", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which input failed.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(find(c.input), c.expected);
  }
}

TEST(FindEntitiesTest, LongestReadingWinsThenKindOrder) {
  Options o = at_reference();
  o.alternatives = true;
  std::vector<Entity> found = find_entities(U"1/3", o);
  // Must stop the test here, since found[0] on an empty vector is undefined.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(debug_string(found[0]), "number 1/3[0+3] 0.333333333333333");  // before the date 1月3日
  EXPECT_EQ(debug_string(found[0].alternatives), "date 1/3[0+3] 2020-01-03 {XXXX-01-03}");
  found = find_entities(U"高3到5米", o);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].alternatives.size(), 3u);  // the number range 3到5 and the numbers 3 and 5
  EXPECT_TRUE(find_entities(U"高3到5米", at_reference())[0].alternatives.empty());
}

TEST(FindEntitiesTest, KindsChooseWhatCompetes) {
  Options o = at_reference();
  o.kinds = KindSet::none();
  o.kinds.add(Kind::number, false);
  EXPECT_EQ(find("花了15元", o), "number 15[2+2] 15");
  o.kinds = KindSet::none();
  // The dimension model still reads 7米, but as a point it is erased before overlaps are resolved,
  // leaving only the range.
  o.kinds.add(Kind::dimension, true);
  EXPECT_EQ(find("3到5米，7米", o), "dimension_range 3到5米[0+4] [3,5] m length");
}

TEST(KindNameTest, RoundTrip) {
  for (std::size_t i = 0; i < kKindCount; ++i)
    for (bool range : {false, true}) {
      const Kind k = static_cast<Kind>(i);
      std::optional<KindName> back = parse_kind_name(kind_name(k, range));
      ASSERT_TRUE(back);
      EXPECT_EQ(back->kind, k);
      EXPECT_EQ(back->range, range);
    }
  EXPECT_FALSE(parse_kind_name("moneys"));
  // Stripping the suffix leaves an empty name, which equals no kind's name.
  EXPECT_FALSE(parse_kind_name("_range"));
}

}  // namespace
}  // namespace tavin::entity
