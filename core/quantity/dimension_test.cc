#include "core/quantity/dimension.h"

#include <gtest/gtest.h>

#include "core/quantity/finder.h"
#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

TEST(BuildExpression, FlatAlternationByShapeThenLongestUnit) {
  const std::u32string e = build_expression({U"米", U"千米"});
  // shape 1 without its bar, then 千米 before 米 in every shape group
  EXPECT_TRUE(e.starts_with(U"\\d+\\.\\d+多?[-至～到~]?\\d+\\.\\d+多?千米|\\d+\\.\\d+多?[-至～到~]?\\d+\\.\\d+多?米|"));
  EXPECT_TRUE(e.ends_with(U"|[一二两三四五六七八九零十百千万亿]+多?千米|[一二两三四五六七八九零十百千万亿]+多?米"));
  EXPECT_EQ(sort_units({U"a", U"bb", U"c", U"dd"}), (Words{U"bb", U"dd", U"a", U"c"}));  // stable
  EXPECT_EQ(build_expression({}), build_expression({U""}));
}

TEST(PatternDimension, LengthTable) {
  UnitExtractor units({U"-"});
  PatternDimension length(U"length", {U"米", U"千米"});
  struct Case { std::u32string sent; std::string want; };
  const Case cases[] = {
      {U"长10米宽5米", "10米@1+3:length unit=米 5米@5+2:length unit=米"},
      {U"5千米", "5千米@0+3:length unit=千米"},
      {U"10-20米", "10-20米@0+6:length unit=米"},
      {U"1,000米", "1,000米@0+6:length unit=米"},
      {U"1，000米", "000米@2+4:length unit=米"},   // the full-width comma is no thousands mark
      {U"3.5米", "3.5米@0+4:length unit=米"},
      {U"3多米", "3多米@0+3:length unit=米"},
      {U"三十五米", "三十五米@0+4:length"},  // no digit: no unit
      {U"５米", "５米@0+2:length unit=米"},
      {U"没有数字", ""},
      {U"12.5米", "12.5米@0+5:length unit=米"},
      {U"3.5-4.5米", "3.5-4.5米@0+8:length unit=米"},  // not the ".5米" left after the first number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.sent));
    regex::Subject s(c.sent);
    EXPECT_EQ(debug_string(length.find(s, units)), c.want);
  }
}

TEST(PatternDimension, NumbersTable) {
  UnitExtractor units({U"-"});
  PatternDimension num(U"num", {U""});
  struct Case { std::u32string sent; std::string want; };
  const Case cases[] = {
      {U"共3.5和12", "3.5@1+3:num 12@5+2:num"},
      // the decimal and thousands shapes come before the range shape, so a
      // number with a long integer part is read whole
      {U"12.5", "12.5@0+4:num"},
      {U"12,000", "12,000@0+6:num"},
      {U"10-20", "10-20@0+5:num"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.sent));
    regex::Subject s(c.sent);
    EXPECT_EQ(debug_string(num.find(s, units)), c.want);
  }
}

TEST(PatternDimension, LongestUnitWhateverTheFileOrder) {
  UnitExtractor units({});
  for (const Words& list : {Words{U"米", U"米每秒"}, Words{U"米每秒", U"米"}}) {
    PatternDimension speed(U"speed", list);
    regex::Subject s(U"5米每秒");
    EXPECT_EQ(debug_string(speed.find(s, units)), "5米每秒@0+4:speed unit=米每秒");
  }
}

TEST(UnitExtractor, Table) {
  UnitExtractor units({U"-", U"到"});
  EXPECT_EQ(units.extract(U"3-5米"), U"米");
  EXPECT_EQ(units.extract(U"3到5千米"), U"千米");
  EXPECT_EQ(units.extract(U"1,000米"), U"米");
  EXPECT_EQ(units.extract(U"30多米"), U"米");
  EXPECT_EQ(units.extract(U"三十米"), U"");
  // a range follows its last number once the link word is gone
  EXPECT_EQ(units.extract(U"3.5-4.5米"), U"米");
  EXPECT_EQ(units.extract(U"1,000-2,000米"), U"米");
  EXPECT_EQ(units.extract(U"1,000米5,000米"), U"米5,000米");  // no link word: the first number only
}

