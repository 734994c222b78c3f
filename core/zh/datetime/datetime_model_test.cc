// The date-time model by dimension, each group a table of our own sentences
// with the findings they must give in a compact form, and a table of texts
// that must give nothing. A finding prints as
// (debug_string, core/zh/model.h)
//   text[start,end] type timex=value           (a point)
//   text[start,end] type timex=start..end      (a range)
// with several readings joined by " ; " and findings by " | ".
#include "core/zh/datetime/datetime_model.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/utf.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/number_models.h"

namespace tavin::zh {
namespace {

using namespace std::chrono;

// Monday 2016-11-07 14:07:00, the reference of every table unless a row says otherwise.
local_seconds at(int y, int m, int d, int h = 0, int mi = 0) {
  return local_days{year{y} / m / d} + hours{h} + minutes{mi};
}
const local_seconds kMonday = at(2016, 11, 7, 14, 7);

std::string parse(const char* text, local_seconds reference = kMonday) {
  static const auto model = make_datetime_model();
  ParseContext context;
  context.reference = reference;
  return debug_string(model->parse(text::from_utf8(text), context));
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
      {"会议定于2016年11月7日召开", "2016年11月7日[4,13] date 2016-11-07=2016-11-07"},
      // said on that day: today, and the next one to come
      {"十一月七号见", "十一月七号[0,4] date XXXX-11-07=2016-11-07 ; XXXX-11-07=2017-11-07"},
      {"二〇一六年", "二〇一六年[0,4] daterange 2016=2016-01-01..2017-01-01"},
      {"2016-11-07", "2016-11-07[0,9] date 2016-11-07=2016-11-07"},
      {"２０１６／１１／０７", "2016/11/07[0,9] date 2016-11-07=2016-11-07"},
      {"2016.11.07发布", "2016.11.07[0,9] date 2016-11-07=2016-11-07"},
      {"12月5日", "12月5日[0,4] date XXXX-12-05=2015-12-05 ; XXXX-12-05=2016-12-05"},
      {"7日", "7日[0,1] date XXXX-XX-07=2016-11-07 ; XXXX-XX-07=2016-12-07"},
      // a two-digit year with a leading zero, or before a month
      {"09年毕业", "09年[0,2] daterange 2009=2009-01-01..2010-01-01"},
      {"99年3月", "99年3月[0,4] daterange 1999-03=1999-03-01..1999-04-01"},
      {"2017年第二季度", "2017年第二季度[0,8] daterange (2017-04-01,2017-07-01,P3M)=2017-04-01..2017-07-01"},
      // 廿 卅: a whole ten in one character, as dates often write it
      {"廿五日", "廿五日[0,2] date XXXX-XX-25=2016-10-25 ; XXXX-XX-25=2016-11-25"},
      {"三月卅日", "三月卅日[0,3] date XXXX-03-30=2016-03-30 ; XXXX-03-30=2017-03-30"},
      {"民国卅八年", "民国卅八年[0,4] daterange 1949=1949-01-01..1950-01-01"},
  });
}

TEST(DateTimeModel, RelativeDates) {
  check({
      {"今天", "今天[0,1] date 2016-11-07=2016-11-07"},
      {"大后天出发", "大后天[0,2] date 2016-11-10=2016-11-10"},
      {"前天", "前天[0,1] date 2016-11-05=2016-11-05"},
      {"明日", "明日[0,1] date 2016-11-08=2016-11-08"},
      {"上周一", "上周一[0,2] date 2016-10-31=2016-10-31"},
      {"下星期天", "下星期天[0,3] date 2016-11-20=2016-11-20"},
      {"下下周", "下下周[0,2] daterange 2016-W47=2016-11-21..2016-11-28"},
      {"上个月", "上个月[0,2] daterange 2016-10=2016-10-01..2016-11-01"},
      {"去年", "去年[0,1] daterange 2015=2015-01-01..2016-01-01"},
      {"三天后", "三天后[0,2] date 2016-11-10=2016-11-10"},
      {"两周前", "两周前[0,2] date 2016-10-24=2016-10-24"},
      {"半小时后", "半小时后[0,3] datetime 2016-11-07=2016-11-07 14:37:00"},
      {"最近三天", "最近三天[0,3] daterange (2016-11-04,2016-11-07,P3D)=2016-11-04..2016-11-07"},
      {"这周末", "这周末[0,2] daterange 2016-W45-WE=2016-11-12..2016-11-14"},
  });
}

