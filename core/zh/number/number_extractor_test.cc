#include "core/zh/number/number_extractor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text/utf.h"

namespace tavin::zh {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

void check(const std::vector<Case>& cases, std::vector<NumberSpan> (*find)(std::u32string_view)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::u32string text = text::from_utf8(c.input);
    EXPECT_EQ(debug_string(text, find(text)), c.expected);
  }
}

TEST(FindNumbers, ChineseIntegers) {
  check({
            {"一千二百五十", "一千二百五十=1250"},
            {"十", "十=10"},
            {"十五", "十五=15"},
            {"两千四百五", "两千四百五=2450"},       // a last digit counts one step down
            {"一万三", "一万三=13000"},
            {"五亿零六", "五亿零六=500000006"},      // but not after 零
            {"一千零十二", "一千零十二=1012"},
            {"四万万", "四万万=400000000"},          // a big scale multiplies what is before it
            {"一万五千亿", "一万五千亿=1500000000000"},
            {"五兆六十二亿四万五千二", "五兆六十二亿四万五千二=5006200045200"},
            {"百三", "百三=130"},
            {"半百", "半百=50"},
            {"五十打", "五十打=600"},                // 打 is a dozen
            {"肆佰陸拾", "肆佰陸拾=460"},
            {"兩千兩百貳拾二", "兩千兩百貳拾二=2222"},
            {"三千 九百 六十五 ", "三千 九百 六十五=3965"},  // spaces between tokens, none after
            {"二十几万", "二十几万=200000"},
            {"五十千", "五十=50"},                   // scales must fall within a section
            {"二〇二三年", "二〇二三=2023"},         // a digit string reads digit by digit
        },
        find_numbers);
}

TEST(FindNumbers, ArabicAndMixed) {
  check({
            {"１，５６５", "１，５６５=1565"},
            {"1, 234, 567", "1=1 234=234 567=567"},  // a separator has no space after it
            {"10,000.233", "10,000.233=10000.233"},
            {"2222.2222.22222.222", "2222=2222 2222=2222 22222=22222 222=222"},  // a dotted chain
            {"...9", "9=9"},
            {"-.5", "-.5=-0.5"},
            {"2e5", "2e5=200000"},
            {"-1.1^--23", "-1.1^--23=-8.95430243255239"},
            {"40k", "40k=40000"},
            {"40kg", "40=40"},                      // a suffix letter stands alone
            {"1.5亿", "1.5亿=150000000"},
            {"3万4000", "3万4000=34000"},
            {"500余万", "500余万=5000000"},
            {"1000  万", "1000  万=10000000"},
            {"负10000", "负10000=-10000"},
            {"5-20", "5=5 20=20"},                   // a dash between numbers is no sign
            {"MP3播放器", ""},                       // digits glued to a Latin word
        },
        find_numbers);
}

// A run of digits ends where the character after it adds nothing (年, 点,
// 号 and the end of the text); a numeral, 分 of a fraction, 又, a separator,
// an exponent or a suffix letter go on reading it.
TEST(FindAllNumbers, WhatFollowsADigitRun) {
  check({
            {"2016年3月12日9点", "2016=2016 3=3 12=12 9=9"},
            {"08号", "08=8"},
            {"0年", "0=0"},
            {"123456789012345号", "123456789012345=123456789012345"},
            {"12345678901234567号", "12345678901234567=1.23456789012346E+16"},  // past 15 digits: read as a double
            {"3万人", "3万=30000"},
            {"5多万元", "5多万=50000"},
            {"3分之1", "3分之1=0.333333333333333"},
            {"1又3分之1", "1又3分之1=1.33333333333333"},
            {"3点5", "3=3 5=5"},
            {"1,050元", "1,050=1050"},
            {"2.5元", "2.5=2.5"},
            {"40k元", "40k=40000"},
            {"2e3年", "2e3=2000"},
            {"1/3", "1/3=0.333333333333333"},
            {"１２月", "１２=12"},
            {"ab12年", ""},
        },
        find_all_numbers);
}

