// The date-time model by dimension, each group a table of our own sentences
// with the findings they must give in a compact form, and a table of texts
// that must give nothing. A finding prints as
//   text@start type timex=value           (a point)
//   text@start type timex=start..end      (a range)
// with several readings joined by " ; " and findings by " | ".
#include "core/zh/datetime/datetime_model.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::zh {
namespace {

using namespace std::chrono;

// Monday 2016-11-07 14:07:00, the reference of every table unless a row says otherwise.
local_seconds at(int y, int m, int d, int h = 0, int mi = 0) {
  return local_days{year{y} / m / d} + hours{h} + minutes{mi};
}
const local_seconds kMonday = at(2016, 11, 7, 14, 7);

std::string str(const Value* v) { return v && v->string() ? *v->string() : "?"; }

std::string describe(const std::vector<Result>& results) {
  std::string out;
  for (const Result& r : results) {
    if (!out.empty()) out += " | ";
    out += text::to_utf8(r.text) + "@" + std::to_string(r.start) + " " + r.type_name.substr(r.type_name.find('.') + 1);
    const Value* values = r.resolution.entry("values");
    std::string readings;
    for (const Value& v : values && values->list() ? *values->list() : Value::List{}) {
      const Value::Map& m = *v.map();
      if (!readings.empty()) readings += " ;";
      readings += " " + str(find_entry(m, "timex"));
      if (const Value* mod = find_entry(m, "Mod")) readings += " " + str(mod);
      if (find_entry(m, "value")) readings += "=" + str(find_entry(m, "value"));
      else readings += "=" + (find_entry(m, "start") ? str(find_entry(m, "start")) : "") + ".." +
                       (find_entry(m, "end") ? str(find_entry(m, "end")) : "");
    }
    out += readings;
  }
  return out;
}

std::string parse(const char* text, local_seconds reference = kMonday) {
  static const auto model = make_datetime_model();
  ParseContext context;
  context.reference = reference;
  return describe(model->parse(text::from_utf8(text), context));
}

struct Row {
  const char* text;
  const char* expected;
};

void check(const std::vector<Row>& rows, local_seconds reference = kMonday) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse(row.text, reference), row.expected);
  }
}

TEST(DateTimeModel, AbsoluteDates) {
  check({
      {"会议定于2016年11月7日召开", "2016年11月7日@4 date 2016-11-07=2016-11-07"},
      {"十一月七号见", "十一月七号@0 date XXXX-11-07=2016-11-07 ; XXXX-11-07=2016-11-07"},
      {"二〇一六年", "二〇一六年@0 daterange 2016=2016-01-01..2017-01-01"},
      {"2016-11-07", "2016-11-07@0 date 2016-11-07=2016-11-07"},
      {"２０１６／１１／０７", "2016/11/07@0 date 2016-11-07=2016-11-07"},
      {"2016.11.07发布", "2016.11.07@0 date 2016-11-07=2016-11-07"},
      {"12月5日", "12月5日@0 date XXXX-12-05=2015-12-05 ; XXXX-12-05=2016-12-05"},
      {"7日", "7日@0 date XXXX-XX-07=2016-11-07 ; XXXX-XX-07=2016-11-07"},
      // a two-digit year with a leading zero, or before a month
      {"09年毕业", "09年@0 daterange 2009=2009-01-01..2010-01-01"},
      {"99年3月", "99年3月@0 daterange 1999-03=1999-03-01..1999-04-01"},
      {"2017年第二季度", "2017年第二季度@0 daterange (2017-04-01,2017-07-01,P3M)=2017-04-01..2017-07-01"},
  });
}

TEST(DateTimeModel, RelativeDates) {
  check({
      {"今天", "今天@0 date 2016-11-07=2016-11-07"},
      {"大后天出发", "大后天@0 date 2016-11-10=2016-11-10"},
      {"前天", "前天@0 date 2016-11-05=2016-11-05"},
      {"明日", "明日@0 date 2016-11-08=2016-11-08"},
      {"上周一", "上周一@0 date 2016-10-31=2016-10-31"},
      {"下星期天", "下星期天@0 date 2016-11-20=2016-11-20"},
      {"下下周", "下下周@0 daterange 2016-W47=2016-11-21..2016-11-28"},
      {"上个月", "上个月@0 daterange 2016-10=2016-10-01..2016-11-01"},
      {"去年", "去年@0 daterange 2015=2015-01-01..2016-01-01"},
      {"三天后", "三天后@0 date 2016-11-10=2016-11-10"},
      {"两周前", "两周前@0 date 2016-10-24=2016-10-24"},
      {"半小时后", "半小时后@0 datetime 2016-11-07=2016-11-07 14:37:00"},
      {"最近三天", "最近三天@0 daterange (2016-11-04,2016-11-07,P3D)=2016-11-04..2016-11-07"},
      {"这周末", "这周末@0 daterange 2016-W45-WE=2016-11-12..2016-11-14"},
  });
}