TEST(DateTimeModel, Weekdays) {
  check({
      {"周三", "周三[0,1] date XXXX-WXX-3=2016-11-02 ; XXXX-WXX-3=2016-11-09"},
      {"礼拜天", "礼拜天[0,2] date XXXX-WXX-7=2016-11-06 ; XXXX-WXX-7=2016-11-13"},
      {"週五", "週五[0,1] date XXXX-WXX-5=2016-11-04 ; XXXX-WXX-5=2016-11-11"},
      // said on that weekday: last week's, and today
      {"禮拜一", "禮拜一[0,2] date XXXX-WXX-1=2016-10-31 ; XXXX-WXX-1=2016-11-07"},
  });
}

TEST(DateTimeModel, TimesOfDay) {
  check({
      {"下午三点", "下午三点[0,3] time T15=15:00:00"},
      {"3点半", "3点半[0,2] time T03:30=03:30:00 ; T15:30=15:30:00"},
      {"三点一刻", "三点一刻[0,3] time T03:15=03:15:00 ; T15:15=15:15:00"},
      {"15:30开会", "15:30[0,4] time T15:30=15:30:00"},
      {"2:00pm", "2:00pm[0,5] time T14:00=14:00:00"},
      {"凌晨", ""},
      {"中午12点", "中午12点[0,4] time T12=12:00:00"},
      {"晚上8点", "晚上8点[0,3] time T20=20:00:00"},
      {"夜里11点", "夜里11点[0,4] time T23=23:00:00"},
      {"下午", "下午[0,1] timerange TAF=12:00:00..16:00:00"},
  });
}

TEST(DateTimeModel, DateTimes) {
  check({
      {"明天下午三点", "明天下午三点[0,5] datetime 2016-11-08T15=2016-11-08 15:00:00"},
      {"2016年11月8日15:30", "2016年11月8日15:30[0,14] datetime 2016-11-08T15:30=2016-11-08 15:30:00"},
      {"今晚8点", "今晚8点[0,3] datetime 2016-11-07T20=2016-11-07 20:00:00"},
      {"昨天上午", "昨天上午[0,3] datetimerange 2016-11-06TMO=2016-11-06 08:00:00..2016-11-06 12:00:00"},
      {"下周一早上九点", "下周一早上九点[0,6] datetime 2016-11-14T09=2016-11-14 09:00:00"},
  });
}

TEST(DateTimeModel, Ranges) {
  check({
      {"从3点到5点", "从3点到5点[0,5] timerange (T03,T05,PT2H)=03:00:00..05:00:00 ; (T15,T17,PT2H)=15:00:00..17:00:00"},
      {"11月1日至7日", "11月1日至7日[0,7] daterange (XXXX-11-01,XXXX-11-07,P6D)=2016-11-01..2016-11-07"},
      {"从2015年到2017年", "从2015年到2017年[0,11] daterange (2015-01-01,2017-01-01,P2Y)=2015-01-01..2017-01-01"},
      {"上半年", "上半年[0,2] daterange (2016-01-01,2016-07-01,P6M)=2016-01-01..2016-07-01"},
      {"第一季度", "第一季度[0,3] daterange (2016-01-01,2016-04-01,P3M)=2016-01-01..2016-04-01"},
      {"1995-1997年", "1995-1997年[0,9] daterange (1995-01-01,1997-01-01,P2Y)=1995-01-01..1997-01-01"},
      {"九十年代", "九十年代[0,3] daterange (XX90-01-01,XX00-01-01,P10Y)=1990-01-01..2000-01-01 ; "
                   "(XX90-01-01,XX00-01-01,P10Y)=2090-01-01..2100-01-01"},
      {"十九世纪七十年代", "十九世纪七十年代[0,7] daterange (1870-01-01,1880-01-01,P10Y)=1870-01-01..1880-01-01"},
      {"晚上9点到凌晨2点", "晚上9点到凌晨2点[0,8] timerange (T21,T02,PT5H)=21:00:00..02:00:00"},
  });
}

TEST(DateTimeModel, Durations) {
  check({
      {"三个小时", "三个小时[0,3] duration PT3H=10800"},
      {"一个半小时", "一个半小时[0,4] duration PT1.5H=5400"},
      {"一年又一个月21天", "一年又一个月21天[0,8] duration P1Y1M21D=35942400"},
      {"半天", "半天[0,1] duration P0.5D=43200"},
      {"半个钟头", "半个钟头[0,3] duration PT0.5H=1800"},
      {"十分钟", "十分钟[0,2] duration PT10M=600"},
      {"工期10年", "10年[2,4] duration P10Y=315360000"},
  });
}