TEST(FindNumbers, DecimalsAndFractions) {
  check({
            {"三点五", "三点五=3.5"},
            {"两百点两", "两百=200 两=2"},           // 两 is no decimal digit
            {"三点五万", "三点五万=35000"},
            {"二十二点八万元", "二十二点八万=228000"},  // the scale multiplies the whole decimal
            {"一百二十点五亿", "一百二十点五亿=12050000000"},
            {"两千万点五万", "两千万点五=20000000.5"},
            {"三分之一", "三分之一=0.333333333333333"},
            {"负３分之负一百五十七", "负３分之负一百五十七=52.3333333333333"},
            {"三百五十又3分之1", "三百五十又3分之1=350.333333333333"},
            {"一百万分之五", "一百万分之五=5E-06"},
            {"1 4/3的美梦,1/2的努力", "1 4/3=2.33333333333333 1/2=0.5"},
            {"2024/01/15", "2024=2024 01=1 15=15"},  // a date, not fractions
            {"二分之。", "二=2"},
            {"百分之五十", "五十=50"},               // a percentage: the number model sees its number
        },
        find_numbers);
}

TEST(FindNumbers, ContextDropsWords) {
  check({
            {"一切", ""},
            {"我家在四川", ""},
            {"这不是四川这是五台山", "五=5"},
            {"这是我的队伍", ""},
            {"小明拾起石子", ""},
            {"十分重要", ""},
            {"十分钟", "十=10"},                     // ten minutes
            {"我们一起看一下", ""},
            {"万一下雨", ""},
            {"千万不要忘记，百万富翁，千百万人民", ""},  // scale words without a digit
            {"三四个人，七八十岁", ""},              // approximations carry no single value
            {"一两个人，两三天", ""},
            {"几十个人，好几万人", ""},
            {"一年多三个月", "一=1 三=3"},
            {"12千米，五十兆字节", "12=12 五十=50"},  // 千 and 兆 prefix the unit
            {"早上九点二十", "九=9 二十=20"},          // a clock time, no decimal
            {"零八年", ""},
            {"一元零五分", "一=1 零五=5"},  // 零 before one digit is a gap, not a year
            {"十美元", "十=10"},
            {"二两酒", "二=2"},                      // 两 after a numeral is a tael
            {"两两", ""},
            {"一美元", ""},
            {"苹果折扣一折", ""},                    // a discount, not a count
            {"五成", "五=5"},                        // a share keeps its number
            {"半年，三个半月", "半=0.5 三个半=3.5"},
            {"半岛，多半，半导体，上半年", ""},
            {"减少了二％", ""},
            {"第三名", "三=3"},                      // the number inside an ordinal
            {"利率3.75％", "3.75=3.75"},
            {"第零十刃", "零十=10"},                 // no ordinal starts with zero
            {"两个值之一", "两=2"},                  // "one of"
            {"百分之一，三分之一", "一=1 三分之一=0.333333333333333"},
            {"38 岁 1 个月零 27 天", "38=38 1=1 27=27"},
            {"零件和零售", ""},                      // a lone 零 is a word, not zero
            {"零点五，零十", "零点五=0.5 零十=10"},
            {"周一至星期五", ""},                    // weekdays
            {"一成不变", ""},
            {"访问 http://a.com/item/30", ""},
            {"万", ""},
            {"百姓", ""},
        },
        find_numbers);
}

// A magnitude followed by one digit means that digit of the next lower place.
TEST(FindNumbers, AbbreviatedMagnitudes) {
  check({
            {"月薪万五，", "万五=15000"},               // a leading big scale stands for one of itself
            {"亿五的投资", "亿五=150000000"},
            {"万五千人", "万五千=15000"},
            {"万二千五百", "万二千五百=12500"},
            {"千二", "千二=1200"},
            {"百八", "百八=180"},
            {"三万六", "三万六=36000"},
            {"两万三", "两万三=23000"},
            {"一千八", "一千八=1800"},
            {"三百五", "三百五=350"},
            {"万一下雨", ""},                           // "in case"
            {"万一千万别去", ""},
            {"万一千人", "一千=1000"},                  // a whole number follows: 万 abbreviates nothing
            {"万一百元", "一百=100"},
            {"万两黄金", ""},                           // ten thousand taels
            {"沈万三", ""},                             // a name
            {"亿万富翁，万人空巷", ""},                 // scale words without a digit
            {"万5", "5=5"},
        },
        find_numbers);
}

TEST(FindNumbers, WholeTensInOneCharacter) {
  check({
            {"廿", "廿=20"},
            {"卅", "卅=30"},
            {"卌", "卌=40"},
            {"廿五", "廿五=25"},
            {"卅六计", "卅六=36"},
            {"廿一世纪", "廿一=21"},
            {"一百廿", "一百廿=120"},
            {"廿万人", "廿万=200000"},
            {"五卅运动", "五=5 卅=30"},                 // May 30th: a digit before it is a number of its own
            {"二十廿", "二十=20 廿=20"},
        },
        find_numbers);
}

