#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/fold.h"
#include "core/text/utf.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

struct Case {
  const char* input;
  const char* expected;  // debug_string of the results; "" for none
};

class IntervalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    currency_ = make_currency_model().release();
    age_ = make_age_model().release();
    temperature_ = make_temperature_model().release();
    dimension_ = make_dimension_model().release();
  }
  static void TearDownTestSuite() {
    for (Model* m : {currency_, age_, temperature_, dimension_}) delete m;
  }
  static void check(const Model* model, const std::vector<Case>& cases) {
    ParseContext context;
    context.options = kUnitIntervals;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.input);
      EXPECT_EQ(debug_string(model->parse(text::from_utf8(c.input), context)), c.expected);
    }
  }
  static inline Model* currency_ = nullptr;
  static inline Model* age_ = nullptr;
  static inline Model* temperature_ = nullptr;
  static inline Model* dimension_ = nullptr;
};

TEST_F(IntervalTest, RangesWithTheUnitAfterTheSecondNumber) {
  check(dimension_, {
      {"这种鱼长2.5~4.8米", "2.5~4.8米[4,11] null Meter from=2.5 to=4.8"},
      {"三至四公升", "三至四公升[0,4] null Liter from=3 to=4"},
      {"两到三米", "两到三米[0,3] null Meter from=2 to=3"},
      {"3-5米", "3-5米[0,3] null Meter from=3 to=5"},
      {"20～30米", "20~30米[0,5] null Meter from=20 to=30"},   // full-width tilde
      {"20〜30厘米", "20〜30厘米[0,6] null Centimeter from=20 to=30"},
      {"20 - 30 公里", "20 - 30 公里[0,9] null Kilometer from=20 to=30"},
      {"从3到5公里", "从3到5公里[0,5] null Kilometer from=3 to=5"},
      {"3到5千米", "3到5千米[0,4] null Kilometer from=3 to=5"},  // 千 belongs to the unit: no shared scale
  });
  check(currency_, {
      {"预计投资5到10亿元", "5到10亿元[4,9] null Chinese yuan CNY from=500000000 to=1000000000"},
      {"3到5万元", "3到5万元[0,4] null Chinese yuan CNY from=30000 to=50000"},
      {"1.5-2万元", "1.5-2万元[0,6] null Chinese yuan CNY from=15000 to=20000"},
      {"五到十万元", "五到十万元[0,4] null Chinese yuan CNY from=50000 to=100000"},
      {"二到三百万元", "二到三百万元[0,5] null Chinese yuan CNY from=2000000 to=3000000"},
      {"3000到5万元", "3000到5万元[0,7] null Chinese yuan CNY from=3000 to=50000"},  // no lead to share
      {"三到五十元", "三到五十元[0,4] null Chinese yuan CNY from=3 to=50"},          // 十 is shared by none
      {"月薪8000-12000元", "8000-12000元[2,12] null Chinese yuan CNY from=8000 to=12000"},
      {"1万-2万元", "1万-2万元[0,5] null Chinese yuan CNY from=10000 to=20000"},  // the hyphen is no sign
      {"人民币20到30元", "人民币20到30元[0,8] null Chinese yuan CNY from=20 to=30"},
  });
  check(age_, {
      {"70 - 90天大的小孩", "70 - 90天大[0,8] null Day from=70 to=90"},
      {"年龄在18至35周岁之间", "在18至35周岁之间[2,11] null Year from=18 to=35"},
      {"18到60岁之间", "18到60岁之间[0,7] null Year from=18 to=60"},
  });
  check(temperature_, {
      {"气温20到25摄氏度", "20到25摄氏度[2,9] null C from=20 to=25"},
      {"零下3到5度", "零下3到5度[0,5] null Degree from=-5 to=-3"},  // 零下 is shared, like a scale
  });
}