TEST(DateTimeModel, Sets) {
  check({
      {"每天", "每天[0,1] set P1D=not resolved"},
      {"每周一下午八点", "每周一下午八点[0,6] set XXXX-WXX-1T20=not resolved"},
      {"每年", "每年[0,1] set P1Y=not resolved"},
      {"每3天", "每3天[0,2] set P3D=not resolved"},
  });
}

TEST(DateTimeModel, Modifiers) {
  check({
      {"2016年以前", "2016年以前[0,6] daterange 2016 before=..2016-01-01"},
      {"三点以后", "三点以后[0,3] timerange T03 after=03:00:00.. ; T15 after=15:00:00.."},
      {"自去年以来", "自去年以来[0,4] daterange 2015 since=2015-01-01.."},
      {"5月1日或之前", "5月1日或之前[0,6] daterange XXXX-05-01 until=..2016-05-01 ; XXXX-05-01 until=..2017-05-01"},
      {"截止到2020年", "截止到2020年[0,7] daterange 2020 before=..2020-01-01"},
      {"2019年及以后", "2019年及以后[0,7] daterange 2019 since=2019-01-01.."},
      {"从3月1日起", "3月1日起[1,5] daterange XXXX-03-01 since=2016-03-01.. ; XXXX-03-01 since=2017-03-01.."},
  });
}

// Lunar and solar-term holidays on their real dates, for the reference's year
// and with the year named. 除夕 named with a year is the eve of that year's
// Spring Festival.
TEST(DateTimeModel, HolidaysOnTheirRealDates) {
  struct Year {
    int y;
    const char *spring, *mid_autumn;
  };
  const Year years[] = {{2020, "2020-01-25", "2020-10-01"}, {2021, "2021-02-12", "2021-09-21"},
                        {2022, "2022-02-01", "2022-09-10"}, {2023, "2023-01-22", "2023-09-29"},
                        {2024, "2024-02-10", "2024-09-17"}, {2025, "2025-01-29", "2025-10-06"},
                        {2026, "2026-02-17", "2026-09-25"}, {2027, "2027-02-06", ""}};
  for (const Year& y : years) {
    const std::string ys = std::to_string(y.y);
    SCOPED_TRACE(ys);
    // January 1st: the past reading is last year's, the future one this year's.
    const std::string spring = parse("春节", at(y.y, 1, 1));
    EXPECT_NE(spring.find(std::string(" ") + y.spring + "=" + y.spring), std::string::npos) << spring;
    EXPECT_EQ(parse((ys + "年春节").c_str()), ys + "年春节[0,6] date " + y.spring + "=" + y.spring);
    if (*y.mid_autumn) {
      const std::string mid = parse("中秋节", at(y.y, 1, 1));
      EXPECT_NE(mid.find(std::string(" ") + y.mid_autumn + "=" + y.mid_autumn), std::string::npos) << mid;
      EXPECT_EQ(parse((ys + "年中秋节").c_str()), ys + "年中秋节[0,7] date " + y.mid_autumn + "=" + y.mid_autumn);
    }
  }
  check({
      {"2024年端午节", "2024年端午节[0,7] date 2024-06-10=2024-06-10"},
      {"2025年端午", "2025年端午[0,6] date 2025-05-31=2025-05-31"},
      {"2024年清明", "2024年清明[0,6] date 2024-04-04=2024-04-04"},
      {"2025年清明节", "2025年清明节[0,7] date 2025-04-04=2025-04-04"},
      {"2025年除夕", "2025年除夕[0,6] date 2025-01-28=2025-01-28"},
      {"2024年除夕", "2024年除夕[0,6] date 2024-02-09=2024-02-09"},
      {"2025年腊八", "2025年腊八[0,6] date 2025-01-07=2025-01-07"},
  });
}