// 零 and 〇 alone are zero; in words (零件) and as a link before Arabic digits they are none.
TEST(FindNumbers, ZeroStandingAlone) {
  check({
            {"三比零", "三=3 零=0"},
            {"他得了零分", "零=0"},
            {"〇号线", "〇=0"},
            {"零点五，一千零五", "零点五=0.5 一千零五=1005"},
            {"零食、零件、零售、零钱、凋零、批零贸易", ""},
            {"零零后", ""},                             // a generation, no two zeros
            {"〇〇", ""},                               // a placeholder
            {"零零七", "零零七=7"},
            {"○ 选项", ""},                             // a bullet
            {"一个月零 27 天", "一=1 27=27"},
            {"零下", ""},
        },
        find_numbers);
}

TEST(FindNumbers, FinancialTen) {
  check({
            {"壹拾贰", "壹拾贰=12"},
            {"叁拾元整", "叁拾=30"},
            {"壹拾贰万叁仟元整", "壹拾贰万叁仟=123000"},
            {"拾", ""},                                 // alone it is the verb "pick up"
            {"小明每天收拾房间", ""},
            {"他弯腰拾起钱包", ""},
            {"拾金不昧", ""},
        },
        find_numbers);
}

TEST(FindNumbers, Halves) {
  check({
            {"一半的人同意了", "一半=0.5"},
            {"我只吃了一半", "一半=0.5"},
            {"蛋糕分成两半", "两=2"},                   // two halves, not 2.5
            {"两个半", "两个半=2.5"},
            {"一个半", "一个半=1.5"},
            {"等了两个半小时", "两个半=2.5"},
            {"一个半月后", "一个半=1.5"},
            {"3个半星期", "3个半=3.5"},
            {"兩個半小時", "兩個半=2.5"},
            {"一个半钟就到", "一个半=1.5"},             // 钟: hours, as the south says it
            {"十个半。", "十个半=10.5"},
            {"两个半岛", "两=2"},                       // 半 starts a word of its own
            {"一个半导体厂", "一=1"},
            {"两个半圆形", "两=2"},
            {"他吃了两个半馒头", "两=2"},
            {"他们两个半斤八两", "两=2"},               // an idiom: "six of one, half a dozen of the other"
            {"第一个半小时", "一=1 半=0.5"},            // the first half hour
            {"每个半小时", "半=0.5"},
            {"两个人", "两=2"},
        },
        find_numbers);
}

TEST(FindNumbers, FractionsWithoutZhi) {
  check({
            {"五分一", "五分一=0.2"},
            {"八分三的受访者", "八分三=0.375"},
            {"三分一都唔识", "三分一=0.333333333333333"},
            {"占十分一。", "十分一=0.1"},
            {"五分之一", "五分之一=0.2"},              // already a fraction
            {"跑了五分钟", "五=5"},
            {"三分熟", "三=3"},
            {"十分", ""},                               // "very"
            {"意见十分一致，十分一般", ""},
            {"考了五分", "五=5"},                       // a score
            {"五分一个", "五=5 一=1"},                  // five fen apiece
            {"差五分一点", "五=5 一=1"},                // five to one o'clock
            {"六点十分一", "六=6 一=1"},                // minutes after the hour
            {"三分一秒", "三=3 一=1"},
            {"四分五裂", "四=4 五=5"},                  // no fraction above one
            {"九分九", "九=9 九=9"},
            {"两分一", "两=2 一=1"},
        },
        find_numbers);
}

TEST(FindNumbers, ScalesBeforeMoneyAndTaels) {
  check({
            {"一张百元大钞", "一=1 百=100"},
            {"万元户", "万=10000"},
            {"千元以下", "千=1000"},
            {"百万元", "百万=1000000"},
            {"数百元，几万元", ""},                     // "some hundreds"
            {"4.84多亿元", "4.84=4.84"},  // the scale belongs to the number before it
            {"百年老店，百姓", ""},
            {"一两银子", "一=1"},                       // a tael
            {"三两白酒", "三=3"},
            {"一两个人，两三天", ""},                   // "one or two"
        },
        find_numbers);
}

// What the number model reads in approximations and set phrases, unchanged by the forms above.
TEST(FindNumbers, ApproximationsAndSetPhrases) {
  check({
            {"有30余人参加", "30=30"},                  // the number range model reads 30余 as (30,)
            {"十几个人", "十=10"},
            {"三十多人", "三十=30"},
            {"三角形，一元二次方程，十分重要", ""},
            {"45度角", "45=45"},
            {"单元格$A$1", "1=1"},
            {"万一，千万不要，一五一十", ""},
            {"我百分百确定", ""},                       // the percentage model reads 100%
        },
        find_numbers);
}