TEST_F(IntervalTest, RangesWithTheUnitOnBothEnds) {
  check(currency_, {
      {"三块五到四块二", "三块五到四块二[0,6] null Chinese yuan CNY from=3.5 to=4.2"},
      {"5元到10元", "5元到10元[0,5] null Chinese yuan CNY from=5 to=10"},
      {"$20-$30", "$20-$30[0,6] null Dollar from=20 to=30"},
      {"$20-30", "$20-30[0,5] null Dollar from=20 to=30"},  // the symbol before the first number only
  });
  check(dimension_, {
      {"3米-5米", "3米-5米[0,4] null Meter from=3 to=5"},
      {"从3米到5米", "从3米到5米[0,5] null Meter from=3 to=5"},
      {"在3米和5米之间", "在3米和5米之间[0,7] null Meter from=3 to=5"},
      {"从3米和5米之间", "从3米和5米之间[0,7] null Meter from=3 to=5"},  // 从 taken before 之间 too
      {"3米到5公里", "3米[0,1] 3 Meter | 5公里[3,5] 5 Kilometer"},  // two units: two amounts
  });
  check(temperature_, {
      {"20℃~25℃", "20℃~25℃[0,6] null C from=20 to=25"},
      {"气温在-5℃~5℃之间", "在-5℃~5℃之间[2,10] null C from=-5 to=5"},
      {"零下5度到零下10度", "零下5度到零下10度[0,9] null Degree from=-10 to=-5"},  // ends in order
  });
}

// A lower and an upper bound one after the other are a range, whose
// interval says which ends are in.
TEST_F(IntervalTest, TwoBoundsMakeARange) {
  check(age_, {
      {"招聘18岁以上60岁以下的员工", "18岁以上60岁以下[2,11] null Year from=18 to=60 interval=(18,60)"},
      {"至少18岁且不超过35周岁", "至少18岁且不超过35周岁[0,12] null Year from=18 to=35 interval=[18,35]"},
  });
  check(dimension_, {
      {"大于10米小于20米", "大于10米小于20米[0,9] null Meter from=10 to=20 interval=(10,20)"},
      {"最多5米最少2米", "最多5米最少2米[0,7] null Meter from=2 to=5 interval=[2,5]"},  // upper bound first
  });
}

TEST_F(IntervalTest, RoughNumerals) {
  check(dimension_, {
      {"三四米", "三四米[0,2] null Meter from=3 to=4"},
      {"二三十米", "二三十米[0,3] null Meter from=20 to=30"},
      {"十几公斤", "十几公斤[0,3] null Kilogram from=11 to=19"},
      {"两三千米", "两三千米[0,3] null Meter from=2000 to=3000"},
      {"一两米", "一两米[0,2] null Meter from=1 to=2"},
      {"一两白酒", "一两[0,1] 1 Liang"},  // one tael: 两 is the unit
  });
  check(age_, {
      {"十几岁的少年", "十几岁[0,2] null Year from=11 to=19"},
      {"二十几岁", "二十几岁[0,3] null Year from=21 to=29"},
      {"十七八岁", "十七八岁[0,3] null Year from=17 to=18"},
      {"七八十岁的老人", "七八十岁[0,3] null Year from=70 to=80"},
      {"孩子们五六岁", "五六岁[3,5] null Year from=5 to=6"},
  });
  check(currency_, {
      {"三四百元", "三四百元[0,3] null Chinese yuan CNY from=300 to=400"},
      {"十几万元", "十几万元[0,3] null Chinese yuan CNY from=110000 to=190000"},
      {"价格一百二三十元", "一百二三十元[2,7] null Chinese yuan CNY from=120 to=130"},
  });
  check(temperature_, {
      {"零下十几度", "零下十几度[0,4] null Degree from=-19 to=-11"},
  });
}