// A year said before a holiday or a lunar date picks that year's: one finding.
TEST(DateTimeModel, YearBeforeHoliday) {
  check({
      {"今年中秋节", "今年中秋节[0,4] date 2024-09-17=2024-09-17"},
      {"明年春节", "明年春节[0,3] date 2025-01-29=2025-01-29"},
      {"去年国庆节", "去年国庆节[0,4] date 2023-10-01=2023-10-01"},
      {"2025年中秋", "2025年中秋[0,6] date 2025-10-06=2025-10-06"},
      {"明年的端午节", "明年的端午节[0,5] date 2025-05-31=2025-05-31"},
      {"今年除夕", "今年除夕[0,3] date 2024-02-09=2024-02-09"},
      {"今年农历八月十五", "今年农历八月十五[0,7] date 2024-08-15=2024-09-17"},
      {"明年的农历正月初一", "明年的农历正月初一[0,8] date 2025-01-01=2025-01-29"},
      {"2025年农历八月十五", "2025年农历八月十五[0,10] date 2025-08-15=2025-10-06"},
      // a day written in a year said relative to today
      {"明年3月5日", "明年3月5日[0,5] date 2025-03-05=2025-03-05"},
      {"去年12月31日", "去年12月31日[0,7] date 2023-12-31=2023-12-31"},
      // the year alone stays a year when no holiday follows
      {"今年中国经济", "今年[0,1] daterange 2024=2024-01-01..2024-03-01"},
  }, at(2024, 3, 1, 12));
}

// 左右 前后 上下 after a time, a date or a length: the same readings, marked "approx".
TEST(DateTimeModel, Approximations) {
  check({
      {"三点左右", "三点左右[0,3] time T03 approx=03:00:00 ; T15 approx=15:00:00"},
      {"下午三点前后到", "下午三点前后[0,5] time T15 approx=15:00:00"},
      {"2010年前后", "2010年前后[0,6] daterange 2010 approx=2010-01-01..2011-01-01"},
      {"十点钟左右", "十点钟左右[0,4] time T10 approx=10:00:00 ; T22 approx=22:00:00"},
      {"大约三个小时左右", "大约三个小时左右[0,7] duration PT3H approx=10800"},
      {"三天左右", "三天左右[0,3] duration P3D approx=259200"},
      // 大约 alone changes no value
      {"大约三点", "大约三点[0,3] time T03=03:00:00 ; T15=15:00:00"},
      // 上下 of the two halves is no approximation
      {"2010年上下半年", "2010年[0,4] daterange 2010=2010-01-01..2011-01-01 | "
                        "下半年[6,8] daterange (2016-07-01,2017-01-01,P6M)=2016-07-01..2017-01-01"},
      {"三十岁上下", ""},
  });
}

// Lengths of time counted back from now or on from now.
TEST(DateTimeModel, WindowsAroundNow) {
  check({
      {"三年以来", "三年以来[0,3] daterange (2021-03-01,2024-03-01,P3Y)=2021-03-01..2024-03-01"},
      {"三天之内", "三天之内[0,3] daterange (2024-03-01,2024-03-04,P3D)=2024-03-01..2024-03-04"},
      {"两天内完成", "两天内[0,2] daterange (2024-03-01,2024-03-03,P2D)=2024-03-01..2024-03-03"},
      {"两小时以内", "两小时以内[0,4] datetimerange (2024-03-01T12:00:00,2024-03-01T14:00:00,PT2H)="
                     "2024-03-01 12:00:00..2024-03-01 14:00:00"},
      {"近三年", "近三年[0,2] daterange (2021-03-01,2024-03-01,P3Y)=2021-03-01..2024-03-01"},
      {"最近一周", "最近一周[0,3] daterange (2024-02-23,2024-03-01,P1W)=2024-02-23..2024-03-01"},
      {"未来三天", "未来三天[0,3] daterange (2024-03-02,2024-03-05,P3D)=2024-03-02..2024-03-05"},
      {"过去24小时", "过去24小时[0,5] datetimerange (2024-02-29T12:00:00,2024-03-01T12:00:00,PT24H)="
                     "2024-02-29 12:00:00..2024-03-01 12:00:00"},
      // 内 that begins a word: a length, not a window
      {"两天内容", "两天[0,1] duration P2D=172800"},
  }, at(2024, 3, 1, 12));
}