TEST(PatternDimension, RefusesUnitsNamingDimensionAndUnit) {
  struct Case { Words units; std::string mentions; bool empty_match; };
  const Case cases[] = {
      {{U"米", U"(厘"}, "unit \"(厘\"", false},
      {{U"米", U"a|"}, "unit \"a|\"", true},       // an empty alternative
      {{U"米", U"||"}, "unit \"||\"", true},
      {{U"米$"}, "unit \"米$\"", false},
      {{U"米", U"[度"}, "unit \"[度\"", false},  // the whole compiles: the next shape's ] closes the class
  };
  for (const Case& c : cases) {
    try {
      PatternDimension d(U"length", c.units);
      ADD_FAILURE() << "accepted " << c.mentions;
    } catch (const regex::PatternError& e) {
      EXPECT_EQ(dynamic_cast<const EmptyMatchError*>(&e) != nullptr, c.empty_match) << e.what();
      EXPECT_NE(std::string(e.what()).find("dimension \"length\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(LibraryConverter, UnitsAndNormalized) {
  LibraryConverter conv;
  struct Case { std::u32string text; std::u32string unit; };
  const Case cases[] = {
      {U"30摄氏度", U"摄氏度"}, {U"25岁", U"岁"}, {U"12万元", U"万元"}, {U"1,000元", U"元"},
      {U"零下5度左右", U"度左右"}, {U"3岁5个月", U"岁"}, {U"２５岁", U"岁"},
      {U"百分之五十", U""}, {U"3.5%", U""}, {U"100 美元", U""}, {U"5°C", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.text));
    EXPECT_EQ(conv.unit_of(c.text), c.unit);
  }
  Findings f = conv.convert({{U"3.5", 0, Value::text(U"3.5")}, {U"8点", 4, Value::none()}}, Value::text(U"time"));
  ASSERT_EQ(f.size(), 1u);  // a time whose text holds "." is skipped
  EXPECT_EQ(f[0].normalized, Value::none());
  EXPECT_EQ(conv.convert({{U"3.5%", 0, Value::text(U"3.5%")}}, Value::text(U"percentage")).size(), 1u);

  zh::Result r{U"25岁", 2, 4, "age", {}};
  EXPECT_EQ(from_model_result(r).normalized, Value::text(U"25岁"));  // empty resolution: the text
  r.resolution.entries = {{"unit", "Year"}};
  EXPECT_EQ(from_model_result(r).normalized, Value::none());        // no "value" entry
  r.resolution.entries = {{"value", zh::Value()}};
  EXPECT_EQ(from_model_result(r).normalized, Value::none());        // a null "value"
  r.resolution.entries = {{"value", "25"}};
  EXPECT_EQ(from_model_result(r).normalized, Value::text(U"25"));
}

WordList small_word_list() {
  WordList w;
  w.link_words = {U"到", U"-"};
  w.time_prefix_words = {U"时速"};
  w.prefix_words = {U"约"};
  w.suffix_words = {U"左右", U"多"};
  w.units("length") = {U"米", U"千米", U"公里"};
  w.units("weight") = {U"吨"};
  w.units("person") = {U"人"};
  // every dimension needs units: an empty list would report every number
  for (Words& units : w.pat)
    if (units.empty()) units = {U"瓦"};
  return w;
}

TEST(Finder, PipelineTable) {
  Finder finder(small_word_list());
  struct Case { std::u32string sent; std::string want; };
  const Case cases[] = {
      {U"", ""},
      {U"只有12和3", ""},  // bare numbers are dropped
      {U"全长约3.5公里，时速100公里", "约3.5公里@2+6:length unit=公里 norm=3.5公里 时速100公里@9+7:speed unit=公里/时速"},
      {U"3到5米", "3到5米@0+4:length unit=米"},
      {U"五到六米", "五到六米@0+4:length norm=六米"},
      {U"5米到6", "5米到6@0+4:length unit=米 norm=6"},        // a number tail keeps the length
      {U"重12.5万吨", "12.5万吨@1+6:weight norm=万吨"},  // the number joins 万吨 (unit from 万吨), read whole
      {U"约5米，约5米", "约5米@0+3:length unit=米 norm=5米 约5米@4+3:length unit=米 norm=5米"},
      {U"30多人参加", "30多人@0+4:person unit=人"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.sent));
    EXPECT_EQ(debug_string(finder.recognize(c.sent, {}, {})), c.want);
  }
}

TEST(Finder, RefusesABadLinkWord) {
  WordList w = small_word_list();
  w.link_words.push_back(U"(");
  EXPECT_THROW(Finder{w}, regex::PatternError);
}

// A refused unit is named by its start: the message of a 200,000-character
// unit once repeated it (and the whole expression) a million characters long.
TEST(PatternDimension, RefusalOfAHugeUnitStaysReadable) {
  const std::u32string huge = std::u32string(200'000, U'米') + U"(";
  for (const Words& units : {Words{huge}, Words{U"米", huge}}) {
    try {
      PatternDimension d(U"length", units);
      ADD_FAILURE() << "compiled";
    } catch (const regex::PatternError& e) {
      const std::string m = e.what();
      EXPECT_LT(m.size(), 1000u);
      EXPECT_NE(m.find("dimension \"length\""), std::string::npos) << m;
      EXPECT_NE(m.find(text::to_utf8(std::u32string(40, U'米')) + "… (200001 characters)"), std::string::npos) << m;
    }
  }
}

TEST(Finder, LeavesTheAgeUnitsAlone) {
  WordList w = small_word_list();
  w.units("age") = {U"(岁"};  // no operation reads them
  EXPECT_NO_THROW(Finder{w});
}

TEST(Finder, CompilesACallersExpressionOnce) {
  Finder finder(small_word_list());
  auto first = finder.expression(U"\\d+米");
  EXPECT_EQ(finder.expression(U"\\d+米"), first);
  EXPECT_NE(Finder(small_word_list()).expression(U"\\d+米"), first);  // per finder
  regex::Subject s(U"长5米");
  EXPECT_EQ(debug_string(finder.match(*first, s, Value::text(U"t"))), "5米@1+2:t unit=米");
  EXPECT_THROW(finder.expression(U"(米"), regex::PatternError);
  EXPECT_THROW(finder.match(*finder.expression(U"x*"), s, Value::text(U"t")), EmptyMatchError);
}

TEST(Finder, PipelineDimensionsInTheirOrder) {
  Finder finder(small_word_list());
  regex::Subject s(U"5米");
  const std::vector<Findings> lists = finder.metrometers(s, {}, {});
  ASSERT_EQ(lists.size(), Finder::kPipelineDimensions.size());
  for (std::size_t k = 0; k < lists.size(); ++k) {
    SCOPED_TRACE(Finder::kPipelineDimensions[k]);
    for (const Finding& f : lists[k]) EXPECT_TRUE(f.type.is(text::from_utf8(std::string(Finder::kPipelineDimensions[k]))));
  }
  EXPECT_EQ(debug_string(lists[0]), "5米@0+2:length unit=米");  // length first
  EXPECT_EQ(debug_string(lists[8]), "5@0+1:num");               // then the numbers, ninth
}

}  // namespace
}  // namespace tavin::quantity

namespace tavin::quantity {
namespace {

// The compact expression must find exactly what the flat one finds. Random
// texts over the characters that matter (digits, marks the shapes consume,
// numerals, unit characters) against unit lists that do and do not start
// with such characters.
TEST(BuildMatchingExpression, FindsWhatTheFlatExpressionFinds) {
  const std::vector<Words> unit_lists = {
      {U"米", U"千米", U"公里", U"万米", U"两", U"km"},
      {U"多米", U"米", U"米米", U"多米米"},     // units starting with 多
      {U"5米", U"米", U".米", U",米", U"-米"},  // units starting with what digit shapes consume
      {U"米每秒", U"米", U"m/s", U"m\\/s"},
      {U"十米", U"米", U"亿", U"千"},
  };
  const std::u32string alphabet = U"0123５.,多-到~至一十千万两米每秒ms/km亿 ";
  UnitExtractor extract({U"-", U"到"});
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (const Words& units : unit_lists) {
    regex::Regex flat(build_expression(units));
    regex::Regex compact(build_matching_expression(units));
    for (int n = 0; n < 3000; ++n) {
      std::u32string t;
      const std::size_t len = 1 + (next() >> 16) % 12;
      for (std::size_t i = 0; i < len; ++i) t += alphabet[(next() >> 16) % alphabet.size()];
      regex::Subject s(t);
      const Value tag = Value::text(U"x");
      ASSERT_EQ(debug_string(match_pattern(compact, s, tag, extract)), debug_string(match_pattern(flat, s, tag, extract)))
          << text::to_utf8(t) << " with " << text::to_utf8(build_matching_expression(units));
    }
  }
}

}  // namespace
}  // namespace tavin::quantity

namespace tavin::quantity {
namespace {

// The unit cutting and the library unit pattern are read by hand; the
// expressions they stand for are the oracle.
TEST(HandReadPatterns, AgreeWithTheirExpressions) {
  const std::u32string alphabet = U"0１9,.多米万岁a ";
  regex::Regex number(kMatchUnitPattern);
  regex::Regex unit_pattern(U"\\d+([\\u4e00-\\u9fa5]+)");
  UnitExtractor extract({});
  LibraryConverter conv;
  std::uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 20000; ++n) {
    std::u32string t;
    const std::size_t len = (next() >> 16) % 10;
    for (std::size_t i = 0; i < len; ++i) t += alphabet[(next() >> 16) % alphabet.size()];
    regex::Subject s(t);
    auto m = number.search(s);
    EXPECT_EQ(extract.extract(t), m ? t.substr(m->end) : U"") << text::to_utf8(t);
    std::optional<regex::Span> g[1];
    auto u = unit_pattern.search(s, 0, g);
    EXPECT_EQ(conv.unit_of(t), u ? t.substr(g[0]->start, g[0]->size()) : U"") << text::to_utf8(t);
  }
}

}  // namespace
}  // namespace tavin::quantity