TEST_F(IntervalTest, Bounds) {
  check(dimension_, {
      {"至少七公斤", "至少七公斤[0,4] 7 Kilogram Mod=more interval=[7,)"},
      {"起码三米", "起码三米[0,3] 3 Meter Mod=more interval=[3,)"},
      {"距离不少于100米", "不少于100米[2,8] 100 Meter Mod=more interval=[100,)"},
      {"重量超过了50公斤", "超过了50公斤[2,8] 50 Kilogram Mod=more interval=(50,)"},
      {"多于5米", "多于5米[0,3] 5 Meter Mod=more interval=(5,)"},
      {"身高1.8米以上", "1.8米以上[2,7] 1.8 Meter Mod=more interval=(1.8,)"},
      {"5米或以上", "5米或以上[0,4] 5 Meter Mod=more interval=[5,)"},
      {"超过5米以上", "超过5米以上[0,5] 5 Meter Mod=more interval=(5,)"},  // said twice: one bound
      {"最多三公里", "最多三公里[0,4] 3 Kilometer Mod=less interval=(,3]"},
      {"体重不超过100公斤", "不超过100公斤[2,9] 100 Kilogram Mod=less interval=(,100]"},
      {"不到5米", "不到5米[0,3] 5 Meter Mod=less interval=(,5)"},
      {"5米不到", "5米不到[0,3] 5 Meter Mod=less interval=(,5)"},
      {"低于2米", "低于2米[0,3] 2 Meter Mod=less interval=(,2)"},
      {"小于或等于3米", "小于或等于3米[0,6] 3 Meter Mod=less interval=(,3]"},
      {"至少5米以下", "至少5米[0,3] 5 Meter Mod=more interval=[5,)"},  // contradictory: the first word
      {"比5米长", "比5米长[0,3] 5 Meter Mod=more interval=(5,)"},
      {"比两公斤轻", "比两公斤轻[0,4] 2 Kilogram Mod=less interval=(,2)"},
  });
  check(age_, {
      {"18岁以下的儿童", "18岁以下[0,4] 18 Year Mod=less interval=(,18)"},
      {"他比30岁大", "比30岁大[1,5] 30 Year Mod=more interval=(30,)"},
      // 年满 (having reached) is a bound of its own, the age included; the first word is kept.
      {"年满18周岁以上", "年满18周岁以上[0,7] 18 Year Mod=more interval=[18,)"},
  });
  check(currency_, {
      {"100元以内", "100元以内[0,5] 100 Chinese yuan CNY Mod=less interval=(,100]"},
      {"至多$20", "至多$20[0,4] 20 Dollar Mod=less interval=(,20]"},
  });
  check(temperature_, {
      {"气温大于或等于30度", "大于或等于30度[2,9] 30 Degree Mod=more interval=[30,)"},
      {"今天最高气温35度以上", "35度以上[6,10] 35 Degree Mod=more interval=(35,)"},
      {"低于零下5度", "低于零下5度[0,5] -5 Degree Mod=less interval=(,-5)"},
  });
}

// Speeds after their word (时速60公里) take bounds and ranges as lengths do.
TEST_F(IntervalTest, SpeedRangesAndBounds) {
  check(dimension_, {
      {"时速60到80公里", "60到80公里[2,8] null Kilometer per hour from=60 to=80"},
      {"时速60~80km", "60~80km[2,8] null Kilometer per hour from=60 to=80"},
      {"风速超过20米", "超过20米[2,6] 20 Meter per second Mod=more interval=(20,)"},
      {"车速不到30公里", "不到30公里[2,7] 30 Kilometer per hour Mod=less interval=(,30)"},
      {"时速120公里以上", "时速120公里以上[0,8] 120 Kilometer per hour Mod=more interval=(120,)"},
      {"全程60到80公里", "60到80公里[2,8] null Kilometer from=60 to=80"},  // a distance
  });
}