// Parts of a month or a year, seasons, centuries.
TEST(DateTimeModel, PartsSeasonsCenturies) {
  check({
      {"今年年底", "今年年底[0,3] daterange 2024 end=2024-10-01..2025-01-01"},
      {"2024年底", "2024年底[0,5] daterange 2024 end=2024-10-01..2025-01-01"},
      {"明年初", "明年初[0,2] daterange 2025 start=2025-01-01..2025-04-01"},
      {"今年年中", "今年年中[0,3] daterange 2024 mid=2024-06-01..2024-08-01"},
      {"年中某日", ""},
      {"某个月中某一天", "一天[5,6] duration P1D=86400"},
      {"资产在第一年初的成本", ""},
      {"月初", "月初[0,1] daterange 2024-03 start=2024-03-01..2024-03-11"},
      {"本月底", "本月底[0,2] daterange 2024-03 end=2024-03-21..2024-04-01"},
      {"这个月月底", "这个月月底[0,4] daterange 2024-03 end=2024-03-21..2024-04-01"},
      {"2023年5月中旬", "2023年5月中旬[0,8] daterange 2023-05 mid=2023-05-11..2023-05-21"},
      {"下旬", "下旬[0,1] daterange 2024-03 end=2024-03-21..2024-04-01"},
      // 本年度 is the whole year; only 今年 stops at today
      {"本年度", "本年度[0,2] daterange 2024=2024-01-01..2025-01-01"},
      {"夏天", "夏天[0,1] daterange SU=not resolved"},
      {"去年冬天", "去年冬天[0,3] daterange 2023-WI=not resolved"},
      {"二十世纪", "二十世纪[0,3] daterange (1900-01-01,2000-01-01,P100Y)=1900-01-01..2000-01-01"},
      {"21世纪", "21世纪[0,3] daterange (2000-01-01,2100-01-01,P100Y)=2000-01-01..2100-01-01"},
      {"上世纪九十年代", "上世纪九十年代[0,6] daterange (1990-01-01,2000-01-01,P10Y)=1990-01-01..2000-01-01"},
      // 初 before a numeral is a lunar day; 中 after a year begins 中国
      {"正月初三", "正月初三[0,3] date XXXX-01-03=2024-02-12 ; XXXX-01-03=2025-01-31"},
      {"2024年中国", "2024年[0,4] daterange 2024=2024-01-01..2025-01-01"},
      {"三个世纪", ""},
  }, at(2024, 3, 1, 12));
}

// Parts of the day, quarters of an hour, sets, dates with a dot.
TEST(DateTimeModel, DayPartsSetsAndDots) {
  check({
      {"黄昏", "黄昏[0,1] timerange TEV=16:00:00..20:00:00"},
      {"午夜12点", "午夜12点[0,4] time T00=00:00:00"},
      {"凌晨三点", "凌晨三点[0,3] time T03=03:00:00"},
      {"下午三时", "下午三时[0,3] time T15=15:00:00"},
      {"一刻钟", "一刻钟[0,2] duration PT15M=900"},
      {"每隔两天", "每隔两天[0,3] set P2D=not resolved"},
      {"每月1号", "每月1号[0,3] set XXXX-XX-01=not resolved"},
      {"每年3月1日", "每年3月1日[0,5] set XXXX-03-01=not resolved"},
      {"3.1日", "3.1日[0,3] date XXXX-03-01=2024-03-01 ; XXXX-03-01=2025-03-01"},
      {"礼拜日", "礼拜日[0,2] date XXXX-WXX-7=2024-02-25 ; XXXX-WXX-7=2024-03-03"},
      {"下周一民警来", "下周一[0,2] date 2024-03-04=2024-03-04"},
      {"每隔一段时间", ""},
      {"他一时说不出话", ""},
      {"周一民来了", ""},
      {"一、五一、六", ""},
      {"3.1日志", ""},
      // a kind of day, not a day: no finding
      {"工作日", ""},
      {"每个工作日", ""},
  }, at(2024, 3, 1, 12));
}

