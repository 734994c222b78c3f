#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/utf.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

struct Case {
  const char* input;
  const char* expected;  // debug_string of the results; "" for none
};

void check(const Model& model, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(debug_string(model.parse(text::from_utf8(c.input))), c.expected);
  }
}

// Cooking measures with a fixed volume (茶匙 5 ml, 汤匙 15 ml, the cup of a
// recipe 240 ml), each after every way of counting: a numeral, a half, a
// fraction with and without 之. 碗 and 勺 hold no fixed volume.
TEST(DimensionModelTest, KitchenMeasures) {
  struct Counted {
    const char* count;
    const char* value;
  };
  const std::vector<Counted> counts = {{"两", "2"}, {"1", "1"}, {"半", "0.5"}, {"三分之一", "0.333333333333333"},
                                       {"四分一", "0.25"}, {"1/2", "0.5"}, {"一又二分之一", "1.5"}};
  const std::vector<std::pair<const char*, const char*>> units = {
      {"茶匙", "Teaspoon"}, {"小匙", "Teaspoon"}, {"汤匙", "Tablespoon"}, {"湯匙", "Tablespoon"},
      {"大匙", "Tablespoon"}, {"杯", "Cup"}};
  const auto model = make_dimension_model();
  for (const Counted& c : counts)
    for (const auto& [unit, name] : units) {
      const std::string amount = std::string(c.count) + unit;
      const std::string input = "加" + amount + "糖";
      const std::size_t length = text::from_utf8(amount).size();
      SCOPED_TRACE(input);
      EXPECT_EQ(debug_string(model->parse(text::from_utf8(input))),
                amount + "[1," + std::to_string(length) + "] " + c.value + " " + name);
    }
  check(*model, {
      {"四分一公斤", "四分一公斤[0,4] 0.25 Kilogram"},
      {"八分三升", "八分三升[0,3] 0.375 Liter"},
      {"三碗饭", ""},
      {"一勺糖", ""},
      {"世界杯", ""},
      {"三个杯子", ""},
      {"三杯鸡", ""},
      {"干杯", ""},
      {"分一杯羹", ""},
      {"五分一个", ""},      // five fen each
      {"差五分一点", ""},
  });
}

// 九十平: a floor area in square metres, where homes are talked about.
TEST(DimensionModelTest, FloorAreasInPing) {
  check(*make_dimension_model(), {
      {"三室两厅九十平", "九十平[4,6] 90 Square meter"},
      {"租了个二十平的单间", "二十平[3,5] 20 Square meter"},
      {"一百二十平左右的户型", "一百二十平[0,4] 120 Square meter"},
      {"两队2平", ""},              // a drawn score
      {"比分1比1平", ""},
      {"他考了100平均分", ""},
  });
}

// 米七, 米六五: heights that drop their 一, where a height is talked about.
TEST(DimensionModelTest, HeightsWithoutTheOne) {
  check(*make_dimension_model(), {
      {"他身高米七", "米七[3,4] 1.7 Meter"},
      {"身高米六五", "米六五[2,4] 1.65 Meter"},
      {"一个米七的女生", "米七[2,3] 1.7 Meter"},
      {"一米八的个子", "一米八[0,2] 1.8 Meter"},
      {"一米八几的个子", "一米八[0,2] 1.8 Meter"},  // 1.8-odd
      {"一亩三分地", ""},
      {"大米七斤", "七斤[2,3] 7 Jin"},
      {"玉米八个", ""},
  });
}

// A fever's tenths after 度: 三十八度五 is 38.5.
TEST(TemperatureModelTest, TenthsAfterDegree) {
  check(*make_temperature_model(), {
      {"体温38度5", "38度5[2,5] 38.5 Degree"},
      {"发烧三十八度五的高烧", "三十八度五[2,6] 38.5 Degree"},
      {"今天气温25度3月份", "25度[4,6] 25 Degree"},
      {"气温25度5分钟后", "25度[2,4] 25 Degree"},
  });
}

TEST(AgeModelTest, CountAndAHalf) {
  check(*make_age_model(), {
      {"三个半月大", "三个半月大[0,4] 3.5 Month"},
      {"宝宝两个半月大了", "两个半月大[2,6] 2.5 Month"},
      {"三个半星期大", "三个半星期大[0,5] 3.5 Week"},
      {"三个月大", "三个月大[0,3] 3 Month"},
      {"两个半小时", ""},
  });
}