// How people write signs and decimal points beside the textbook forms: the
// word for minus apart from its number, Arabic decimals after 零点, the
// middle dot between digits; and the fixed terms whose numerals count nothing.
TEST(FindNumbers, EverydayForms) {
  // Signs: 负 with a space, before digits, groups and Chinese numerals.
  for (const char* sign : {"负", "負"}) {
    for (const auto& [number, value] : std::vector<std::pair<std::string, std::string>>{
             {"35,000", "-35000"}, {"3.5", "-3.5"}, {"三", "-3"}, {"0.25", "-0.25"}}) {
      for (const char* gap : {" ", "  "}) {
        const std::string text = "温度降到" + std::string(sign) + gap + number + "度";
        SCOPED_TRACE(text);
        const std::u32string u = text::from_utf8(text);
        EXPECT_EQ(debug_string(u, find_numbers(u)), std::string(sign) + gap + number + "=" + value);
      }
    }
  }
  check({
            {"- 3 项", "3=3"},                     // a hyphen and a space are a list mark
            {"1万-2万", "1万=10000 2万=20000"},     // the dash of a range, after a number
            {"100元-200元", "100=100 200=200"},     // or after its unit
            {"温度-5", "-5=-5"},
            {"负责 35 人", "35=35"},               // 负 of a word
            {"零点35", "零点35=0.35"},
            {"零点05秒", "零点05=0.05"},
            {"增长了零点35个百分点", "零点35=0.35"},
            {"零点35分", "零=0 35=35"},            // a clock time stays two numbers
            {"零点三五", "零点三五=0.35"},
            {"４５·２０９", "４５·２０９=45.209"},
            {"利率为0·35", "0·35=0.35"},
            {"45・2", "45・2=45.2"},               // the katakana middle dot
            {"5·12地震", "5=5 12=12"},             // a day's name: May 12th
            {"9·11事件", "9=9 11=11"},
            {"3·15晚会", "3=3 15=15"},
            {"1·2·3", "1=1 2=2 3=3"},
            {"网速很快.100元", "100=100"},         // a full stop, no decimal point
            {".5", ".5=0.5"},
            {"刊登了这一消息", ""},
            {"这一百元", "一百=100"},
            {"李四光", ""},
            {"我们仨", "仨=3"},                   // 三个
            {"全国两会", ""},
            {"两岸关系", ""},
            {"三好学生", ""},
            {"一国两制", ""},
        },
        find_numbers);
}

TEST(FindAllNumbers, KeepsWhatTheNumberModelDropsByContext) {
  check({
            {"一美元", "一=1"},
            {"打八折", "八=8"},
            {"一切", ""},
        },
        find_all_numbers);
}

TEST(ResolveNumber, WholeTextOnly) {
  EXPECT_EQ(resolve_number(U"三点五"), "3.5");
  EXPECT_EQ(resolve_number(U"一千二百五十"), "1250");
  EXPECT_EQ(resolve_number(U"-5"), "-5");
  EXPECT_EQ(resolve_number(U"三点五元"), std::nullopt);
  EXPECT_EQ(resolve_number(U""), std::nullopt);
}

// What the grammars built on numbers read from a span besides its value.
TEST(SentenceNumbers, SpansSayHowTheNumberWasWritten) {
  struct Row {
    std::u32string_view text;
    const char* value;
    bool chinese, integer;
    int digits;
    bool grouped, clause_comma;
  } rows[] = {
      {U"2018", "2018", false, true, 4, false, false},
      {U"二〇一八", "2018", true, true, 4, false, false},
      {U"08", "8", false, true, 2, false, false},
      {U"１，０５０.5", "1050.5", false, false, 4, true, true},  // full-width: a clause comma too
      {U"1,050", "1050", false, true, 4, true, false},
      {U"20，300", "20300", false, true, 5, true, true},
      {U"3万4，000", "34000", true, true, 1, true, true},  // the comma after the scale counts
      {U"一千二百五", "1250", true, true, 1, false, false},
      {U"十五", "15", true, true, 0, false, false},       // starts with a scale word
      {U"三点五", "3.5", true, false, 1, false, false},
      {U"-5", "-5", false, true, 1, false, false},
      {U"负三", "-3", true, true, 1, false, false},
      {U"2.5e3", "2500", false, false, 1, false, false},  // digits before the point only
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    const Sentence s(r.text);
    ASSERT_EQ(s.numbers().size(), 1u);
    const NumberSpan& n = s.numbers()[0];
    EXPECT_EQ(n.start, 0u);
    EXPECT_EQ(n.end, r.text.size());
    EXPECT_EQ(n.value, r.value);
    EXPECT_EQ(n.chinese, r.chinese);
    EXPECT_EQ(n.integer, r.integer);
    EXPECT_EQ(n.digits, r.digits);
    EXPECT_EQ(n.grouped, r.grouped);
    EXPECT_EQ(n.clause_comma, r.clause_comma);
  }
}