TEST_F(IntervalTest, Approximations) {
  check(currency_, {
      {"约30元左右", "约30元左右[0,5] 30 Chinese yuan CNY Mod=approx"},
      {"每公斤售价约为12元左右", "约为12元左右[5,11] 12 Chinese yuan CNY Mod=approx"},
      {"他花了一百多元", "一百多元[3,6] 100 Chinese yuan CNY Mod=approx"},
      {"100余元", "100余元[0,4] 100 Chinese yuan CNY Mod=approx"},
      {"100多万元", "100多万元[0,5] 1000000 Chinese yuan CNY Mod=approx"},  // 多 inside the number
      {"三十余万元", "三十余万元[0,4] 300000 Chinese yuan CNY Mod=approx"},
      {"这个三块多", "三块多[2,4] 3 Chinese yuan CNY Mod=approx"},
  });
  check(dimension_, {
      {"全程约5公里", "约5公里[2,5] 5 Kilometer Mod=approx"},
      {"大约三十米", "大约三十米[0,4] 30 Meter Mod=approx"},
      {"三十多米", "三十多米[0,3] 30 Meter Mod=approx"},
      {"三十余米", "三十余米[0,3] 30 Meter Mod=approx"},
      {"三十来米", "三十来米[0,3] 30 Meter Mod=approx"},
      {"30多米", "30多米[0,3] 30 Meter Mod=approx"},
      {"将近两米", "将近两米[0,3] 2 Meter Mod=approx"},
      {"近5米", "近5米[0,2] 5 Meter Mod=approx"},
      {"两米多", "两米多[0,2] 2 Meter Mod=approx"},
      {"5米上下", "5米上下[0,3] 5 Meter Mod=approx"},
      {"约3到5米", "约3到5米[0,4] null Meter from=3 to=5 Mod=approx"},  // a range, said roughly
      {"3到5米左右", "3到5米左右[0,5] null Meter from=3 to=5 Mod=approx"},
      {"大概七八十米高", "大概七八十米[0,5] null Meter from=70 to=80 Mod=approx"},
      {"大约超过5米", "大约超过5米[0,5] 5 Meter Mod=more interval=(5,)"},  // the bound says more
  });
  check(age_, {
      {"他大概三十岁左右", "大概三十岁左右[1,7] 30 Year Mod=approx"},
      {"二十来岁", "二十来岁[0,3] 20 Year Mod=approx"},
  });
  check(temperature_, {
      {"明天气温将近40度", "将近40度[4,8] 40 Degree Mod=approx"},
  });
}

// Texts that must yield nothing, or plain amounts, with the readings on.
// Bounds written the everyday way: 起 after the amount, 年满 and 满 before it
// (the amount included), 不满 (under it); two bounds apart by a full-width comma.
TEST_F(IntervalTest, EverydayBounds) {
  check(currency_, {
      {"2999元起", "2999元起[0,5] 2999 Chinese yuan CNY Mod=more interval=[2999,)"},
      {"售价2999元起步", "2999元起步[2,8] 2999 Chinese yuan CNY Mod=more interval=[2999,)"},
      {"满100元减20元", "满100元[0,4] 100 Chinese yuan CNY Mod=more interval=[100,) | 20元[6,8] 20 Chinese yuan CNY"},
      {"5元起到10元", "5元[0,1] 5 Chinese yuan CNY | 10元[4,6] 10 Chinese yuan CNY"},
      {"人民币100到200", "人民币100到200[0,9] null Chinese yuan CNY from=100 to=200"},
      {"1万-2万元", "1万-2万元[0,5] null Chinese yuan CNY from=10000 to=20000"},
      {"100元-200元", "100元-200元[0,8] null Chinese yuan CNY from=100 to=200"},
      {"港币100至200元", "港币100至200元[0,9] null Hong Kong dollar HKD from=100 to=200"},
      {"港币100元至200元", "港币100元至200元[0,10] null Hong Kong dollar HKD from=100 to=200"},
      {"三毛到五毛钱", "三毛到五毛钱[0,5] null Jiao from=3 to=5"},
      {"五到十块", "五到十块[0,3] null Chinese yuan CNY from=5 to=10"},
      {"五块到十块", "五块到十块[0,4] null Chinese yuan CNY from=5 to=10"},
      {"我们走到一块", ""},  // together
  });
  check(age_, {
      {"年满18周岁", "年满18周岁[0,5] 18 Year Mod=more interval=[18,)"},
      {"年滿十八歲", "年滿十八歲[0,4] 18 Year Mod=more interval=[18,)"},
      {"满18岁可以报名", "满18岁[0,3] 18 Year Mod=more interval=[18,)"},
      {"不满18岁", "不满18岁[0,4] 18 Year Mod=less interval=(,18)"},
      {"3岁起", "3岁起[0,2] 3 Year Mod=more interval=[3,)"},
      {"三十岁出头", "三十岁出头[0,4] 30 Year Mod=more interval=(30,)"},
      {"刚满18岁", "18岁[2,4] 18 Year"},           // just eighteen
      {"未满三岁的孩子", "未满三岁[0,3] 3 Year Mod=less interval=(,3)"},
      {"充满18岁的活力", "18岁[2,4] 18 Year"},
      {"18岁以上，60岁以下", "18岁以上，60岁以下[0,10] null Year from=18 to=60 interval=(18,60)"},
      {"18岁以上,60岁以下", "18岁以上,60岁以下[0,10] null Year from=18 to=60 interval=(18,60)"},
  });
}