TEST(AgeModelTest, Ages) {
  check(*make_age_model(), {
      {"当她五岁的时候", "五岁[2,3] 5 Year"},
      {"她已经满七周岁了", "七周岁[4,6] 7 Year"},
      {"宝宝只有十个月大", "十个月大[4,7] 10 Month"},
      {"他已经有十二周大了", "十二周大[4,7] 12 Week"},
      {"90天大的小孩", "90天大[0,3] 90 Day"},
      {"三岁半的孩子", "三岁半[0,2] 3.5 Year"},
      {"她今年兩歲", "兩歲[3,4] 2 Year"},          // traditional
      {"三十多岁", "三十多岁[0,3] 30 Year"},  // a round number and more: the round number
      {"二十来岁", "二十来岁[0,3] 20 Year"},
  });
}

// Years and months make one age in months: a year is no power of ten of them.
TEST(AgeModelTest, YearsAndMonths) {
  check(*make_age_model(), {
      {"孩子两岁三个月了", "两岁三个月[2,6] 27 Month"},
      {"一岁十一个月", "一岁十一个月[0,5] 23 Month"},
      {"十岁零三个月", "十岁零三个月[0,5] 123 Month"},
      {"两岁三个月大", "两岁三个月大[0,5] 27 Month"},
      {"两岁十二个月", "两岁[0,1] 2 Year"},   // twelve months are a year of their own
      {"三个月", ""},                          // a duration, not an age
  });
}

TEST(AgeModelTest, Halves) {
  check(*make_age_model(), {
      {"半个月大的婴儿", "半个月大[0,3] 0.5 Month"},
      {"半岁的宝宝", "半岁[0,1] 0.5 Year"},
      {"一岁半", "一岁半[0,2] 1.5 Year"},
      {"半个月后", ""},                // a duration
  });
}

TEST(AgeModelTest, NotAges) {
  check(*make_age_model(), {
      {"毛主席万岁", ""},           // a cheer
      {"三个月后再说", ""},         // a duration
      {"三个月大幅增长", ""},       // 大幅 opens the next word
      {"两周大概能完成", ""},
      {"十天大促", ""},
      {"三天大卖", ""},
      {"十二月初出生", ""},
      {"两三岁的孩子", ""},         // two or three: no one value
      {"十几岁的少年", ""},
      {"五六十岁的人", ""},
  });
}

TEST(TemperatureModelTest, Temperatures) {
  check(*make_temperature_model(), {
      {"20摄氏度", "20摄氏度[0,4] 20 C"},
      {"他烧到了39°C那么高", "39°c[4,7] 39 C"},
      {"39 ℃", "39 ℃[0,3] 39 C"},
      {"正常的温度是华氏温度98.6度", "华氏温度98.6度[6,14] 98.6 F"},
      {"华氏98度", "华氏98度[0,4] 98 F"},
      {"把温度升高5度", "5度[5,6] 5 Degree"},
      {"今天气温零下5度", "零下5度[4,7] -5 Degree"},
      {"电热水器加热到60度", "60度[7,9] 60 Degree"},
      {"零下五摄氏度", "零下五摄氏度[0,5] -5 C"},
      {"你能把华氏温度51度转换为摄氏度吗", "华氏温度51度[3,9] 51 F | 摄氏度[13,15] null C"},
      {"温度的单位是°C吗", "°c[6,7] null C"},
  });
}

// 度 and ° measure angles, spirits and electricity as often as heat.
TEST(TemperatureModelTest, DegreesThatAreNotTemperatures) {
  check(*make_temperature_model(), {
      {"把图片旋转45度", ""},
      {"这个角是45度", ""},
      {"两条线的夹角为30°", ""},
      {"一瓶52度的白酒", ""},
      {"这个月用了100度电", ""},
      {"45度角", ""},
      {"北纬30度", ""},
      {"他的近视有500度", ""},
  });
}