TEST(DateTimeModel, Weekdays) {
  check({
      {"周三", "周三@0 date XXXX-WXX-3=2016-11-02 ; XXXX-WXX-3=2016-11-09"},
      {"礼拜天", "礼拜天@0 date XXXX-WXX-7=2016-11-06 ; XXXX-WXX-7=2016-11-13"},
      {"週五", "週五@0 date XXXX-WXX-5=2016-11-04 ; XXXX-WXX-5=2016-11-11"},
      {"禮拜一", "禮拜一@0 date XXXX-WXX-1=2016-11-07 ; XXXX-WXX-1=2016-11-07"},
  });
}

TEST(DateTimeModel, TimesOfDay) {
  check({
      {"下午三点", "下午三点@0 time T15=15:00:00"},
      {"3点半", "3点半@0 time T03:30=03:30:00 ; T15:30=15:30:00"},
      {"三点一刻", "三点一刻@0 time T03:15=03:15:00 ; T15:15=15:15:00"},
      {"15:30开会", "15:30@0 time T15:30=15:30:00"},
      {"2:00pm", "2:00pm@0 time T14:00=14:00:00"},
      {"凌晨", ""},
      {"中午12点", "中午12点@0 time T12=12:00:00"},
      {"晚上8点", "晚上8点@0 time T20=20:00:00"},
      {"夜里11点", "夜里11点@0 time T23=23:00:00"},
      {"下午", "下午@0 timerange TAF=12:00:00..16:00:00"},
  });
}

TEST(DateTimeModel, DateTimes) {
  check({
      {"明天下午三点", "明天下午三点@0 datetime 2016-11-08T15=2016-11-08 15:00:00"},
      {"2016年11月8日15:30", "2016年11月8日15:30@0 datetime 2016-11-08T15:30=2016-11-08 15:30:00"},
      {"今晚8点", "今晚8点@0 datetime 2016-11-07T20=2016-11-07 20:00:00"},
      {"昨天上午", "昨天上午@0 datetimerange 2016-11-06TMO=2016-11-06 08:00:00..2016-11-06 12:00:00"},
      {"下周一早上九点", "下周一早上九点@0 datetime 2016-11-14T09=2016-11-14 09:00:00"},
  });
}

TEST(DateTimeModel, Ranges) {
  check({
      {"从3点到5点", "从3点到5点@0 timerange (T03,T05,PT2H)=03:00:00..05:00:00 ; (T15,T17,PT2H)=15:00:00..17:00:00"},
      {"11月1日至7日", "11月1日至7日@0 daterange (XXXX-11-01,XXXX-11-07,P6D)=2016-11-01..2016-11-07"},
      {"从2015年到2017年", "从2015年到2017年@0 daterange (2015-01-01,2017-01-01,P2Y)=2015-01-01..2017-01-01"},
      {"上半年", "上半年@0 daterange (2016-01-01,2016-07-01,P6M)=2016-01-01..2016-07-01"},
      {"第一季度", "第一季度@0 daterange (2016-01-01,2016-04-01,P3M)=2016-01-01..2016-04-01"},
      {"1995-1997年", "1995-1997年@0 daterange (1995-01-01,1997-01-01,P2Y)=1995-01-01..1997-01-01"},
      {"九十年代", "九十年代@0 daterange (XX90-01-01,XX00-01-01,P10Y)=1990-01-01..2000-01-01 ; "
                   "(XX90-01-01,XX00-01-01,P10Y)=2090-01-01..2100-01-01"},
      {"十九世纪七十年代", "十九世纪七十年代@0 daterange (1870-01-01,1880-01-01,P10Y)=1870-01-01..1880-01-01"},
      {"晚上9点到凌晨2点", "晚上9点到凌晨2点@0 timerange (T21,T02,PT5H)=21:00:00..02:00:00"},
  });
}

TEST(DateTimeModel, Durations) {
  check({
      {"三个小时", "三个小时@0 duration PT3H=10800"},
      {"一个半小时", "一个半小时@0 duration PT1.5H=5400"},
      {"一年又一个月21天", "一年又一个月21天@0 duration P1Y1M21D=35942400"},
      {"半天", "半天@0 duration P0.5D=43200"},
      {"半个钟头", "半个钟头@0 duration PT0.5H=1800"},
      {"十分钟", "十分钟@0 duration PT10M=600"},
      {"工期10年", "10年@2 duration P10Y=315360000"},
  });
}

TEST(DateTimeModel, Sets) {
  check({
      {"每天", "每天@0 set P1D=not resolved"},
      {"每周一下午八点", "每周一下午八点@0 set XXXX-WXX-1T20=not resolved"},
      {"每年", "每年@0 set P1Y=not resolved"},
      {"每3天", "每3天@0 set P3D=not resolved"},
  });
}