// The facts a date-time or unit grammar reads from the scan, as the header promises.
TEST(SentenceNumbers, WhatTheScanLeavesToOtherGrammars) {
  struct Row {
    std::u32string_view text;
    const char* spans;
  } rows[] = {
      {U"九点二十", "九=9 二十=20"},  // a clock time: no 9.2
      {U"零八年", ""},                // a year's last two digits
      {U"二三十人", ""},              // a rough count
      {U"一切", ""},
      {U"第三", "三=3"},
      {U"一美元", "一=1"},
      {U"两个半", "两=2"},            // the number model reads 两个半 as 2.5
      {U"廿五日", "廿五=25"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    EXPECT_EQ(debug_string(r.text, Sentence(r.text).numbers()), r.spans);
  }
}

TEST(SentenceNumbers, ClauseCommasSplitOnlyIntoNumbers) {
  struct Row {
    std::u32string_view text;
    const char* pieces;  // debug_string of the split
  } rows[] = {
      {U"20，300", "20=20 300=300"},
      {U"1,000，300米", "1,000=1000 300=300"},
      {U"20,300", "20,300=20300"},  // an ASCII comma only groups
      {U"3万4，000", "3万4=30004 000=0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    const Sentence s(r.text);
    ASSERT_FALSE(s.numbers().empty());
    EXPECT_EQ(debug_string(r.text, s.split_at_clause_commas(s.numbers()[0])), r.pieces);
  }
}

TEST(SentenceNumbers, ValueOfReadsAPartAlone) {
  const Sentence s(U"12千米和三点五万");
  EXPECT_EQ(s.value_of(0, 2), "12");   // 12 of 12千米, as if 千 did not follow
  EXPECT_EQ(s.value_of(0, 3), "12000");
  EXPECT_EQ(s.value_of(5, 8), "3.5");  // 三点五 without its 万
  EXPECT_EQ(s.value_of(4, 5), std::nullopt);
  EXPECT_EQ(s.value_of(5, 5), std::nullopt);
}

TEST(FindNumbers, LongRunsStayWhole) {
  // One run of digits or numerals is one number however long, read in one pass.
  std::u32string digits(200000, U'7');
  std::vector<NumberSpan> d = find_numbers(digits);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].end, digits.size());
  std::u32string numerals;
  for (int i = 0; i < 50000; ++i) numerals += U"一万";
  std::vector<NumberSpan> n = find_numbers(numerals);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].end, numerals.size());
}

TEST(FindNumbers, OddCodePointsKeepOffsets) {
  const std::u32string text = {U'\0', U'x', char32_t{0xD800}, U'五', U'\U0001F600', U'十', U'二'};
  std::vector<NumberSpan> n = find_numbers(text);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].start, 3u);
  EXPECT_EQ(n[1].start, 5u);
  EXPECT_EQ(n[1].value, "12");
}

}  // namespace
}  // namespace tavin::zh

namespace tavin::zh {
namespace {

// A number found in running text reads the same when it stands alone.
TEST(FindAllNumbers, EachFindingResolvesAlone) {
  const std::u32string alphabet = U"0123456789,.-e^/ 一二两三四五六七八九十百千万亿零〇廿卅点负分之又打余几个半元的";
  std::uint32_t seed = 777;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int round = 0; round < 5000; ++round) {
    std::u32string text;
    std::size_t length = next() % 16;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    for (const NumberSpan& s : find_all_numbers(text)) {
      std::u32string alone = text.substr(s.start, s.end - s.start);
      SCOPED_TRACE(text::to_utf8(text) + " | " + text::to_utf8(alone));
      EXPECT_EQ(resolve_number(alone), std::optional<std::string>(s.value));
    }
  }
}

}  // namespace
}  // namespace tavin::zh