TEST(DimensionModelTest, Measures) {
  check(*make_dimension_model(), {
      {"如今身高168公分", "168公分[4,8] 168 Centimeter"},
      {"如今身高168CM", "168cm[4,8] 168 Centimeter"},
      {"这里水深超过250m", "250m[6,9] 250 Meter"},
      {"12千米", "12千米[0,3] 12 Kilometer"},            // 千米 takes back the 千
      {"三千比特", "三千比特[0,3] 3 Kilobit"},
      {"五十兆字节", "五十兆字节[0,4] 50 Megabyte"},
      {"三百米", "三百米[0,2] 300 Meter"},
      {"负0.2千米", "负0.2千米[0,5] -0.2 Kilometer"},
      {"两米半", "两米半[0,2] 2.5 Meter"},
      {"十五斤半", "十五斤半[0,3] 15.5 Jin"},
      {"三十两银子", "三十两[0,2] 30 Liang"},
      {"小明身高1米75", "1米75[4,7] 1.75 Meter"},
      {"一米八的个子", "一米八[0,2] 1.8 Meter"},
      {"一米八几的个子", "一米八[0,2] 1.8 Meter"},  // 1.8-odd
      {"一亩三分地", ""},
      {"1米75厘米", "1米[0,1] 1 Meter | 75厘米[2,5] 75 Centimeter"},
      {"十多公里", "十多公里[0,3] 10 Kilometer"},
      {"三千两百两", "三千两百两[0,4] 3200 Liang"},
      {"2mm", "2mm[0,2] 2 Millimeter"},
      {"長約十公釐", "十公釐[2,4] 10 Millimeter"},  // traditional
      {"下载了83MiB", "83mib[3,7] 83 Mebibyte"},
      {"5 kg", "5 kg[0,3] 5 Kilogram"},
      {"500g面粉", "500g[0,3] 500 Gram"},
      {"排量2.0L", "2.0l[2,5] 2 Liter"},
      {"100Mbps宽带", "100mbps[0,6] 100 Megabit per second"},
      {"面积120平方米", "120平方米[2,7] 120 Square meter"},
      {"100平方的房子", "100平方[0,4] 100 Square meter"},
      {"时速120公里/小时", "120公里/小时[2,9] 120 Kilometer per hour"},
      {"64位操作系统", "64位[0,2] 64 Bit"},
      {"8G内存", "8g[0,1] 8 Gigabyte"},
      {"8G+128G存储", "128g[3,6] 128 Gigabyte"},  // 8G+ may be a network: 5G+128G
      {"1T硬盘", "1t[0,1] 1 Terabyte"},
      {"一位是最小的存储单位", "一位[0,1] 1 Bit"},
  });
}

// A larger unit and a count of the next smaller one make one quantity in the
// larger unit; feet and inches (twelve to the foot) make one in inches.
TEST(DimensionModelTest, Compounds) {
  check(*make_dimension_model(), {
      {"称了四斤二两", "四斤二两[2,5] 4.2 Jin"},
      {"一斤一两", "一斤一两[0,3] 1.1 Jin"},          // 一两 alone would be "one or two"
      {"五尺三寸", "五尺三寸[0,3] 5.3 Chi"},
      {"一丈二尺三寸", "一丈二尺三寸[0,5] 1.23 Zhang"},  // a chain of three units
      {"一丈二尺三", "一丈二尺三[0,4] 1.23 Zhang"},      // the last unit implied
      {"五尺三", "五尺三[0,2] 5.3 Chi"},
      {"五尺三寸半", "五尺三寸半[0,4] 5.35 Chi"},        // half the last unit named
      {"二两半", "二两半[0,2] 2.5 Liang"},
      {"五斤半的鱼", "五斤半[0,2] 5.5 Jin"},
      {"他身高一米七五", "一米七五[3,6] 1.75 Meter"},
      {"身高5'11\"", "5'11\"[2,6] 71 Inch"},
      {"5'11\"", "5'11\"[0,4] 71 Inch"},              // the inches speak for the feet
      {"身高5’11”", "5’11”[2,6] 71 Inch"},              // as a Chinese keyboard types them
      {"5英尺11英寸", "5英尺11英寸[0,6] 71 Inch"},
      {"六呎二吋", "六呎二吋[0,3] 74 Inch"},
      // A count of one larger unit or more is no part of it.
      {"五尺十二寸", "五尺[0,1] 5 Chi | 十二寸[2,4] 12 Cun"},
      {"5英尺12英寸", "5英尺[0,2] 5 Foot | 12英寸[3,6] 12 Inch"},
      // The smaller unit's own word still holds it back.
      {"五尺三寸金莲", "五尺[0,1] 5 Chi"},
      {"三斤二两个", "三斤[0,1] 3 Jin"},
      // After 斤 a digit is as often a price (鸡蛋一斤五 is five yuan a jin).
      {"鸡蛋一斤五", "一斤[2,3] 1 Jin"},
      {"三尺二十", "三尺[0,1] 3 Chi"},
  });
}