TEST(DateTimeModel, Modifiers) {
  check({
      {"2016年以前", "2016年以前@0 daterange 2016 before=..2016-01-01"},
      {"三点以后", "三点以后@0 timerange T03 after=03:00:00.. ; T15 after=15:00:00.."},
      {"自去年以来", "自去年以来@0 daterange 2015 since=2015-01-01.."},
      {"5月1日或之前", "5月1日或之前@0 daterange XXXX-05-01 until=..2016-05-01 ; XXXX-05-01 until=..2017-05-01"},
      {"截止到2020年", "截止到2020年@0 daterange 2020 before=..2020-01-01"},
      {"2019年及以后", "2019年及以后@0 daterange 2019 since=2019-01-01.."},
      {"从3月1日起", "3月1日起@1 daterange XXXX-03-01 since=2016-03-01.. ; XXXX-03-01 since=2017-03-01.."},
  });
}

// Words whose characters are date or time words but that name no time.
TEST(DateTimeModel, Negatives) {
  for (const char* text : {"我的电话号码是888-000-9999", "请检查：192.168.255.255", "这是我的队伍", "五角大楼",
                           "标准普尔指数下降", "给我一点儿水", "两点之间直线最短", "三点水旁", "版本号5.3",
                           "升级到v2.1.3版本", "售价3.15元", "快一点", "这件事十分重要", "12号球员", "每人一份",
                           "今日头条发布了新闻", "《明日之后》上线", "他今年18周岁", "5日元", "第三季"}) {
    SCOPED_TRACE(text);
    std::string found = parse(text);
    if (std::string(text) == "他今年18周岁") EXPECT_EQ(found, "今年@1 daterange 2016=2016-01-01..2016-11-07");
    else EXPECT_EQ(found, "");
  }
}

// Days and hours that do not exist give no finding or a value that says so,
// never a date that does not exist.
TEST(DateTimeModel, DaysThatDoNotExist) {
  check({
      {"2月30日", "2月30日@0 date XXXX-02-30=not resolved"},
      {"2019年2月29日", "2019年2月29日@0 date 2019-02-29=not resolved"},
      {"2020年2月29日", "2020年2月29日@0 date 2020-02-29=2020-02-29"},
      {"25点", ""},
      {"13月", ""},
      {"10:75", ""},
      {"32日", ""},
      {"99999年", ""},
      {"0年", ""},
      {"公元前500年", ""},
  });
}

// References at the ends of the calendar and on a leap day resolve or say
// "not resolved", and never crash or overflow.
TEST(DateTimeModel, ReferencesAtTheEdges) {
  const char* texts[] = {"明天", "昨天", "去年", "明年", "上周一", "下下周", "三天后", "五年前", "后1年", "过去十年",
                         "2月29日", "29日", "周三", "3月", "九十年代", "下午5:00", "每周一", "两小时后", "上半年",
                         "之后5分钟", "今年的最後 3 週", "十月的第一周", "从3月到5月", "明年第九个月"};
  for (local_seconds ref : {at(1, 1, 1), at(9999, 12, 31, 23, 59), at(2016, 2, 29, 12), at(2000, 2, 29)}) {
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      const std::string found = parse(text, ref);
      EXPECT_EQ(found.find("-00"), std::string::npos) << found;
      EXPECT_EQ(found.find("10000-"), std::string::npos) << found;
    }
  }
  EXPECT_EQ(parse("明天", at(9999, 12, 31)), "");
  EXPECT_EQ(parse("明年", at(2016, 2, 29)), "明年@0 daterange 2017=2017-01-01..2018-01-01");
  EXPECT_EQ(parse("29日", at(2016, 2, 29)), "29日@0 date XXXX-XX-29=2016-02-29 ; XXXX-XX-29=2016-02-29");
}

TEST(DateTimeModel, TextIsFoldedToHalfWidth) {
  check({
      {"１２：００之后", "12:00之后@0 timerange T12:00 after=12:00:00.. ; T00:00 after=00:00:00.."},
      {"10月12号，星期一", "10月12号,星期一@0 date XXXX-10-12=2016-10-12 ; XXXX-10-12=2017-10-12"},
  });
}

// Text made only of date and time characters and digits, and long prose:
// every position is tried once, nothing is found twice, nothing crashes.
TEST(DateTimeModel, RunsOfDateCharacters) {
  std::u32string runs;
  for (int i = 0; i < 2000; ++i) runs += U"年月日点1２:-/.周上下";
  static const auto model = make_datetime_model();
  ParseContext context;
  context.reference = kMonday;
  const auto results = model->parse(runs, context);
  std::size_t last_end = 0;
  for (const Result& r : results) {
    EXPECT_GE(r.start, last_end);
    last_end = r.end + 1;
  }
}

TEST(DateTimeModel, ParsesOnManyThreads) {
  static const auto model = make_datetime_model();
  const std::u32string text = U"从昨天下午两点到明天四点，每周一下午八点，2016年11月7日";
  ParseContext context;
  context.reference = kMonday;
  const auto expected = model->parse(text, context);
  std::vector<std::thread> threads;
  std::vector<int> same(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) same[t] += model->parse(text, context) == expected;
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(same[t], 200);
}

}  // namespace
}  // namespace tavin::zh