// Weeks, weekends, quarters and days written without 日, as people write them.
TEST(DateTimeModel, WeeksQuartersAndShortDays) {
  check({
      // 周末 with no week is this week's (said on a Friday: the coming one)
      {"周末去爬山", "周末[0,1] daterange 2024-W09-WE=2024-03-02..2024-03-04"},
      {"本月第三周", "本月第三周[0,4] daterange 2024-03-W03=2024-03-18..2024-03-25"},
      {"2024年第三周", "2024年第三周[0,7] daterange 2024-W03=2024-01-15..2024-01-22"},
      {"2024年Q1", "2024年q1[0,6] daterange (2024-01-01,2024-04-01,P3M)=2024-01-01..2024-04-01"},
      {"Q3财报", "q3[0,1] daterange (2024-07-01,2024-10-01,P3M)=2024-07-01..2024-10-01"},
      {"3月15发布", "3月15[0,3] date XXXX-03-15=2023-03-15 ; XXXX-03-15=2024-03-15"},
      {"2024年5月1-3日", "2024年5月1-3日[0,10] daterange (2024-05-01,2024-05-03,P2D)=2024-05-01..2024-05-03"},
      // what follows the number continues it: a count, a decimal, a code
      // (said in March: last year's March and this one)
      {"3月15万人", "3月[0,1] daterange XXXX-03=2023-03-01..2023-04-01 ; XXXX-03=2024-03-01..2024-04-01"},
      {"3月1.5", "3月[0,1] daterange XXXX-03=2023-03-01..2023-04-01 ; XXXX-03=2024-03-01..2024-04-01"},
      {"型号hq1", ""},
  }, at(2024, 3, 1, 12));
}

// Words whose characters are date or time words but that name no time.
TEST(DateTimeModel, Negatives) {
  for (const char* text : {"我的电话号码是888-000-9999", "请检查：192.168.255.255", "这是我的队伍", "五角大楼",
                           "标准普尔指数下降", "给我一点儿水", "两点之间直线最短", "三点水旁", "版本号5.3",
                           "升级到v2.1.3版本", "售价3.15元", "快一点", "这件事十分重要", "12号球员", "每人一份",
                           "今日头条发布了新闻", "《明日之后》上线", "他今年18周岁", "5日元", "第三季",
                           "2.0版本", "1.5倍", "比分3:2", "电话010-12345678", "时间复杂度", "十一个人",
                           "三点水", "一点儿", "掷出某一点的期望值", "即一点零零零"}) {
    SCOPED_TRACE(text);
    std::string found = parse(text);
    if (std::string(text) == "他今年18周岁") EXPECT_EQ(found, "今年[1,2] daterange 2016=2016-01-01..2016-11-07");
    else EXPECT_EQ(found, "");
  }
}

// Days and hours that do not exist give no finding or a value that says so,
// never a date that does not exist.
TEST(DateTimeModel, DaysThatDoNotExist) {
  check({
      {"2月30日", "2月30日[0,4] date XXXX-02-30=not resolved"},
      {"2019年2月29日", "2019年2月29日[0,9] date 2019-02-29=not resolved"},
      {"2020年2月29日", "2020年2月29日[0,9] date 2020-02-29=2020-02-29"},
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
  EXPECT_EQ(parse("明年", at(2016, 2, 29)), "明年[0,1] daterange 2017=2017-01-01..2018-01-01");
  EXPECT_EQ(parse("29日", at(2016, 2, 29)), "29日[0,2] date XXXX-XX-29=2016-02-29 ; XXXX-XX-29=2016-03-29");
}

TEST(DateTimeModel, TextIsFoldedToHalfWidth) {
  check({
      {"１２：００之后", "12:00之后[0,6] timerange T12:00 after=12:00:00.. ; T00:00 after=00:00:00.."},
      {"10月12号，星期一", "10月12号,星期一[0,9] date XXXX-10-12=2016-10-12 ; XXXX-10-12=2017-10-12"},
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

// A sentence shared with the number model, which has already scanned its
// numbers and folded it, gives what the text gives on its own: full-width
// digits, a clock read across 点, digits read one by one, small numbers a
// word joins (初一, 周三) and grouped numbers beside dates.
TEST(DateTimeModel, ASharedSentenceChangesNoResult) {
  static const auto dates = make_datetime_model();
  static const auto numbers = make_number_model();
  ParseContext context;
  context.reference = kMonday;
  for (const std::u32string text :
       {U"２０１６年１１月７日下午３点", U"九点二十到十点半", U"零八年五月初一", U"周三下午两点，花了1,050元",
        U"12/1到12/5", U"二〇一六年十一月七日", U"三天后的9:30", U"ＡＢＣ十二月二十五日"}) {
    SCOPED_TRACE(text::to_utf8(text));
    const Sentence shared(text);
    (void)numbers->parse_sentence(shared, context);
    const auto alone = dates->parse(text, context);
    EXPECT_FALSE(alone.empty());
    EXPECT_EQ(dates->parse_sentence(shared, context), alone);
  }
}

}  // namespace
}  // namespace tavin::zh