TEST(DimensionModelTest, HeightsWithoutTheirOne) {
  check(*make_dimension_model(), {
      {"身高米七五", "米七五[2,4] 1.75 Meter"},
      {"他身高米八", "米八[3,4] 1.8 Meter"},
      {"一个米七的女生", "米七[2,3] 1.7 Meter"},
      {"大米七斤", "七斤[2,3] 7 Jin"},       // rice
      {"小米八性价比高", ""},                 // a phone
      {"米七五", ""},                        // nothing says it is a height
      {"身高米三", ""},                      // 1.3 m is a child's height, never written so
      {"一米七五", "一米七五[0,3] 1.75 Meter"},
  });
}

// ' and " are feet and inches only where the sentence is about what they measure.
TEST(DimensionModelTest, FootAndInchMarks) {
  check(*make_dimension_model(), {
      {"他身高6'", "6'[3,4] 6 Foot"},
      {"27\" 显示器", "27\"[0,2] 27 Inch"},
      {"买了一台55\"电视", "55\"[4,6] 55 Inch"},
      {"换了17″轮毂", "17″[2,4] 17 Inch"},
      {"６'", ""},
      {"27\"", ""},
      {"他说\"5\"", ""},
      {"请在单元格中输入\"27\"", ""},
      {"配速5'11\"", ""},                    // minutes and seconds a kilometre
      {"视频第5'11\"处", ""},
      {"北纬39°54'27\"", ""},                 // arc minutes and seconds
      {"iPhone 6's camera", ""},
      {"=Sheet1!$A$1'", ""},
  });
}

TEST(DimensionModelTest, Halves) {
  check(*make_dimension_model(), {
      {"加半升水", "半升[1,2] 0.5 Liter"},
      {"半公斤", "半公斤[0,2] 0.5 Kilogram"},
      {"半英寸", "半英寸[0,2] 0.5 Inch"},
      {"半米", "半米[0,1] 0.5 Meter"},
      {"三分之一升", "三分之一升[0,4] 0.333333333333333 Liter"},
      // 杯 is the cup of a recipe, 240 ml (碗 and 勺 hold no fixed volume).
      {"三分之一杯", "三分之一杯[0,4] 0.333333333333333 Cup"},
      {"半杯水", "半杯[0,1] 0.5 Cup"},
      {"一半公斤", ""},
      {"大半斤", ""},
      {"半导体", ""},
      {"半天", ""},
  });
}

// 一两 is "one or two" (一两天, 一两个) unless what follows is weighed in taels.
TEST(DimensionModelTest, OneTael) {
  check(*make_dimension_model(), {
      {"一两银子", "一两[0,1] 1 Liang"},
      {"三两银子", "三两[0,1] 3 Liang"},
      {"二两白酒", "二两[0,1] 2 Liang"},
      {"一两重", "一两[0,1] 1 Liang"},
      {"一两天", ""},
      {"一两个", ""},
      {"一两酒店", ""},
      {"一两银行", ""},
      {"喝了一两杯", ""},
  });
}

TEST(DimensionModelTest, TraditionalForms) {
  check(*make_dimension_model(), {
      {"三公裏", "三公裏[0,2] 3 Kilometer"},
      {"五裏路", "五裏[0,1] 5 Li"},
      {"三呎", "三呎[0,1] 3 Foot"},
      {"五吋", "五吋[0,1] 5 Inch"},
      {"二兩", "二兩[0,1] 2 Liang"},
      {"三公尺", "三公尺[0,2] 3 Meter"},
      {"兩公升", "兩公升[0,2] 2 Liter"},
      {"五加侖", "五加侖[0,2] 5 Gallon"},
      {"十釐米", "十釐米[0,2] 10 Centimeter"},
      {"三公噸", "三公噸[0,2] 3 Ton"},
      {"十英裏", "十英裏[0,2] 10 Mile"},
      {"一品脫", "一品脫[0,2] 1 Pint"},
      {"時速90公里/小時", "90公里/小時[2,8] 90 Kilometer per hour"},
      {"64位元處理器", "64位元[0,3] 64 Bit"},
      {"這三年裏", ""},                      // 裏 is 'inside'
      {"三位元老", ""},                      // three veterans
  });
}