// 三五 (three to five) and 几十, 数百 (two to nine tens or hundreds) are rough numerals too.
TEST_F(IntervalTest, RoughNumeralsOfEverydaySpeech) {
  check(dimension_, {
      {"三五米", "三五米[0,2] null Meter from=3 to=5"},
      {"几十米", "几十米[0,2] null Meter from=20 to=90"},
      {"几百公里", "几百公里[0,3] null Kilometer from=200 to=900"},
      {"三五成群", ""},
      {"3点几千克", ""},  // 3.x kg: 几千克 is no thousands of grams
  });
  check(currency_, {
      {"几十块钱", "几十块钱[0,3] null Chinese yuan CNY from=20 to=90"},
      {"数百元", "数百元[0,2] null Chinese yuan CNY from=200 to=900"},
      {"几十万元", "几十万元[0,3] null Chinese yuan CNY from=200000 to=900000"},
      {"十几万元", "十几万元[0,3] null Chinese yuan CNY from=110000 to=190000"},
  });
}

TEST_F(IntervalTest, NotIntervals) {
  check(dimension_, {
      {"两个人", ""},
      {"三角形", ""},
      {"一两个人", ""},
      {"3到5个苹果", ""},                  // a count, no unit
      {"2001-2002年", ""},                 // years
      {"1.2-1.5版", ""},                   // versions
      {"电话010-12345678", ""},
      {"第三四名", ""},
      {"一二三四米", "一二三四米[0,4] 1234 Meter"},  // digits read one by one, as without the readings
      {"1-2-3米", "3米[4,5] 3 Meter"},               // a list of numbers
      {"1到2到3米", "3米[4,5] 3 Meter"},
      {"2020-10-20米", "20米[8,10] 20 Meter"},       // a date before
      {"010-12345米", "12345米[4,9] 12345 Meter"},   // a code with a leading zero
      {"5到3米", "3米[2,3] 3 Meter"},                 // written high to low
      {"3米和5米", "3米[0,1] 3 Meter | 5米[3,4] 5 Meter"},  // 和 without 之间
      {"10岁到20米之间", "20米[4,6] 20 Meter"},
      {"节约5元钱买5米布", "5米[6,7] 5 Meter"},
      {"附近3公里", "3公里[2,4] 3 Kilometer"},
      {"最近3公里", "3公里[2,4] 3 Kilometer"},
      {"上下5米", "5米[2,3] 5 Meter"},           // 上下 after the amount only
      {"7<6米", "6米[2,3] 6 Meter"},             // compares two numbers
      {"等于5米", "5米[2,3] 5 Meter"},
      {"不等于5米", "5米[3,4] 5 Meter"},
      // An empty range stays two bounds.
      {"大于50米小于12米", "大于50米[0,4] 50 Meter Mod=more interval=(50,) | 小于12米[5,9] 12 Meter Mod=less interval=(,12)"},
      {"大于5米小于12公斤", "大于5米[0,3] 5 Meter Mod=more interval=(5,) | 小于12公斤[4,9] 12 Kilogram Mod=less interval=(,12)"},
  });
  check(currency_, {
      {"一元二次方程", ""},
      {"这件事十分重要", ""},
      {"=$A$1+$B$2", ""},
      {"节约5元", "5元[2,3] 5 Chinese yuan CNY"},
      {"找不到5元", "5元[3,4] 5 Chinese yuan CNY"},  // 不到 ends 找不到
      {"比5元贵3元", "5元[1,2] 5 Chinese yuan CNY | 3元[4,5] 3 Chinese yuan CNY"},  // a difference
      {"每天花5元上下班", "5元[3,4] 5 Chinese yuan CNY"},  // the commute, no approximation
      {"1.2-1.5版", ""},
      {"2001-2002年", ""},
  });
  check(age_, {
      {"10岁到20岁之间的关系", "10岁[0,2] 10 Year | 20岁[4,6] 20 Year"},
      {"2001-2002年", ""},
  });
  check(temperature_, {
      {"45度角", ""},
      {"把图片旋转30到45度", ""},
  });
}