namespace tavin::quantity {
namespace {

// The pipeline skips a dimension whose unit starts occur nowhere after the
// first number start, and starts each search there; running every dimension
// on every text from its start must find the same. Numerals that start units
// too (千米, 两) are in the alphabet.
TEST(Finder, SkippingDimensionsChangesNothing) {
  WordList w = small_word_list();
  w.units("area") = {U"平方米", U"亩"};
  w.units("weight") = {U"吨", U"两"};
  w.link_words = {U"到", U"\\-", U"(?:至)", U"~~"};
  WordList with_alternation = w;
  // not plain text: never skipped, and its "|" turns the number prefilter off
  with_alternation.units("volume") = {U"(?:升|毫升)"};
  const std::u32string alphabet = U"3５.多米吨人亩平方升毫十千两 到-至~";
  const std::vector<std::string_view> order = {"length", "", "", "speed", "power", "weight",
                                               "person", "area", "num", "volume", "degree"};
  for (const WordList* words : {&w, &with_alternation}) {
    Finder finder(*words);
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int n = 0; n < 3000; ++n) {
      std::u32string t;
      const std::size_t len = (next() >> 16) % 10;
      for (std::size_t i = 0; i < len; ++i) t += alphabet[(next() >> 16) % alphabet.size()];
      regex::Subject s(t);
      const TextProfile p = finder.profile(t);
      LinkWordIndex all = finder.link_words_in(s), some = finder.link_words_in(s, &p);
      ASSERT_EQ(all.size(), some.size()) << text::to_utf8(t);
      for (std::size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k], some[k]) << text::to_utf8(t);
      std::vector<Findings> lists = finder.metrometers(s, {}, {});
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k].empty()) continue;
        EXPECT_EQ(debug_string(lists[k]), debug_string(finder.find(order[k], s))) << text::to_utf8(t) << " " << order[k];
      }
    }
  }
}

}  // namespace
}  // namespace tavin::quantity