// Characters that are units in one word and something else in the next.
TEST(DimensionModelTest, NotMeasures) {
  check(*make_dimension_model(), {
      {"两个人", ""},
      {"两者之间", ""},
      {"一两个人", ""},          // one or two people
      {"三两天就好", ""},
      {"两两相对", ""},
      {"一位名叫杰克的男生", ""},
      {"三位专家", ""},
      {"系统里来了一位新同事", ""},
      {"请输入6位密码", ""},
      {"保留两位小数", ""},
      {"这是一个8位数", ""},
      {"5G网络", ""},
      {"5g网络", ""},
      {"5M带宽", ""},
      {"2.0T发动机", ""},
      {"这里有三里屯", ""},
      {"千里之外", ""},
      {"求2平方根", ""},
      {"dimension是什么意思", ""},
      {"今天2:00 pm, 你将会收到一个惊喜！", ""},
      {"维生素B12", ""},
      {"融资$5m", ""},              // five million dollars
      {"半斤八两", ""},             // set phrases
      {"寸步难行", ""},
      {"三寸不烂之舌", ""},
      {"四两拨千斤", ""},
      {"七尺男儿", ""},
      {"三角形", ""},
      {"45度角", ""},
  });
}

// Chinese shopping and technical text writes many units in English, with or
// without a space, in any case, abbreviations with or without their dot.
TEST(DimensionModelTest, EnglishUnits) {
  check(*make_dimension_model(), {
      {"他身高6 feet", "6 feet[3,8] 6 Foot"},
      {"一根10 foot的梯子", "10 foot[2,8] 10 Foot"},
      {"6FT高的围栏", "6ft[0,2] 6 Foot"},
      {"层高9 ft.", "9 ft[2,5] 9 Foot"},                   // the full stop stays outside
      {"屏幕3 inches宽", "3 inches[2,9] 3 Inch"},
      {"27in显示器", "27in[0,3] 27 Inch"},
      {"对角线 6.7 in.", "6.7 in[4,9] 6.7 Inch"},
      {"他身高5 ft 6 in", "5 ft[3,6] 5 Foot | 6 in[8,11] 6 Inch"},
      {"12 in x 8 in的相框", "12 in[0,4] 12 Inch | 8 in[8,11] 8 Inch"},  // x: times, not a word
      {"1200sqft的房子", "1200sqft[0,7] 1200 Square foot"},
      {"跑了5 miles", "5 miles[2,8] 5 Mile"},
      {"还剩3 yards布", "3 yards[2,8] 3 Yard"},
      {"每袋5 pounds的面粉", "5 pounds[2,9] 5 Pound"},   // no money in sight: a weight
      {"重5 LBS", "5 lbs[1,5] 5 Pound"},
      {"净重8 Lbs.", "8 lbs[2,6] 8 Pound"},
      {"一杯12 oz", "12 oz[2,6] 12 Ounce"},
      {"16 fl oz的瓶子", "16 fl oz[0,7] 16 Fluid ounce"},
      {"油箱2 gallons", "2 gallons[2,10] 2 Gallon"},
      {"5 gal.的桶", "5 gal[0,4] 5 Gallon"},
      {"全程100 kilometres", "100 kilometres[2,15] 100 Kilometer"},
      {"5kg大米", "5kg[0,2] 5 Kilogram"},
      {"2.5 L的锅", "2.5 l[0,4] 2.5 Liter"},
      {"一间1,200 sq ft的公寓", "1,200 sq ft[2,12] 1200 Square foot"},
      {"时速60 miles per hour", "60 miles per hour[2,18] 60 Mile per hour"},
      {"载重3 tonnes", "3 tonnes[2,9] 3 Ton"},
  });
}

TEST(DimensionModelTest, EnglishWordsThatAreNotUnits) {
  check(*make_dimension_model(), {
      {"10 footnotes", ""},               // a unit must be the whole word
      {"5 incheson", ""},
      {"3 in 1数据线", ""},               // the English preposition
      {"3in1数据线", ""},
      {"三in一咖啡", ""},
      {"5 in stock", ""},
      {"3 in xbox", ""},
      {"Top 10 in 2020", ""},
      {"排名前3 in 亚洲", ""},
      {"一张5 pounds的英镑纸币", ""},     // the sentence speaks of British money
      {"这本书卖5 pounds (GBP)", ""},
      {"£5", ""},                          // money, for the currency model
      {"2 mi 是多少", ""},                // mi: Xiaomi's Mi or a note as often as miles
      {"字号12 pt", ""},                  // a font size, not a pint
      {"3-in-1", ""},
  });
}

}  // namespace
}  // namespace tavin::zh