// The readings change nothing unless asked for.
TEST_F(IntervalTest, OffByDefault) {
  EXPECT_EQ(debug_string(dimension_->parse(U"2.5~4.8米")), "4.8米[4,7] 4.8 Meter");
  EXPECT_EQ(debug_string(dimension_->parse(U"至少七公斤")), "七公斤[2,4] 7 Kilogram");
  EXPECT_EQ(debug_string(age_->parse(U"十几岁")), "");
  EXPECT_EQ(debug_string(currency_->parse(U"三块五到四块二")),
            "三块五[0,2] 3.5 Chinese yuan CNY | 四块二[4,6] 4.2 Chinese yuan CNY");
}

// Whatever the text, the readings give results that point at their own
// characters, in order and without overlap, each a range with rising ends or
// an amount: random texts over the characters they react to.
TEST_F(IntervalTest, ResultsPointAtTheirCharacters) {
  const std::u32string alphabet =
      U"0123456789.-~ 　，零一二两三四五六七八九十百千万几多余来元块$美岁度零下米公里斤到至和之间从在以上下内"
      U"或不到超过少最约近左右附节\u0000\xD800";
  std::mt19937 rng(20261219);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 30);
  ParseContext context;
  context.options = kUnitIntervals;
  for (int round = 0; round < 3000; ++round) {
    std::u32string input;
    for (std::size_t n = length(rng); n > 0; --n) input.push_back(alphabet[pick(rng)]);
    SCOPED_TRACE(text::to_utf8(input));
    const std::u32string lowered = text::fold(input, text::kQ2BLowerFold);
    for (const Model* model : {currency_, age_, temperature_, dimension_}) {
      std::size_t next_free = 0;
      for (const Result& r : model->parse(input, context)) {
        ASSERT_LE(r.start, r.end);
        ASSERT_LT(r.end, input.size());
        EXPECT_GE(r.start, next_free);
        EXPECT_EQ(r.text, lowered.substr(r.start, r.end - r.start + 1));
        next_free = r.end + 1;
        if (const std::string* from = r.resolution.find("from")) {
          EXPECT_TRUE(r.resolution.entry("value")->is_null());
          EXPECT_LT(std::stod(*from), std::stod(*r.resolution.find("to")));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavin::zh
