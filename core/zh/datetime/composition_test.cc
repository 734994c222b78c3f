// The date-time grammar as a composition of parts: each table builds its
// sentences from the parts of one family (a number and a unit of time; a
// date, a part of the day and a clock; two ends of a range; the fields of a
// numeric date) and computes what they stand for here, with <chrono> and the
// reference of the case, independently of the rules. Each family ends with
// the texts it must not read.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/utf.h"
#include "core/zh/datetime/datetime_model.h"

namespace tavin::zh {
namespace {

using namespace std::chrono;

// Wednesday 2020-01-15 10:00, far from any day the tests run on.
const local_seconds kRef = local_days{year{2020} / 1 / 15} + hours{10};
const local_days kToday = local_days{year{2020} / 1 / 15};

std::vector<Result> parse(const std::string& text, local_seconds reference = kRef) {
  static const auto model = make_datetime_model();
  ParseContext context;
  context.reference = reference;
  return model->parse(text::from_utf8(text), context);
}

std::string str(const Value::Map& m, const char* key) {
  const Value* v = find_entry(m, key);
  return v && v->string() ? *v->string() : "";
}

// The one finding of `text`, covering all of it, or a failure saying what came back.
std::optional<Value::Map> whole(const std::vector<Result>& results, const std::string& text, const char* type) {
  if (results.size() != 1) {
    std::string found;
    for (const Result& r : results) found += " [" + text::to_utf8(r.text) + "]";
    ADD_FAILURE() << results.size() << " findings:" << found;
    return std::nullopt;
  }
  const Result& r = results.front();
  EXPECT_EQ(text::to_utf8(r.text), text);
  EXPECT_EQ(r.type_name, std::string("datetimeV2.") + type);
  const Value* values = r.resolution.entry("values");
  if (!values || !values->list() || values->list()->empty()) {
    ADD_FAILURE() << "no values";
    return std::nullopt;
  }
  return *values->list()->front().map();
}

std::string fmt_day(local_days d) {
  const year_month_day ymd{d};
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return b;
}

std::string fmt_time(local_seconds t) {
  const local_days d = floor<days>(t);
  const hh_mm_ss hms{t - d};
  char b[32];
  std::snprintf(b, sizeof b, "%s %02d:%02d:%02d", fmt_day(d).c_str(), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return b;
}

std::string fmt_clock(int h, int m) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:00", h, m);
  return b;
}

// 1..99 in Chinese numerals, 两 for a count of 2 where `count` says so.
std::string chinese(int n, bool count = false) {
  static const char* digit[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (n == 2 && count) return "两";
  if (n < 10) return digit[n];
  std::string s = n / 10 == 1 ? "" : digit[n / 10];
  s += "十";
  if (n % 10) s += digit[n % 10];
  return s;
}

// A year written digit by digit in Chinese: 一九九七, 二〇二六.
std::string chinese_digits(int y) {
  static const char* digit[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  std::string s;
  for (char c : std::to_string(y)) s += digit[c - '0'];
  return s;
}

std::string number(double v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// ---- 1. Quantities of time ----------------------------------------------

struct TimeUnit {
  const char* word;      // as written after the number
  const char* half_word; // after 个半 (两个半小时, 三个半月)
  char letter;           // of the timex
  bool clock;            // PT..., not P...
  double seconds;
};
const TimeUnit kUnits[] = {
    {"秒", nullptr, 'S', true, 1},           {"分钟", nullptr, 'M', true, 60},
    {"小时", "小时", 'H', true, 3600},       {"个小时", "小时", 'H', true, 3600},
    {"钟头", "钟头", 'H', true, 3600},       {"天", nullptr, 'D', false, 86400},
    {"周", nullptr, 'W', false, 604800},     {"星期", "星期", 'W', false, 604800},
    {"个礼拜", "礼拜", 'W', false, 604800},  {"个月", "月", 'M', false, 2592000},
    {"年", nullptr, 'Y', false, 31536000},
};

struct Count {
  std::string text;
  double value;
  const char* mod;  // "" exact, "more", "approx"
};

// Every number form before every unit: digits, decimals, Chinese numerals,
// halves, rough counts.
TEST(Composition, QuantitiesOfTime) {
  // (三点五 is left out: before 分钟 it also reads as the clock 三点五分)
  std::vector<Count> counts = {{"8.5", 8.5, ""}, {"1.5", 1.5, ""}, {"0.5", 0.5, ""}, {"2.5", 2.5, ""},
                               {"12", 12, ""}, {"10多", 10, "more"}, {"十几", 10, "more"},
                               {"二十多", 20, "more"}, {"三四", 3, "approx"}, {"七八", 7, "approx"}};
  for (int n : {3, 11, 25, 40}) counts.push_back({chinese(n, true), static_cast<double>(n), ""});
  counts.push_back({"两", 2, ""});
  for (const TimeUnit& u : kUnits) {
    std::vector<Count> forms = counts;
    if (u.half_word) {
      forms.push_back({std::string("两个半") + u.half_word, 2.5, ""});
      forms.push_back({std::string("一个半") + u.half_word, 1.5, ""});
    }
    for (const Count& c : forms) {
      const bool unit_in_text = c.text.find("个半") != std::string::npos;
      const std::string text = unit_in_text ? c.text : c.text + u.word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse("持续" + text + "以上"), text, "duration");
      if (!v) continue;
      const std::string timex = std::string(u.clock ? "PT" : "P") + number(c.value) + u.letter;
      EXPECT_EQ(str(*v, "timex"), timex);
      EXPECT_EQ(str(*v, "value"), number(c.value * u.seconds));
      EXPECT_EQ(str(*v, "Mod"), c.mod);
    }
  }
}

// Lengths of two or three units: 八分二十秒, 一小时二十分, 两年零三个月.
TEST(Composition, CompoundQuantities) {
  for (int a : {1, 2, 8, 12})
    for (int b : {3, 20, 45}) {
      struct Pair {
        std::string text, timex;
        long long seconds;
      };
      const std::string ca = chinese(a, true), cb = chinese(b);
      const Pair pairs[] = {
          {ca + "分" + cb + "秒", "PT" + std::to_string(a) + "M" + std::to_string(b) + "S", a * 60LL + b},
          {ca + "小时" + cb + "分", "PT" + std::to_string(a) + "H" + std::to_string(b) + "M", a * 3600LL + b * 60},
          {std::to_string(a) + "小时" + std::to_string(b) + "分钟", "PT" + std::to_string(a) + "H" + std::to_string(b) + "M",
           a * 3600LL + b * 60},
          {ca + "天零" + cb + "小时", "P" + std::to_string(a) + "DT" + std::to_string(b) + "H", a * 86400LL + b * 3600},
      };
      for (const Pair& p : pairs) {
        SCOPED_TRACE(p.text);
        std::optional<Value::Map> v = whole(parse(p.text), p.text, "duration");
        if (!v) continue;
        EXPECT_EQ(str(*v, "timex"), p.timex);
        EXPECT_EQ(str(*v, "value"), std::to_string(p.seconds));
      }
    }
  // years and months: 两年零三个月
  std::optional<Value::Map> v = whole(parse("两年零三个月"), "两年零三个月", "duration");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "timex"), "P2Y3M");
}

// What lies that far from now: <quantity> 后 | 前 | 以后 | 之前.
TEST(Composition, RelativeToNow) {
  struct Span {
    std::string text;
    seconds length;
  };
  const Span hours_[] = {{"1.5小时", seconds{5400}}, {"两个半小时", seconds{9000}}, {"10分钟", seconds{600}},
                         {"半小时", seconds{1800}},  {"三个钟头", seconds{10800}}, {"0.5小时", seconds{1800}}};
  for (const Span& s : hours_)
    for (auto [word, sign] : {std::pair{"后", 1}, std::pair{"以后", 1}, std::pair{"前", -1}, std::pair{"之前", -1}}) {
      const std::string text = s.text + word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetime");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kRef + sign * s.length));
    }
  struct DaySpan {
    std::string text;
    days offset;
  };
  const DaySpan days_[] = {{"三天", days{3}}, {"两周", days{14}}, {"10天", days{10}}, {"两个星期", days{14}}};
  for (const DaySpan& s : days_)
    for (auto [word, sign] : {std::pair{"后", 1}, std::pair{"前", -1}}) {
      const std::string text = s.text + word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "date");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_day(kToday + sign * s.offset));
    }
  // months: 两个半月以后 is two months and fifteen days on
  std::optional<Value::Map> v = whole(parse("两个半月以后"), "两个半月以后", "date");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "value"), fmt_day(local_days{year{2020} / 3 / 15} + days{15}));
}

// <length>内 is the time from now, unless the clause tells of it as done or
// the length is a way's (a distance): then it stays a length.
TEST(Composition, WithinALength) {
  for (const char* text : {"三天之内完成", "两天内", "两小时以内回复"}) {
    SCOPED_TRACE(text);
    const auto results = parse(text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results.front().type_name.find("range"), std::string::npos);
  }
  for (auto [text, found] : {std::pair{"一年内实现了村村通", "一年"}, std::pair{"步行10分钟之内", "10分钟"},
                             std::pair{"半小时内就将其抓获了", "半小时"}}) {
    SCOPED_TRACE(text);
    whole(parse(text), found, "duration");
  }
  // N日 before a word of within counts days (三日内 as 三天内); elsewhere 3日 is a day of the month
  for (int n : {1, 3, 7, 15})
    for (const std::string& count : {std::to_string(n), chinese(n)})
      for (const char* within : {"内", "以内", "之内"}) {
        const std::string text = count + "日" + within;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "daterange");
        if (!v) continue;
        EXPECT_EQ(str(*v, "start"), fmt_day(kToday));
        EXPECT_EQ(str(*v, "end"), fmt_day(kToday + days{n}));
      }
  for (const char* text : {"3日以后", "3日内容", "2月3日内"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(str(*r.resolution.entry("values")->list()->front().map(), "timex").find("P"), std::string::npos);
  }
}

TEST(Composition, NotQuantities) {
  for (const char* text : {"三点五天", "三点五个小时"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(whole(parse(text), text, "duration"));
  }
  for (const char* text : {"这件事十分重要", "三分之一的人", "最后一天", "十分", "分秒必争", "三四个人", "第二天性"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.duration") << text::to_utf8(r.text);
  }
}

// ---- 2. A point is date x part of day x clock ---------------------------

struct DatePart {
  std::string text;
  local_days day;
};

struct Clock {
  std::string text;
  int h, m;
};

// The clock forms of an hour and a minute: digits, Chinese numerals, 点 时 :,
// 半, 一刻, 三刻, 十分, 整.
std::vector<Clock> clocks(int h) {
  const std::string ch = chinese(h, true), d = std::to_string(h);
  return {{d + "点", h, 0},         {ch + "点", h, 0},          {d + ":30", h, 30},       {ch + "点半", h, 30},
          {ch + "点一刻", h, 15},   {ch + "点三刻", h, 45},     {ch + "点十分", h, 10},   {d + "点整", h, 0},
          {ch + "点二十五分", h, 25}, {d + "时", h, 0}};
}

// How a part of the day reads an hour: as written (am), after noon (pm), or
// in the evening, where 晚上八点 is 20:00 but 晚上两点 the small hours.
enum class Reading { am, pm, evening };
struct DayPartWord {
  const char* text;
  Reading reading;
};
const DayPartWord kParts[] = {{"早上", Reading::am}, {"上午", Reading::am},      {"凌晨", Reading::am},
                              {"下午", Reading::pm}, {"晚上", Reading::evening}, {"晚", Reading::evening},
                              {"早", Reading::am},   {"傍晚", Reading::pm}};

int hour_of(Reading r, int h) {
  if (r == Reading::pm) return h < 12 ? h + 12 : h;
  if (r == Reading::evening) return h >= 5 && h < 12 ? h + 12 : h == 12 ? 0 : h;
  return h;
}

TEST(Composition, DatePartClock) {
  const local_days monday = kToday - days{2};
  const DatePart dates[] = {{"今天", kToday},
                            {"明天", kToday + days{1}},
                            {"后天", kToday + days{2}},
                            {"昨天", kToday - days{1}},
                            {"2020年3月5日", local_days{year{2020} / 3 / 5}},
                            {"下周五", monday + days{7 + 4}},
                            {"聽日", kToday + days{1}},
                            {"2020年国庆节", local_days{year{2020} / 10 / 1}},
                            {"2021年春节", local_days{year{2021} / 2 / 12}},
                            {"", kToday}};
  for (const DatePart& date : dates)
    for (const DayPartWord& part : kParts)
      for (int h : {2, 7, 9, 11}) {
        if (std::string(part.text) == "凌晨" && h > 5) continue;
        for (const Clock& c : clocks(h)) {
          const std::string text = date.text + part.text + c.text;
          SCOPED_TRACE(text);
          const int hour = hour_of(part.reading, c.h);
          std::optional<Value::Map> v = whole(parse(text), text, date.text.empty() ? "time" : "datetime");
          if (!v) continue;
          if (date.text.empty()) EXPECT_EQ(str(*v, "value"), fmt_clock(hour, c.m));
          else EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{date.day} + hours{hour} + minutes{c.m}));
        }
      }
}

// A date with a part of the day and no clock: the part's span of that day.
TEST(Composition, DateAndPartOfDay) {
  struct Span {
    const char* text;
    int from, to;
  };
  const Span parts[] = {{"上午", 8, 12}, {"下午", 12, 16}, {"晚上", 16, 20}, {"凌晨", 0, 6}};
  const DatePart dates[] = {{"今天", kToday}, {"明天", kToday + days{1}}, {"2020年2月14日", local_days{year{2020} / 2 / 14}}};
  for (const DatePart& d : dates)
    for (const Span& p : parts) {
      const std::string text = d.text + p.text;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{d.day} + hours{p.from}));
      EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{d.day} + hours{p.to}));
    }
}

TEST(Composition, NotPoints) {
  for (const char* text : {"晚一点再说", "早一点到", "最晚8点到", "凌晨", "晚会", "早餐", "两点之间直线最短", "一时说不出话",
                           "马上出发", "立刻回家", "他顿时明白", "一度很流行"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      EXPECT_TRUE(r.type_name == "datetimeV2.time" && text::to_utf8(r.text) == "8点") << text::to_utf8(r.text);
  }
}

// Dates back to back with an hour between them: the hour's 点 runs into the
// next year's digits (1点2003, no minutes), so the date before stands alone
// and the next date is read whole; an hour with minutes stays a clock.
TEST(Composition, DatesRunTogether) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"2002年3月5日1点2003年4月6日2点", {"2002年3月5日", "2003年4月6日2点"}},
      {"2012年1月13日12点2013年", {"2012年1月13日", "2013年"}},
      {"1点2003年", {"2003年"}},
      {"3点半2003年", {"3点半", "2003年"}},
      {"2002年3月5日1点20到", {"2002年3月5日1点20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> found;
    for (const Result& r : parse(c.text)) found.push_back(text::to_utf8(r.text));
    EXPECT_EQ(found, c.found);
  }
}

// ---- 3. Ranges and bounds -----------------------------------------------

// Two clocks, the part of the day and the date said once for both.
TEST(Composition, ClockRanges) {
  for (const DayPartWord& part : {DayPartWord{"下午", Reading::pm}, DayPartWord{"晚上", Reading::evening},
                                  DayPartWord{"上午", Reading::am}})
    for (auto [h1, h2] : {std::pair{1, 3}, std::pair{5, 6}, std::pair{7, 8}, std::pair{9, 11}})
      for (const char* link : {"到", "至", "-"})
        for (const char* between : {"", "之间"}) {
          const std::string texts[] = {
              part.text + chinese(h1, true) + "点十分" + link + chinese(h2, true) + "点" + between,
              part.text + std::to_string(h1) + link + std::to_string(h2) + "点" + between,
          };
          const int minutes_[] = {10, 0};
          for (int k = 0; k < 2; ++k) {
            if (std::string(link) == "-" && k == 1) continue;  // 下午7-8点 reads as a part of the day's numbers
            const std::string& text = texts[k];
            SCOPED_TRACE(text);
            std::optional<Value::Map> v = whole(parse(text), text, "timerange");
            if (!v) continue;
            EXPECT_EQ(str(*v, "start"), fmt_clock(hour_of(part.reading, h1), minutes_[k]));
            EXPECT_EQ(str(*v, "end"), fmt_clock(hour_of(part.reading, h2), 0));
          }
        }
  // the date said once: 明天下午三点到五点之间
  std::optional<Value::Map> v = whole(parse("明天下午三点到五点之间"), "明天下午三点到五点之间", "datetimerange");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{1}} + hours{15}));
  EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{kToday + days{1}} + hours{17}));
  // mixed ends: a clock with no day is today's
  v = whole(parse("十点到后天六点"), "十点到后天六点", "datetimerange");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "start"), fmt_time(kRef));
  EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{kToday + days{2}} + hours{6}));
  v = whole(parse("从现在到十一点"), "从现在到十一点", "datetimerange");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "start"), fmt_time(kRef));
  EXPECT_EQ(str(*v, "end"), fmt_time(kRef + hours{1}));
}

// Weekday ranges: this week's, or the week the other end names.
TEST(Composition, WeekdayRanges) {
  static const char* names[] = {"", "一", "二", "三", "四", "五", "六", "日"};
  const local_days monday = kToday - days{2};
  for (const char* week : {"周", "星期", "礼拜", "週"})
    for (int a = 1; a <= 6; ++a)
      for (int b = a + 1; b <= 7; ++b) {
        for (const char* link : {"到", "至"}) {
          struct Form {
            std::string text;
            local_days s, e;
          };
          const Form forms[] = {
              {std::string(week) + names[a] + link + week + names[b], monday + days{a - 1}, monday + days{b - 1}},
              {std::string("下") + week + names[a] + link + week + names[b], monday + days{7 + a - 1},
               monday + days{7 + b - 1}},
              {std::string("上") + week + names[a] + link + week + names[b], monday + days{-7 + a - 1},
               monday + days{-7 + b - 1}},
          };
          for (const Form& f : forms) {
            SCOPED_TRACE(f.text);
            std::optional<Value::Map> v = whole(parse(f.text), f.text, "daterange");
            if (!v) continue;
            EXPECT_EQ(str(*v, "start"), fmt_day(f.s));
            EXPECT_EQ(str(*v, "end"), fmt_day(f.e));
          }
        }
        const std::string every = std::string("每") + week + names[a] + "至" + week + names[b];
        SCOPED_TRACE(every);
        std::optional<Value::Map> v = whole(parse(every), every, "set");
        if (v) EXPECT_EQ(str(*v, "value"), "not resolved");
      }
}

TEST(Composition, YearRanges) {
  for (auto [a, b] : {std::pair{2019, 2021}, std::pair{1995, 1997}, std::pair{2000, 2010}})
    for (const std::string& text :
         {"从" + std::to_string(a) + "到" + std::to_string(b) + "年", std::to_string(a) + "年到" + std::to_string(b) + "年",
          std::to_string(a) + "年至" + std::to_string(b) + "年", chinese_digits(a) + "年至" + chinese_digits(b) + "年"}) {
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), std::to_string(a) + "-01-01");
      EXPECT_EQ(str(*v, "end"), std::to_string(b) + "-01-01");
      EXPECT_EQ(str(*v, "timex"),
                "(" + std::to_string(a) + "-01-01," + std::to_string(b) + "-01-01,P" + std::to_string(b - a) + "Y)");
    }
}

// From a date to today, and weekday starts in this week before a dated end.
TEST(Composition, UpToNowAndWeekdayStarts) {
  struct Row {
    std::string text;
    local_days start, end;
  };
  const local_days monday = kToday - days{2};
  std::vector<Row> rows;
  for (const char* now : {"至今", "到现在", "迄今"}) {
    rows.push_back({std::string("2019年") + now, local_days{year{2019} / 1 / 1}, kToday});
    rows.push_back({std::string("从去年") + now, local_days{year{2019} / 1 / 1}, kToday});
    rows.push_back({std::string("2018年3月5日") + now, local_days{year{2018} / 3 / 5}, kToday});
  }
  rows.push_back({"周一到下周三", monday, monday + days{9}});
  rows.push_back({"周五到下周二", monday + days{4}, monday + days{8}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::optional<Value::Map> v = whole(parse(r.text), r.text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), fmt_day(r.start));
    EXPECT_EQ(str(*v, "end"), fmt_day(r.end));
  }
}

// Decades: the first takes 年代 and the century from the second end.
TEST(Composition, DecadeRanges) {
  for (auto [a, b] : {std::pair{2, 4}, std::pair{3, 5}, std::pair{6, 9}})
    for (const char* link : {"至", "到", "-"}) {
      const std::string texts[] = {std::to_string(a * 10) + link + std::to_string(b * 10) + "年代",
                                   chinese(a * 10) + link + chinese(b * 10) + "年代",
                                   "上世纪" + std::to_string(a * 10) + link + std::to_string(b * 10) + "年代",
                                   "二十世纪" + chinese(a * 10) + link + chinese(b * 10) + "年代"};
      for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "daterange");
        if (!v) continue;
        EXPECT_EQ(str(*v, "start"), std::to_string(1900 + a * 10) + "-01-01");
        EXPECT_EQ(str(*v, "end"), std::to_string(1910 + b * 10) + "-01-01");
      }
    }
}

// ---- 4. Windows around now ------------------------------------------------

TEST(Composition, WindowsWithACount) {
  struct Word {
    const char* text;
    int sign;
  };
  for (const Word& w : {Word{"上", -1}, Word{"过去", -1}, Word{"最近", -1}, Word{"近", -1}, Word{"前", -1},
                        Word{"下", 1}, Word{"未来", 1}, Word{"后", 1}})
    for (int n : {2, 3, 5})
      for (auto [unit, days_each] : {std::pair{"天", 1}, std::pair{"周", 7}, std::pair{"个星期", 7}}) {
        for (const std::string& count : {chinese(n, true), std::to_string(n)}) {
          const std::string text = w.text + count + unit;
          SCOPED_TRACE(text);
          std::optional<Value::Map> v = whole(parse(text), text, "daterange");
          if (!v) continue;
          const local_days s = w.sign < 0 ? kToday - days{n * days_each} : kToday + days{1};
          const local_days e = w.sign < 0 ? kToday : kToday + days{1 + n * days_each};
          EXPECT_EQ(str(*v, "start"), fmt_day(s));
          EXPECT_EQ(str(*v, "end"), fmt_day(e));
        }
      }
}

// 几 as a count: a few units, read as three (as the library reads "a few
// days"), in a window or shifted from now; never a length on its own.
TEST(Composition, FewUnits) {
  const local_days y2017{year{2017} / 1 / 15}, oct15{year{2019} / 10 / 15};
  for (auto [text, from, to] : {std::tuple{"过去几天", kToday - days{3}, kToday}, {"近几个月", oct15, kToday},
                                std::tuple{"前几年", y2017, kToday}, {"最近几周", kToday - days{21}, kToday},
                                std::tuple{"未来几天", kToday + days{1}, kToday + days{4}},
                                std::tuple{"後幾個星期", kToday + days{1}, kToday + days{22}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), fmt_day(from));
    EXPECT_EQ(str(*v, "end"), fmt_day(to));
  }
  for (auto [text, day] : {std::pair{"几天前", kToday - days{3}}, {"几年后", local_days{year{2023} / 1 / 15}},
                           std::pair{"几个月以前", oct15}, {"幾週後", kToday + days{21}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "date");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_day(day));
  }
  for (auto [text, shift] : {std::pair{"几个小时以前", -seconds{3 * 3600}}, {"几分钟后", seconds{180}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "datetime");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kRef + shift));
  }
  // a few units with no frame, of which, these, which one, after a verb's 上
  for (const char* text : {"我几天没睡", "这几天", "第几天", "等上几天", "几点了", "几何", "过去几次"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty()) << text::to_utf8(parse(text).front().text);
  }
}

// 眼下 is now, unless it is below an eye; <length>下来 is the length gone
// through (两天下来: over two days), though 天下 alone is "the world".
TEST(Composition, NowAndOverALength) {
  for (auto [text, found, type, value] :
       {std::tuple{"眼下", "眼下", "datetime", "2020-01-15 10:00:00"},
        std::tuple{"眼下正是收获的季节", "眼下", "datetime", "2020-01-15 10:00:00"},
        std::tuple{"他眼下最要紧的是休息", "眼下", "datetime", "2020-01-15 10:00:00"},
        std::tuple{"两天下来他瘦了", "两天", "duration", "172800"}, std::tuple{"一年下來", "一年", "duration", "31536000"},
        std::tuple{"三个月下来", "三个月", "duration", "7776000"}}) {
    SCOPED_TRACE(text);
    const auto results = parse(text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(text::to_utf8(results.front().text), found);
    EXPECT_EQ(results.front().type_name, std::string("datetimeV2.") + type);
    const Value* values = results.front().resolution.entry("values");
    ASSERT_TRUE(values && values->list() && !values->list()->empty());
    EXPECT_EQ(str(*values->list()->front().map(), "value"), value);
  }
  for (const char* text : {"左眼下有一颗痣", "双眼下有黑眼圈", "眼下方发青", "打天下", "天下第一", "两天下"}) {
    SCOPED_TRACE(text);
    const auto results = parse(text);
    EXPECT_TRUE(results.empty()) << text::to_utf8(results.front().text);
  }
}

// A part of the day to a later one: from the start of the first to the end
// of the last, whatever words name the parts.
TEST(Composition, DayPartRanges) {
  for (auto [text, start, end] : {std::tuple{"从早到晚", 8, 20}, {"从早上到晚上", 8, 20}, {"上午到下午", 8, 16},
                                  std::tuple{"從中午至傍晚", 11, 20}, {"从早晨到中午", 8, 13}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "timerange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), fmt_clock(start, 0));
    EXPECT_EQ(str(*v, "end"), fmt_clock(end, 0));
  }
  // 早 alone is "early"; a later part first is no span of one day
  for (const char* text : {"早到了十分钟", "晚到", "从晚到早"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.timerange") << text::to_utf8(r.text);
  }
}

// 上 and 下 that are no window: of places (楼下两天), of halves (上半年), of
// verbs with hours (用上7个小时).
TEST(Composition, NotWindows) {
  for (auto [text, found, type] : {std::tuple{"楼下两天", "两天", "duration"}, std::tuple{"能用上7个小时", "7个小时", "duration"},
                                   std::tuple{"上半年", "上半年", "daterange"}}) {
    SCOPED_TRACE(text);
    const auto results = parse(text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(text::to_utf8(results.front().text), found);
    EXPECT_EQ(results.front().type_name, std::string("datetimeV2.") + type);
  }
}

// ---- 5. Years and numeric dates -------------------------------------------

TEST(Composition, NumericDates) {
  for (auto [y, m, d] : {std::tuple{2019, 7, 5}, std::tuple{2019, 12, 25}, std::tuple{2016, 2, 29}, std::tuple{2021, 10, 3}}) {
    char b[16][32];
    std::vector<std::string> forms;
    std::snprintf(b[0], 32, "%04d-%02d-%02d", y, m, d);
    std::snprintf(b[1], 32, "%04d/%d/%d", y, m, d);
    std::snprintf(b[2], 32, "%04d.%02d.%02d", y, m, d);
    std::snprintf(b[3], 32, "%04d %02d %02d", y, m, d);
    std::snprintf(b[4], 32, "%02d-%02d-%04d", d, m, y);  // day first with the year last
    std::snprintf(b[5], 32, "%02d.%02d.%04d", d, m, y);
    std::snprintf(b[6], 32, "%d/%d/%04d", d, m, y);
    std::snprintf(b[7], 32, "%02d-%02d-%02d", y % 100, m, d);  // two digits each: the year first
    for (int i = 0; i < 8; ++i) forms.push_back(b[i]);
    if (d > 12) {  // month first only where day first is no date
      std::snprintf(b[8], 32, "%d/%d/%04d", m, d, y);
      forms.push_back(b[8]);
      std::snprintf(b[9], 32, "%02d/%02d/%02d", m, d, y % 100);  // a two-digit year last, where it cannot come first
      forms.push_back(b[9]);
    }
    std::snprintf(b[10], 32, "%d/%d/%02d", d, m, y % 100);
    if (d < 10) forms.push_back(b[10]);  // (a one-digit first number is no year)
    const std::string expected = fmt_day(local_days{year{y} / m / d});
    for (const std::string& text : forms) {
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse("会议" + text + "召开"), text, "date");
      if (v) EXPECT_EQ(str(*v, "value"), expected);
      // after a label's colon, not after a clock's
      v = whole(parse("日期:" + text), text, "date");
      if (v) EXPECT_EQ(str(*v, "value"), expected);
    }
  }
  for (const char* text : {"1/2/3", "10:2008"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

TEST(Composition, Years) {
  struct Row {
    std::string text, found;
    int y;
  };
  std::vector<Row> rows;
  for (int y : {1997, 2009, 2026, 1949})
    rows.push_back({chinese_digits(y) + "年的报告", chinese_digits(y) + "年", y});
  for (int yy : {9, 15, 21})
    for (const char* after : {"的销量", "上半年", "年底", "第一季度"}) {
      char b[8];
      std::snprintf(b, sizeof b, "%02d", yy);
      const std::string found = std::string(b) + "年" + (std::string(after) == "的销量" ? "" : after);
      rows.push_back({std::string(b) + "年" + after, found, 2000 + yy});
    }
  rows.push_back({"两千零九年的报告", "两千零九年", 2009});
  rows.push_back({"公元1年", "公元1年", 1});
  rows.push_back({"公元2021年", "公元2021年", 2021});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto results = parse(r.text);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(text::to_utf8(results.front().text), r.found);
    const Value::Map& v = *results.front().resolution.entry("values")->list()->front().map();
    char start[16];
    std::snprintf(start, sizeof start, "%04d-", r.y);
    EXPECT_EQ(str(v, "start").substr(0, 5), start);
  }
}

// A count of years stays a count; a date that does not exist gives no date;
// numbers of names and versions are no dates.
TEST(Composition, NotYearsNorDates) {
  for (const char* text : {"10年的经验", "工期10年", "30年的历史", "这10年的变化", "实行了13年的政策", "经过20年的积累"}) {
    SCOPED_TRACE(text);
    const auto results = parse(text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().type_name, "datetimeV2.duration");
  }
  for (const char* text : {"移动4/5G网络", "版本号5.3", "升级到v2.1.3版本", "请检查:192.168.255.255", "25点", "13月",
                           "公元前500年", "99999年", "21世纪出版社", "win10系统", "3/4英寸",
                           // 本 that ends a word (日本, 成本, 版本, 基本) opens no 本年 本月 本周
                           "日本年号", "成本月报", "版本周期", "基本月薪",
                           // 前 that ends 当前 or 目前 opens no 前日; 两 counts and names no month or day
                           "当前日期", "目前日均", "两月有余", "两日", "日日夜夜里"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  // a day that does not exist is never given as a date
  for (const char* text : {"2019-02-30", "30.02.2019", "2019年2月30日", "2月30日"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      for (const Value& v : *r.resolution.entry("values")->list()) EXPECT_EQ(str(*v.map(), "value"), "not resolved");
  }
}

// ---- 6, 8. Words for days said from today, and their Cantonese twins --------

TEST(Composition, DaysSaidFromToday) {
  struct Row {
    const char* text;
    const char* type;
    std::string start;
  };
  const Row rows[] = {
      {"明天", "date", fmt_day(kToday + days{1})},   {"聽日", "date", fmt_day(kToday + days{1})},
      {"琴日", "date", fmt_day(kToday - days{1})},   {"昨日", "date", fmt_day(kToday - days{1})},
      {"次日", "date", fmt_day(kToday + days{1})},
      {"這一季", "daterange", "2020-01-01"},          {"本季度", "daterange", "2020-01-01"},
      {"上个季度", "daterange", "2019-10-01"},        {"下季度", "daterange", "2020-04-01"},
      {"下個禮拜", "daterange", "2020-01-20"},        {"呢個禮拜", "daterange", "2020-01-13"},
      {"这周", "daterange", "2020-01-13"},            {"这个月", "daterange", "2020-01-01"},
      {"今個月", "daterange", "2020-01-01"},          {"出年", "daterange", "2021-01-01"},
      {"上一周", "daterange", "2020-01-06"},          {"下一个月", "daterange", "2020-02-01"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::optional<Value::Map> v = whole(parse(r.text), r.text, r.type);
    if (v) EXPECT_EQ(str(*v, std::string(r.type) == "date" ? "value" : "start"), r.start);
  }
  // 次日起床: the day, not a bound
  std::optional<Value::Map> v = whole(parse("次日起床"), "次日", "date");
  ASSERT_TRUE(v);
}

// Traditional characters read wherever their simplified twins do: the same
// sentence in both scripts gives the same values.
TEST(Composition, TraditionalTwins) {
  const std::pair<const char*, const char*> twins[] = {
      {"两个半小时", "兩個半小時"},     {"下周一到周三", "下週一到週三"},   {"明天下午五点十分", "明天下午五點十分"},
      {"三个月后", "三個月後"},         {"每周一至周五", "每週一至週五"},   {"一个半钟头", "一個半鐘頭"},
      {"过去三天", "過去三天"},         {"国庆假期", "國慶假期"},           {"晚上七点到九点之间", "晚上七點到九點之間"},
      {"上个礼拜三", "上個禮拜三"},     {"下个月", "下個月"},               {"这个季度", "這個季度"},
      {"明天", "聽日"},                 {"昨天", "琴日"},
  };
  for (const auto& [simplified, traditional] : twins) {
    SCOPED_TRACE(traditional);
    const auto a = parse(simplified), b = parse(traditional);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b.front().type_name, a.front().type_name);
    EXPECT_EQ(b.front().resolution, a.front().resolution);
  }
}

// Words that point back to a time already named give nothing of their own;
// a part of every day is a set; a bound before the end of a period is its end.
TEST(Composition, AnaphoraSetsAndBoundsOfParts) {
  for (const char* text : {"入住当天前台说", "鲁宾当天在吹风会上", "当月的销量", "配上年画", "第二天就走了"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  std::optional<Value::Map> v = whole(parse("当天下午"), "下午", "timerange");
  v = whole(parse("比上年增长"), "上年", "daterange");
  if (v) EXPECT_EQ(str(*v, "start"), "2019-01-01");
  struct Set {
    const char* text;
    const char* timex;
  };
  for (const Set& set : {Set{"每晚", "TEV"}, Set{"每天晚上", "TEV"}, Set{"每早", "TMO"}, Set{"每天下午", "TAF"},
                         Set{"每晚八点", "T20"}, Set{"每天早上七点半", "T07:30"}}) {
    SCOPED_TRACE(set.text);
    v = whole(parse(set.text), set.text, "set");
    if (v) EXPECT_EQ(str(*v, "timex"), set.timex);
  }
  struct Bound {
    const char* text;
    const char* end;
  };
  // tonight's small hours are the next day's; midnight tonight begins it
  for (auto [text, value] : {std::pair{"今晚两点", "2020-01-16 02:00:00"}, std::pair{"今晚12点", "2020-01-16 00:00:00"},
                             std::pair{"今晚8点", "2020-01-15 20:00:00"}, std::pair{"傍晚四点", "16:00:00"}}) {
    SCOPED_TRACE(text);
    v = whole(parse(text), text, std::string(text) == "傍晚四点" ? "time" : "datetime");
    if (v) EXPECT_EQ(str(*v, "value"), value);
  }
  for (const Bound& b : {Bound{"2020年3月底前", "2020-04-01"}, Bound{"截至年底", "2021-01-01"}, Bound{"1997年10月底前", "1997-11-01"}}) {
    SCOPED_TRACE(b.text);
    v = whole(parse(b.text), b.text, "daterange");
    if (v) EXPECT_EQ(str(*v, "end"), b.end);
  }
  // a lower bound at the end of a period starts where that end part starts
  // (年底 is its last quarter), not after the period
  for (const Bound& b : {Bound{"去年底以来", "2019-10-01"}, Bound{"自1995年底以来", "1995-10-01"}, Bound{"3月底以来", "2019-03-21"}}) {
    SCOPED_TRACE(b.text);
    v = whole(parse(b.text), b.text, "daterange");
    if (v) EXPECT_EQ(str(*v, "start"), b.end);
  }
}

// ---- 7. Holidays, their periods, working days --------------------------------

// Easter by an independent count: the Sunday after the first full moon on or
// after 21 March, checked on known years.
TEST(Composition, HolidaysAndTheirPeriods) {
  struct Easter {
    int y;
    unsigned m, d;
  };
  for (const Easter& e : {Easter{2019, 4, 21}, Easter{2020, 4, 12}, Easter{2021, 4, 4}, Easter{2024, 3, 31},
                          Easter{2025, 4, 20}, Easter{2038, 4, 25}}) {
    const local_days sunday{year{e.y} / e.m / e.d};
    for (auto [name, offset] : {std::pair{"复活节", 0}, std::pair{"耶稣受难节", -2}, std::pair{"復活節星期一", 1}}) {
      const std::string text = std::to_string(e.y) + "年" + name;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "date");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_day(sunday + days{offset}));
    }
  }
  // periods: the holiday first, its statutory length; a day of it
  struct Period {
    const char* name;
    unsigned m, d;
    int length;
  };
  for (const Period& h : {Period{"国庆", 10, 1, 7}, Period{"国庆节", 10, 1, 7}, Period{"五一", 5, 1, 5},
                          Period{"劳动节", 5, 1, 5}, Period{"元旦", 1, 1, 3}})
    for (const char* word : {"假期", "长假", "期间"}) {
      const local_days first{year{2021} / h.m / h.d};
      const std::string text = std::string("2021年") + h.name + word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (v) {
        EXPECT_EQ(str(*v, "start"), fmt_day(first));
        EXPECT_EQ(str(*v, "end"), fmt_day(first + days{h.length}));
      }
      for (int n = 1; n <= h.length; ++n) {
        const std::string nth = text + "第" + chinese(n) + "天";
        SCOPED_TRACE(nth);
        std::optional<Value::Map> day = whole(parse(nth), nth, "date");
        if (day) EXPECT_EQ(str(*day, "value"), fmt_day(first + days{n - 1}));
      }
    }
  // no year: the period to come (the reference is in January)
  std::optional<Value::Map> v = whole(parse("五一假期"), "五一假期", "daterange");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "start"), "2020-05-01");
}

TEST(Composition, WorkingDays) {
  for (int offset = 0; offset < 7; ++offset) {
    const local_days today = kToday + days{offset};
    const local_seconds ref = local_seconds{today} + hours{9};
    local_days next = today + days{1}, last = today - days{1};
    while (weekday{next}.iso_encoding() > 5) next += days{1};
    while (weekday{last}.iso_encoding() > 5) last -= days{1};
    for (auto [text, day] : {std::pair{"下个工作日", next}, std::pair{"下一个工作日", next}, std::pair{"上个工作日", last}}) {
      SCOPED_TRACE(std::string(text) + " from " + fmt_day(today));
      std::optional<Value::Map> v = whole(parse(text, ref), text, "date");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_day(day));
    }
  }
  std::optional<Value::Map> v = whole(parse("每个工作日下午三点"), "每个工作日下午三点", "set");
  ASSERT_TRUE(v);
  EXPECT_EQ(str(*v, "timex"), "XXXX-WXX-WDT15");
  for (const char* text : {"工作日", "每个工作日都要打卡", "三个工作日"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}


// ---- 8. Two bounds, sets over dates, years without 年 ------------------------

// A lower and an upper bound joined (or side by side) are one range, in
// either order: after a year starts when it ends, since a year where it starts.
TEST(Composition, TwoBoundsAreOneRange) {
  struct Lower {
    const char* word;
    int shift;  // years from the named one to the range's start
  };
  for (auto [a, b] : {std::pair{2019, 2021}, std::pair{1995, 2008}})
    for (const Lower& lower : {Lower{"以后", 1}, Lower{"之后", 1}, Lower{"以来", 0}, Lower{"或之后", 0}})
      for (const char* upper : {"以前", "之前"})
        for (const char* link : {"且", "并且", "而且", "，", ""})
          for (bool lower_first : {true, false}) {
            const std::string lo = std::to_string(a) + "年" + lower.word, hi = std::to_string(b) + "年" + upper;
            const std::string text = lower_first ? lo + link + hi : hi + link + lo;
            SCOPED_TRACE(text);
            std::string folded = text;
            if (std::string(link) == "，") folded.replace(folded.find("，"), std::string("，").size(), ",");
            std::optional<Value::Map> v = whole(parse(text), folded, "daterange");
            if (!v) continue;
            EXPECT_EQ(str(*v, "start"), std::to_string(a + lower.shift) + "-01-01");
            EXPECT_EQ(str(*v, "end"), std::to_string(b) + "-01-01");
          }
  // clocks: each reading of the lower bound with the first upper one after it
  for (int h = 1; h <= 9; ++h)
    for (int len : {1, 2, 3}) {
      const std::string text = chinese(h) + "点以后" + chinese(h + len) + "点以前";
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "timerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_clock(h, 0));
      EXPECT_EQ(str(*v, "end"), fmt_clock(h + len, 0));
    }
  const local_days monday = kToday - days{2};
  struct Case {
    const char* text;
    const char* type;
    std::string start, end;
  };
  for (const Case& c : {Case{"2020年3月1日以后且2020年3月10日以前", "daterange", "2020-03-01", "2020-03-10"},
                        Case{"周一以后周五之前", "daterange", fmt_day(monday), fmt_day(monday + days{4})},
                        Case{"早于2019年且晚于2015年", "daterange", "2016-01-01", "2019-01-01"},
                        Case{"不早于2015年且不晚于2019年", "daterange", "2015-01-01", "2020-01-01"},
                        Case{"2020年3月1日起至2020年3月10日止", "daterange", "2020-03-01", "2020-03-10"},
                        Case{"2019年以后至2021年以前", "daterange", "2020-01-01", "2021-01-01"},
                        // a start said as a bound and an end as a point, or today
                        Case{"从1930年起至2029年", "daterange", "1930-01-01", "2029-01-01"},
                        Case{"自2019年3月1日开始到2019年3月10日", "daterange", "2019-03-01", "2019-03-10"},
                        Case{"自2019年5月1日起至今", "daterange", "2019-05-01", fmt_day(kToday)},
                        Case{"3点起到5点", "timerange", "03:00:00", "05:00:00"},
                        Case{"明天8点以后并且10点以前", "datetimerange", fmt_time(local_seconds{kToday + days{1}} + hours{8}),
                             fmt_time(local_seconds{kToday + days{1}} + hours{10})}}) {
    SCOPED_TRACE(c.text);
    std::optional<Value::Map> v = whole(parse(c.text), c.text, c.type);
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), c.start);
    EXPECT_EQ(str(*v, "end"), c.end);
  }
  // days with no month: the end in the start's month, or the next one's
  for (const Case& c : {Case{"13日—15日", "daterange", "2020-01-13", "2020-01-15"},
                        Case{"五日到七日", "daterange", "2020-01-05", "2020-01-07"},
                        Case{"25日至3日", "daterange", "2019-12-25", "2020-01-03"}}) {
    SCOPED_TRACE(c.text);
    std::optional<Value::Map> v = whole(parse(c.text), c.text, c.type);
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), c.start);
    EXPECT_EQ(str(*v, "end"), c.end);
  }
  // one bound said by a comparison or by 止: 早于 before, 晚于 after, 不晚于 on it or before, 不早于 on it or after
  struct One {
    const char* text;
    const char* mod;
    const char* key;
    const char* bound;
  };
  for (const One& b : {One{"早于2021年", "before", "end", "2021-01-01"}, One{"晚于2021年", "after", "start", "2022-01-01"},
                       One{"不晚于2021年", "until", "end", "2022-01-01"}, One{"不早于2021年", "since", "start", "2021-01-01"},
                       One{"2021年5月1日止", "until", "end", "2021-05-01"}, One{"2021年5月1日为止", "until", "end", "2021-05-01"}}) {
    SCOPED_TRACE(b.text);
    std::optional<Value::Map> v = whole(parse(b.text), b.text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "Mod"), b.mod);
    EXPECT_EQ(str(*v, b.key), b.bound);
  }
  for (const char* text : {"晚于预期", "早于计划"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  EXPECT_EQ(parse("3月10日止损").front().type_name, "datetimeV2.date");
  // from now on: 从 or 自 before now and a word of since after it
  for (auto [text, mod] : {std::pair{"从现在起", "since"}, std::pair{"从现在开始", "since"}, std::pair{"自现在起", "since"},
                           std::pair{"从现在以后", "after"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "Mod"), mod);
    EXPECT_EQ(str(*v, "start"), fmt_time(kRef));
  }
  for (const char* text : {"现在开始修改", "从现在起床"}) {
    SCOPED_TRACE(text);
    whole(parse(text), "现在", "datetime");
  }
  // bounds that leave nothing between them, of two kinds, or listed with 、 stay two findings
  for (const char* text : {"2021年以后且2019年以前", "2019年以后三点以前", "2010年1月1日或之后、2011年1月8日之前"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse(text).size(), 2u);
  }
}

// A holiday of every year is a set written as its day with no year; a
// weekday range of every week is one set.
TEST(Composition, SetsOverHolidaysAndWeekdays) {
  struct Holiday {
    const char* name;
    const char* timex;
    bool lunar;
  };
  for (const char* lead : {"每个", "每年", "每年的", "每逢"})
    for (const Holiday& h : {Holiday{"元旦", "XXXX-01-01", false}, Holiday{"国庆节", "XXXX-10-01", false},
                             Holiday{"春节", "XXXX-01-01", true}, Holiday{"中秋节", "XXXX-08-15", true},
                             Holiday{"除夕", "XXXX-12-30", true}, Holiday{"母亲节", "XXXX-05-WXX-7-#2", false}}) {
      const std::string text = std::string(lead) + h.name;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "set");
      if (!v) continue;
      EXPECT_EQ(str(*v, "timex"), h.timex);
      EXPECT_EQ(str(*v, "isLunar"), h.lunar ? "True" : "");
    }
  const char* names[] = {"一", "二", "三", "四", "五", "六", "日"};
  for (int a = 1; a <= 7; ++a)
    for (int b = a + 1; b <= 7; ++b)
      for (const std::string& end : {std::string("周") + names[b - 1], std::string(names[b - 1])})
        for (const char* link : {"至", "到"}) {
          const std::string text = std::string("每周") + names[a - 1] + link + end;
          SCOPED_TRACE(text);
          std::optional<Value::Map> v = whole(parse(text), text, "set");
          if (v)
            EXPECT_EQ(str(*v, "timex"), "(XXXX-WXX-" + std::to_string(a) + ",XXXX-WXX-" + std::to_string(b) + ",P" +
                                            std::to_string(b - a) + "D)");
        }
  // a day of every week, month or year, with a part of that day: the date with what 每 ranges over left open
  struct Part {
    const char* text;
    const char* code;
  };
  for (const Part& part : {Part{"", ""}, Part{"上午", "TMO"}, Part{"下午", "TAF"}, Part{"晚上", "TEV"}}) {
    for (int wd = 1; wd <= 7; ++wd)
      for (const char* every : {"每周", "每个周", "每星期"}) {
        const std::string text = std::string(every) + names[wd - 1] + part.text;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "set");
        if (v) EXPECT_EQ(str(*v, "timex"), "XXXX-WXX-" + std::to_string(wd) + part.code);
      }
    for (int d : {1, 15, 28})
      for (const char* every : {"每月", "每个月的", "每月的"}) {
        const std::string text = std::string(every) + std::to_string(d) + "号" + part.text;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "set");
        if (v) EXPECT_EQ(str(*v, "timex"), "XXXX-XX-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + part.code);
      }
    for (const char* every : {"每年", "每年的"}) {
      const std::string text = std::string(every) + "3月1日" + part.text;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "set");
      if (v) EXPECT_EQ(str(*v, "timex"), std::string("XXXX-03-01") + part.code);
    }
  }
  for (const Holiday& h : {Holiday{"每周末", "XXXX-WXX-WE", false}, Holiday{"每个周末", "XXXX-WXX-WE", false},
                           Holiday{"每年3月", "XXXX-03", false}, Holiday{"每年农历正月初一", "XXXX-01-01", true},
                           Holiday{"每月1日至5日", "(XXXX-XX-01,XXXX-XX-05,P4D)", false},
                           Holiday{"每年3月至5月", "(XXXX-03-01,XXXX-05-01,P2M)", false},
                           Holiday{"每年的国庆节晚上", "XXXX-10-01TEV", false}, Holiday{"每分钟", "PT1M", false},
                           Holiday{"每5分钟", "PT5M", false}, Holiday{"每30秒", "PT30S", false},
                           Holiday{"每个除夕夜", "XXXX-12-30TNI", true}, Holiday{"每年中秋节晚上八点", "XXXX-08-15T20", true},
                           Holiday{"每到冬季", "XXXX-WI", false}, Holiday{"每年夏天", "XXXX-SU", false}}) {
    SCOPED_TRACE(h.name);
    std::optional<Value::Map> v = whole(parse(h.name), h.name, "set");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), h.timex);
    EXPECT_EQ(str(*v, "isLunar"), h.lunar ? "True" : "");
  }
  // a period is no day of the set; a holiday dated by the sun has no yearless form; 五天 counts days;
  // 每年 takes no day without its month, 每月 no month, and a part of a month (3月底) is no day
  for (const char* text : {"每年春节假期", "每年清明节", "每周一至五天", "每年15号", "每月3月5日", "每年3月底", "每分钱"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      EXPECT_FALSE(r.type_name == "datetimeV2.set" && text::to_utf8(r.text) == text) << text::to_utf8(r.text);
  }
}

// Years joined by a word of range with 年 said once or not at all.
TEST(Composition, YearRangesWithoutNian) {
  for (auto [a, b] : {std::pair{1930, 2029}, std::pair{1995, 1997}, std::pair{1368, 1644}}) {
    const std::string x = std::to_string(a), y = std::to_string(b);
    for (const std::string& text : {x + " 至 " + y, x + "至" + y, x + "-" + y, "从" + x + "到" + y, "从 " + x + " 到 " + y,
                                    x + "年-" + y + "年", x + "年至" + y, "从" + x + "到" + y + "年", x + " ~ " + y + " 年",
                                    x + "至" + y + "之间"}) {
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), x + "-01-01");
      EXPECT_EQ(str(*v, "end"), y + "-01-01");
    }
  }
  {
    const std::vector<Result> season = parse("2019-2020学年");
    ASSERT_EQ(season.size(), 1u);
    EXPECT_EQ(text::to_utf8(season.front().text), "2019-2020");
  }
  // money, counts, pages: four digits that are not years
  for (const char* text : {"1500到2000元", "1000到2000", "1930至2029页", "2029至1930"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

// Every kind of date takes the small hours, the evening and the night after
// it, and a clock after those reads in that part of the day.
TEST(Composition, PartsOfDayAfterEveryDate) {
  const local_days monday = kToday - days{2};
  // the first reading of each: the past one where the date is open
  const DatePart dates[] = {{"周五", monday - days{3}},
                            {"下周二", monday + days{8}},
                            {"3月5日", local_days{year{2019} / 3 / 5}},
                            {"2020年3月5日", local_days{year{2020} / 3 / 5}},
                            {"5号", local_days{year{2020} / 1 / 5}},
                            {"国庆节", local_days{year{2019} / 10 / 1}},
                            {"2021年元旦", local_days{year{2021} / 1 / 1}},
                            {"除夕", local_days{year{2019} / 2 / 4}},
                            {"明天", kToday + days{1}}};
  struct Span {
    const char* text;
    int from, to;  // hours; 24: the last second of the day
  };
  for (const DatePart& d : dates) {
    for (const Span& p : {Span{"凌晨", 0, 6}, Span{"早上", 8, 12}, Span{"傍晚", 16, 20}, Span{"晚上", 16, 20}, Span{"夜", 20, 24},
                          Span{"之夜", 20, 24}}) {
      const std::string text = d.text + p.text;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{d.day} + hours{p.from}));
      EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{d.day} + hours{p.to} - seconds{p.to == 24 ? 1 : 0}));
    }
    for (auto [part, h, hour] : {std::tuple{"凌晨", 3, 3}, std::tuple{"夜", 11, 23}, std::tuple{"晚上", 8, 20}}) {
      const std::string text = d.text + part + std::to_string(h) + "点";
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetime");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{d.day} + hours{hour}));
    }
  }
  // 早 晚 夜 that begin a word of their own
  for (const char* text : {"周五夜店", "春节夜市", "国庆节夜班", "春节晚会", "元旦晚宴", "周六早餐", "5号夜班"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(r.type_name, "datetimeV2.date");
  }
}

// A date that does not exist or a year no calendar here names gives no
// finding, or the timex with "not resolved", or the nearest valid reading;
// never a value that is no date, never a crash.
TEST(Composition, ImpossibleDatesAndYears) {
  const auto valid = [](const std::string& v) {
    if (v.empty() || v == "not resolved") return true;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (v.size() == 8) return std::sscanf(v.c_str(), "%d:%d:%d", &h, &mi, &s) == 3 && h < 24 && mi < 60 && s < 60;
    const int n = std::sscanf(v.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return false;
    return year_month_day{year{y} / mo / d}.ok() && y >= 1 && y <= 9999 && h < 24 && mi < 60 && s < 60;
  };
  std::vector<std::string> texts = {"25点", "13月", "公元前500年", "99999年", "3点以后且25点以前", "99999年以后且100000年以前",
                                    "9999年底", "9999年下半年", "9999年12月31日以后", "9999年12月31日晚上11点以后",
                                    "99999个月以后", "999999999999天后", "未来99999年", "每年2月30日", "9999年除夕夜",
                                    "0001年除夕", "农历9999年腊月三十晚上", "99999999999999999日内", "9999999999999999999年以后",
                                    "每99999999999999999天"};
  for (int m = 0; m <= 14; ++m)
    for (int d : {0, 29, 30, 31, 32}) {
      const std::string md = std::to_string(m) + "月" + std::to_string(d) + "日";
      for (const std::string& text : {md, "2019年" + md, md + "凌晨", md + "晚上8点", "每年" + md, md + "以后且12月31日以前",
                                      "2019-" + std::to_string(m) + "-" + std::to_string(d)})
        texts.push_back(text);
    }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) {
      const Value* values = r.resolution.entry("values");
      ASSERT_TRUE(values && values->list());
      if (r.type_name == "datetimeV2.duration") continue;
      for (const Value& value : *values->list())
        for (const char* key : {"value", "start", "end"}) EXPECT_TRUE(valid(str(*value.map(), key))) << str(*value.map(), key);
    }
  }
  for (const char* text : {"25点", "13月", "公元前500年", "99999年", "2月30日以后"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      for (const Value& value : *r.resolution.entry("values")->list()) EXPECT_NE(str(*value.map(), "start"), "2020-03-01");
  }
  for (const char* text : {"25点", "13月", "公元前500年", "99999年"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

// Ranges whose ends are years, months or their parts: from the first day of
// the start to the last of the end; an end with no year takes the start's,
// the next one where its month comes earlier.
TEST(Composition, RangesOverPartsOfMonthsAndYears) {
  struct Part {
    const char* text;
    int first, after;  // days of the month: [first, after), 0 for the month's end
  };
  const Part parts[] = {{"", 1, 0}, {"初", 1, 11}, {"上旬", 1, 11}, {"中旬", 11, 21}, {"下旬", 21, 0}, {"底", 21, 0}};
  const auto month_end = [](int y, int m) { return local_days{year_month_day{year{y} / m / 1} + months{1}}; };
  for (const Part& a : parts)
    for (const Part& b : parts)
      for (const auto& [m1, m2] : {std::pair{3, 5}, std::pair{11, 12}, std::pair{11, 2}}) {
        if (!*a.text && !*b.text) continue;  // two whole months are the plain month range
        const std::string text = "2019年" + std::to_string(m1) + "月" + a.text + "到" + std::to_string(m2) + "月" + b.text;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "daterange");
        if (!v) continue;
        const int y2 = m2 < m1 ? 2020 : 2019;
        EXPECT_EQ(str(*v, "start"), fmt_day(local_days{year{2019} / m1 / a.first}));
        EXPECT_EQ(str(*v, "end"), fmt_day(b.after ? local_days{year{y2} / m2 / b.after} : month_end(y2, m2)));
      }
  struct Case {
    const char* text;
    const char* start;
    const char* end;
  };
  for (const Case& c : {Case{"2019年底至2020年初", "2019-10-01", "2020-04-01"},
                        Case{"从去年11月上旬到12月中旬", "2019-11-01", "2019-12-21"},
                        Case{"1986年至1996年1月间", "1986-01-01", "1996-02-01"},
                        Case{"从2018年年中到2019年3月", "2018-06-01", "2019-04-01"}}) {
    SCOPED_TRACE(c.text);
    std::optional<Value::Map> v = whole(parse(c.text), c.text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), c.start);
    EXPECT_EQ(str(*v, "end"), c.end);
  }
  // an end before its start is no range
  for (const char* text : {"2020年底到2019年初", "2019年5月下旬到2019年3月"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(text::to_utf8(r.text), text);
  }
}

// Parts of a decade (in years) or a century (in decades): 初 the first three
// tenths, 中期 the middle four, 末 the last three.
TEST(Composition, PartsOfDecadesAndCenturies) {
  struct Part {
    const char* text;
    int first, after;  // tenths
    const char* mod;
  };
  for (const Part& p : {Part{"初", 0, 3, "start"}, Part{"初期", 0, 3, "start"}, Part{"中期", 3, 7, "mid"},
                        Part{"末", 7, 10, "end"}, Part{"末期", 7, 10, "end"}, Part{"后期", 7, 10, "end"}}) {
    for (const auto& [decade, y0] : {std::pair{"二十世纪八十年代", 1980}, std::pair{"上世纪90年代", 1990},
                                     std::pair{"21世纪", 2000}, std::pair{"十九世纪", 1800}}) {
      const std::string text = std::string(decade) + p.text;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      const int tenth = std::string(decade).find("年代") == std::string::npos ? 10 : 1;
      EXPECT_EQ(str(*v, "Mod"), p.mod);
      EXPECT_EQ(str(*v, "start"), fmt_day(local_days{year{y0 + tenth * p.first} / 1 / 1}));
      EXPECT_EQ(str(*v, "end"), fmt_day(local_days{year{y0 + tenth * p.after} / 1 / 1}));
    }
  }
  // 80年代 with no century: the last and the next of that name, each narrowed
  std::optional<Value::Map> v = whole(parse("80年代初"), "80年代初", "daterange");
  if (v) EXPECT_EQ(str(*v, "start") + "/" + str(*v, "end"), "1980-01-01/1983-01-01");
  // a word that begins with 初 or 末 leaves the decade alone: first love, a junior-high pupil
  for (const auto& [text, found] : {std::pair{"80年代初恋", "80年代"}, std::pair{"九十年代初中生", "九十年代"},
                                    std::pair{"60年代末代皇帝", "60年代"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
  }
}

// 从 <point> and a verb of starting bound it from that point on, as 从…起 does.
TEST(Composition, SinceBoundsClosedByVerbsOfStarting) {
  for (const char* verb : {"启动", "实施", "施行", "生效", "开展"})
    for (const auto& [point, start] : {std::pair{"一九九八年一月一日", "1998-01-01"}, std::pair{"明年", "2021-01-01"},
                                       std::pair{"2020年3月", "2020-03-01"}}) {
      const std::string text = std::string("从") + point;
      SCOPED_TRACE(text + verb);
      const std::vector<Result> rs = parse(text + verb);
      std::optional<Value::Map> v = whole(rs, text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "Mod"), "since");
      EXPECT_EQ(str(*v, "start"), start);
    }
  // no point after 从, or 从 not before the point: nothing bound
  for (const char* text : {"从北京启动", "明年实施"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      for (const Value& value : *r.resolution.entry("values")->list()) EXPECT_NE(str(*value.map(), "Mod"), "since");
  }
}

// 每 + a span of months or hours said by a quarter or a half.
TEST(Composition, SetsOfQuartersAndHalves) {
  for (const auto& [text, timex] : {std::pair{"每季度", "P3M"}, std::pair{"每个季度", "P3M"}, std::pair{"每两个季度", "P6M"},
                                    std::pair{"每半年", "P6M"}, std::pair{"每隔半年", "P6M"}, std::pair{"每半个月", "P15D"},
                                    std::pair{"每半小时", "PT30M"}, std::pair{"每两周", "P2W"}, std::pair{"每隔三天", "P3D"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "set");
    if (v) EXPECT_EQ(str(*v, "timex"), timex);
  }
  for (const char* text : {"每季", "每半", "半年"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.set");
  }
}

// A season of a year said, in one character where a mark or a joining word
// follows it; before another character it begins a word of its own.
TEST(Composition, SeasonsOfAYearInOneCharacter) {
  for (const auto& [season, code] : {std::pair{"春", "SP"}, std::pair{"夏", "SU"}, std::pair{"秋", "FA"}, std::pair{"冬", "WI"}})
    for (const auto& [year, y] : {std::pair{"1930年", "1930"}, std::pair{"去年", "2019"}, std::pair{"二〇二一年", "2021"}})
      for (const char* after : {"", "，", "的", "在北京", "时"}) {
        const std::string said = std::string(year) + season;
        SCOPED_TRACE(said + after);
        const std::vector<Result> rs = parse(said + after);
        ASSERT_FALSE(rs.empty());
        EXPECT_EQ(text::to_utf8(rs.front().text), said);
        EXPECT_EQ(str(*rs.front().resolution.entry("values")->list()->front().map(), "timex"), std::string(y) + "-" + code);
      }
  for (const auto& [text, found] : {std::pair{"2019年秋收", "2019年"}, std::pair{"2019年夏令营", "2019年"},
                                    std::pair{"2022年冬奥会", "2022年"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
  }
}

// 初N after the lunar new year: the Nth day of the first lunar month, counted
// from the new year's day (2020-01-25 in the reference's year).
TEST(Composition, DaysOfTheLunarNewYear) {
  const char* numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
  for (const char* name : {"春节", "农历新年"})
    for (int n = 1; n <= 10; ++n)
      for (const auto& [part, code] : {std::pair{"", ""}, std::pair{"晚上", "TEV"}}) {
        const std::string text = std::string(name) + "初" + numerals[n - 1] + part;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, *part ? "datetimerange" : "date");
        if (v) EXPECT_EQ(str(*v, "timex"), fmt_day(local_days{year{2020} / 1 / 25} + days{n - 1}) + code);
      }
  // two such days joined: the range of them, its end the last day
  for (int a = 1; a <= 10; ++a)
    for (int b = a + 1; b <= 10; ++b) {
      const std::string text = std::string("春节初") + numerals[a - 1] + "到初" + numerals[b - 1];
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_day(local_days{year{2020} / 1 / 25} + days{a - 1}));
      EXPECT_EQ(str(*v, "end"), fmt_day(local_days{year{2020} / 1 / 25} + days{b - 1}));
    }
  // 初 that begins a word, or a day past 初十, is no day of it: the holiday stands alone
  for (const char* text : {"春节初中同学聚会", "春节初十一"}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(text::to_utf8(rs.front().text), "春节");
  }
  // an end before its start closes no range
  const std::vector<Result> back = parse("春节初四到初一");
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(text::to_utf8(back.front().text), "春节初四");
}

// ---- Demonstratives, holidays named with their day, regional parts of the day, idioms

// 这一年 本年 本年度 name the whole year, 今年 the year so far; 这一周 这一个月
// this week and month; 此刻 当下 这会儿 now. Not where the characters belong to
// the words around them (如此刻骨铭心, 当下载完成).
TEST(Composition, DemonstrativesOfThisPeriodAndOfNow) {
  const local_days monday = kToday - days{2};  // the reference is a Wednesday
  struct Case {
    const char* word;
    std::string start, end;
  };
  const std::vector<Case> cases = {
      {"这一年", "2020-01-01", "2021-01-01"},  {"這一年", "2020-01-01", "2021-01-01"},
      {"本年", "2020-01-01", "2021-01-01"},    {"本年度", "2020-01-01", "2021-01-01"},
      {"今年", "2020-01-01", fmt_day(kToday)}, {"这一周", fmt_day(monday), fmt_day(monday + days{7})},
      {"这一星期", fmt_day(monday), fmt_day(monday + days{7})},
      {"這一個星期", fmt_day(monday), fmt_day(monday + days{7})},
      {"这一个月", "2020-01-01", "2020-02-01"}, {"這一個月", "2020-01-01", "2020-02-01"},
  };
  for (const Case& c : cases)
    for (const auto& [before, after] : {std::pair{"", ""}, std::pair{"我", "都很忙"}, std::pair{"在", "里"}}) {
      const std::string text = std::string(before) + c.word + after;
      SCOPED_TRACE(text);
      const std::vector<Result> rs = parse(text);
      ASSERT_EQ(rs.size(), 1u);
      EXPECT_EQ(text::to_utf8(rs[0].text), c.word);
      EXPECT_EQ(rs[0].type_name, "datetimeV2.daterange");
      const Value::Map& v = *rs[0].resolution.entry("values")->list()->front().map();
      EXPECT_EQ(str(v, "start"), c.start);
      EXPECT_EQ(str(v, "end"), c.end);
    }
  for (const char* now : {"此刻", "此时此刻", "此時此刻", "当下", "當下", "这会儿", "這會兒"})
    for (const char* after : {"", "我很想你", "的形势"}) {
      const std::string text = std::string(now) + after;
      SCOPED_TRACE(text);
      const std::vector<Result> rs = parse(text);
      ASSERT_EQ(rs.size(), 1u);
      EXPECT_EQ(text::to_utf8(rs[0].text), now);
      const Value::Map& v = *rs[0].resolution.entry("values")->list()->front().map();
      EXPECT_EQ(str(v, "timex"), "PRESENT_REF");
      EXPECT_EQ(str(v, "value"), fmt_time(kRef));
    }
  std::optional<Value::Map> since = whole(parse("从此刻开始"), "从此刻开始", "datetimerange");
  if (since) EXPECT_EQ(str(*since, "start"), fmt_time(kRef));
  for (const char* text : {"如此刻骨铭心", "因此刻意回避", "彼此刻薄", "当下载完成后", "当下雨的时候", "当下一个人进来"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  const std::vector<Result> afternoon = parse("当下午三点");
  ASSERT_EQ(afternoon.size(), 1u);
  EXPECT_EQ(text::to_utf8(afternoon[0].text), "下午三点");
}

// 周末 with no week is this week's: said on any day from Monday to Sunday,
// the Saturday and Sunday of that week, its timex the ISO week's.
TEST(Composition, WeekendWithNoWeekIsThisWeeks) {
  for (int shift = -2; shift <= 12; ++shift) {
    const local_days today = kToday + days{shift};
    const local_days monday = today - days{weekday{today}.iso_encoding() - 1};
    const local_days thursday = monday + days{3};
    const year iso_year = year_month_day{thursday}.year();
    const int week = static_cast<int>((thursday - local_days{iso_year / 1 / 1}).count() / 7 + 1);
    char timex[16];
    std::snprintf(timex, sizeof timex, "%04d-W%02d-WE", static_cast<int>(iso_year), week);
    for (const char* text : {"周末", "週末"}) {
      SCOPED_TRACE(std::string(text) + " said on " + fmt_day(today));
      std::optional<Value::Map> v = whole(parse(text, today + hours{10}), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "timex"), timex);
      EXPECT_EQ(str(*v, "start"), fmt_day(monday + days{5}));
      EXPECT_EQ(str(*v, "end"), fmt_day(monday + days{7}));
    }
  }
}

// A holiday's name before a word of place names the place (国庆路, 五一广场); 十一
// is the National Day only before the words of its period; 当天 那天 这天 after
// the name are its day, 前夕 the time before it.
TEST(Composition, HolidaysAsPlacesAndNamedWithTheirDay) {
  for (const char* text : {"国庆路", "长沙市五一路两侧", "五一广场", "中秋大桥", "国庆小学", "元旦村", "端午街"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  for (const char* period : {"假期", "长假", "黄金周", "期间", "小长假"}) {
    const std::string text = std::string("十一") + period;
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), "2020-10-01");
    EXPECT_EQ(str(*v, "end"), "2020-10-08");
  }
  for (const char* text : {"十一", "十一个人", "第十一期间", "三十一假期"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(r.type_name.find("daterange"), std::string::npos);
  }
  for (const char* name : {"中秋", "春节", "国庆节", "冬至", "圣诞节"})
    for (const char* day : {"当天", "那天", "这天", "这一天", "當天"}) {
      const std::string text = std::string(name) + day;
      SCOPED_TRACE(text);
      const std::vector<Result> bare = parse(name);
      ASSERT_EQ(bare.size(), 1u);
      std::optional<Value::Map> v = whole(parse(text + "我们去看他"), text, "date");
      if (v) EXPECT_EQ(str(*v, "timex"), str(*bare[0].resolution.entry("values")->list()->front().map(), "timex"));
    }
  for (const char* name : {"春节", "国庆", "1997年春节", "圣诞节"}) {
    const std::string text = std::string(name) + "前夕";
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text + "，街上很热闹"), text, "daterange");
    if (v) EXPECT_EQ(str(*v, "Mod"), "before");
  }
  for (const char* text : {"圣诞前夜", "聖誕前夜", "平安夜"}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "date");
    if (v) EXPECT_EQ(str(*v, "timex"), "XXXX-12-24");
  }
}

// The parts of the day as Cantonese and traditional script write them, before
// a clock and after a date, as their Mandarin twins.
TEST(Composition, CantoneseAndTraditionalPartsOfTheDay) {
  struct Part {
    const char* word;
    int hour;  // of 三點, 七點 or 十點 after it
    const char* clock;
  };
  for (const Part& p : {Part{"朝早", 7, "七點"}, Part{"朝頭早", 7, "七點"}, Part{"上晝", 7, "七點"}, Part{"下晝", 15, "三點"},
                        Part{"下昼", 15, "三点"}, Part{"晏晝", 15, "三點"}, Part{"夜晚", 22, "十點"}, Part{"晚黑", 22, "十點"}})
    for (const auto& [date, shift] : {std::pair{"", 0}, std::pair{"聽日", 1}, std::pair{"琴日", -1}, std::pair{"後日", 2}}) {
      const std::string text = std::string(date) + p.word + p.clock;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, *date ? "datetime" : "time");
      if (!v) continue;
      char timex[8];
      std::snprintf(timex, sizeof timex, "T%02d", p.hour);
      EXPECT_EQ(str(*v, "timex"), *date ? fmt_day(kToday + days{shift}) + timex : std::string(timex));
    }
  std::optional<Value::Map> v = whole(parse("前晚"), "前晚", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), fmt_day(kToday - days{2}) + "TEV");
  v = whole(parse("下晝"), "下晝", "timerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "TAF");
}

// Idioms built of counts of time name no time.
TEST(Composition, IdiomsOfTimeAreNoTime) {
  for (const char* text : {"他的进步一日千里", "他三天两头来找麻烦", "他们一年到头工作在野外", "一天到晚人如潮涌",
                           "珍惜每一分一秒", "一时半会儿说不清", "一时半刻走不开", "三天打鱼两天晒网", "明日之星评选",
                           // names and counts of days that look like a day of the month
                           "入住7天酒店", "北京三日游", "七日年化收益率"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  // the counts themselves stay lengths
  for (const char* text : {"一日三餐", "三天两夜", "一年到期", "5月1日游行", "住了7天"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text).empty());
  }
}

// Neighbouring days or years named at once (今明两天, 明后年): from the first to
// the end of the last; a count that is not theirs leaves them unread.
TEST(Composition, NeighbouringDaysNamedAtOnce) {
  struct Case {
    const char* text;
    std::string start, end;
  };
  for (const Case& c : {Case{"今明两天", fmt_day(kToday), fmt_day(kToday + days{2})},
                        Case{"今明两日", fmt_day(kToday), fmt_day(kToday + days{2})},
                        Case{"明后天", fmt_day(kToday + days{1}), fmt_day(kToday + days{3})},
                        Case{"明後兩天", fmt_day(kToday + days{1}), fmt_day(kToday + days{3})},
                        Case{"昨今两天", fmt_day(kToday - days{1}), fmt_day(kToday + days{1})},
                        Case{"今明后三天", fmt_day(kToday), fmt_day(kToday + days{3})},
                        Case{"今明两年", "2020-01-01", "2022-01-01"}, Case{"明后年", "2021-01-01", "2023-01-01"}})
    for (const char* after : {"", "有雨", "将完成改造"}) {
      const std::string text = std::string(c.text) + after;
      SCOPED_TRACE(text);
      const std::vector<Result> rs = parse(text);
      ASSERT_EQ(rs.size(), 1u);
      EXPECT_EQ(text::to_utf8(rs[0].text), c.text);
      const Value::Map& v = *rs[0].resolution.entry("values")->list()->front().map();
      EXPECT_EQ(str(v, "start"), c.start);
      EXPECT_EQ(str(v, "end"), c.end);
    }
  EXPECT_TRUE(parse("今明").empty());
  for (const char* text : {"今明三天", "明后三天"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(text::to_utf8(r.text), text);
  }
}

// The day before or after a holiday (圣诞节前一天, 国庆节后一天): of the one that
// holds today or the next, or of the year named. Only one day: 春节前三天 is as
// often its first three days.
TEST(Composition, TheDayBeforeOrAfterAHoliday) {
  struct Case {
    const char* text;
    local_days day;
  };
  for (const Case& c : {Case{"圣诞节前一天", local_days{year{2020} / 12 / 24}},
                        Case{"圣诞节的前一天", local_days{year{2020} / 12 / 24}},
                        Case{"国庆节后一天", local_days{year{2020} / 10 / 2}},
                        Case{"国庆後一天", local_days{year{2020} / 10 / 2}},
                        Case{"2021年元旦前一天", local_days{year{2020} / 12 / 31}},
                        Case{"春节前1天", local_days{year{2020} / 1 / 24}}}) {
    SCOPED_TRACE(c.text);
    std::optional<Value::Map> v = whole(parse(c.text), c.text, "date");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_day(c.day));
  }
  for (const char* text : {"春节前三天", "国庆后两天"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.date");
  }
}

// Traditional script reads as its simplified twin: the same spans, the same values.
TEST(Composition, TraditionalScriptReadsAsSimplified) {
  const auto reading = [](const std::string& text) {
    std::string out;
    for (const Result& r : parse(text))
      out += std::to_string(r.start) + "-" + std::to_string(r.end) + " " + r.type_name + " " +
             str(*r.resolution.entry("values")->list()->front().map(), "timex") + "; ";
    return out;
  };
  for (const auto& [simplified, traditional] :
       {std::pair{"我今年18周岁了", "我今年18週歲了"}, std::pair{"7月25日早间行情", "7月25日早間行情"},
        std::pair{"明天午间", "明天午間"}, std::pair{"昨天晚间八点", "昨天晚間八點"}, std::pair{"今天夜间", "今天夜間"},
        std::pair{"2015年1月1日及之后发货", "2015年1月1日及之後發貨"}, std::pair{"2015年或以后", "2015年或以後"},
        std::pair{"他的进步一日千里", "他的進步一日千裡"}, std::pair{"国庆节前一天", "國慶節前一天"},
        std::pair{"十一黄金周", "十一黃金週"}, std::pair{"明后两天", "明後兩天"}, std::pair{"这一个星期", "這一個星期"}}) {
    SCOPED_TRACE(traditional);
    if (std::string(simplified) != "他的进步一日千里") EXPECT_FALSE(reading(simplified).empty());
    EXPECT_EQ(reading(traditional), reading(simplified));
  }
}

// A holiday that is the nth weekday of its month, with no year, is written as
// that rule (its values the last one and the next); with a year, as its day.
// 万圣节 is Halloween, 31 October; All Saints' Day is 诸圣节.
TEST(Composition, HolidaysWrittenByTheirRule) {
  struct Case {
    const char* name;
    const char* timex;
    local_days last, next;  // around the reference, 2020-01-15
  };
  for (const Case& c : {Case{"母亲节", "XXXX-05-WXX-7-2", local_days{year{2019} / 5 / 12}, local_days{year{2020} / 5 / 10}},
                        Case{"父亲节", "XXXX-06-WXX-7-3", local_days{year{2019} / 6 / 16}, local_days{year{2020} / 6 / 21}},
                        Case{"感恩节", "XXXX-11-WXX-4-4", local_days{year{2019} / 11 / 28}, local_days{year{2020} / 11 / 26}},
                        Case{"万圣节", "XXXX-10-31", local_days{year{2019} / 10 / 31}, local_days{year{2020} / 10 / 31}},
                        Case{"诸圣节", "XXXX-11-01", local_days{year{2019} / 11 / 1}, local_days{year{2020} / 11 / 1}}}) {
    SCOPED_TRACE(c.name);
    const std::vector<Result> rs = parse(c.name);
    ASSERT_EQ(rs.size(), 1u);
    const auto& values = *rs[0].resolution.entry("values")->list();
    ASSERT_EQ(values.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(str(*values[i].map(), "timex"), c.timex);
      EXPECT_EQ(str(*values[i].map(), "value"), fmt_day(i ? c.next : c.last));
    }
  }
  std::optional<Value::Map> v = whole(parse("2021年母亲节"), "2021年母亲节", "date");
  if (v) EXPECT_EQ(str(*v, "timex"), "2021-05-09");
}

// Cantonese words of days, hours and ends of months, as their Mandarin twins read.
TEST(Composition, CantoneseDaysHoursAndEnds) {
  for (const auto& [word, shift] : {std::pair{"大後日", 3}, std::pair{"大后日", 3}, std::pair{"大前日", -3}}) {
    SCOPED_TRACE(word);
    std::optional<Value::Map> v = whole(parse(word), word, "date");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_day(kToday + days{shift}));
  }
  for (const char* word : {"琴朝", "尋朝"}) {
    SCOPED_TRACE(word);
    std::optional<Value::Map> v = whole(parse(word), word, "datetimerange");
    if (v) EXPECT_EQ(str(*v, "timex"), fmt_day(kToday - days{1}) + "TMO");
  }
  std::optional<Value::Map> v = whole(parse("頭先"), "頭先", "datetime");
  if (v) EXPECT_EQ(str(*v, "timex"), "PAST_REF");
  for (const auto& [text, seconds] : {std::pair{"兩個鐘", 7200}, std::pair{"三個鐘", 10800}, std::pair{"半個鐘", 1800}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> d = whole(parse(text), text, "duration");
    if (d) EXPECT_EQ(str(*d, "value"), std::to_string(seconds));
  }
  // 月尾 and 年尾 are 月底 and 年底
  for (const auto& [cantonese, mandarin] : {std::pair{"呢個月尾", "这个月底"}, std::pair{"下個月尾", "下个月底"},
                                            std::pair{"2019年尾", "2019年底"}, std::pair{"今年年尾", "今年年底"}}) {
    SCOPED_TRACE(cantonese);
    std::optional<Value::Map> a = whole(parse(cantonese), cantonese, "daterange");
    std::optional<Value::Map> b = whole(parse(mandarin), mandarin, "daterange");
    if (a && b) {
      EXPECT_EQ(str(*a, "start"), str(*b, "start"));
      EXPECT_EQ(str(*a, "end"), str(*b, "end"));
      EXPECT_EQ(str(*a, "Mod"), "end");
    }
  }
}

// More ways of naming a holiday's days: the day after it (中秋节翌日, 圣诞节次日),
// its evening or night (元宵节当晚, 除夕当夜, as after any date), the days of the
// lunar new year after 大年 (大年初二; 大年 alone names none), and the names
// with their numbers (七一建党节, 十一国庆节).
TEST(Composition, MoreDaysOfHolidays) {
  for (const auto& [text, day] : {std::pair{"中秋节翌日", local_days{year{2020} / 10 / 2}},
                                  std::pair{"中秋節翌日", local_days{year{2020} / 10 / 2}},
                                  std::pair{"圣诞节次日", local_days{year{2020} / 12 / 26}},
                                  std::pair{"大年初二", local_days{year{2020} / 1 / 26}},
                                  std::pair{"大年初五", local_days{year{2020} / 1 / 29}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "date");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_day(day));
  }
  for (const auto& [text, code] : {std::pair{"元宵节当晚", "TEV"}, std::pair{"3月5日当晚", "TEV"},
                                   std::pair{"除夕当夜", "TNI"}, std::pair{"中秋節當晚", "TEV"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
    if (v) EXPECT_NE(str(*v, "timex").find(code), std::string::npos);
  }
  for (const auto& [text, timex] : {std::pair{"七一建党节", "XXXX-07-01"}, std::pair{"十一国庆节", "XXXX-10-01"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "date");
    if (v) EXPECT_EQ(str(*v, "timex"), timex);
  }
  for (const char* text : {"过大年", "单大年同志"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
  // 每当 is "whenever": no set of evenings
  const std::vector<Result> whenever = parse("每当晚上来临");
  ASSERT_EQ(whenever.size(), 1u);
  EXPECT_EQ(text::to_utf8(whenever[0].text), "晚上");
}

// Cantonese counts the minutes of a clock in fives (三點三個字 is 3:15).
TEST(Composition, CantoneseMinutesInFives) {
  for (int n = 1; n <= 11; ++n)
    for (const char* part : {"", "下晝"}) {
      const std::string text = std::string(part) + "三點" + chinese(n) + "個字";
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "time");
      if (!v) continue;
      const std::string clock = fmt_clock(*part ? 15 : 3, 5 * n);
      EXPECT_EQ(str(*v, "timex"), "T" + clock.substr(0, 5));
    }
  EXPECT_TRUE(parse("三點十二個字").empty());
}


// ---- Counts said roughly, windows with 的, years in two Chinese digits ----

// 多 after 个 or after the unit, and 来 after a round number: more than the
// count (三个多月, 一年多) and about it (三十来分钟), the count itself kept.
TEST(Composition, CountsMoreAndAbout) {
  struct Said {
    std::string text;
    double count;
    const char* mod;
  };
  for (const TimeUnit& u : kUnits) {
    std::vector<Said> forms;
    for (auto [c, n] : {std::pair{"一", 1}, std::pair{"两", 2}, std::pair{"3", 3}, std::pair{"十二", 12}}) {
      forms.push_back({std::string(c) + u.word + "多", static_cast<double>(n), "more"});
      if (u.half_word) forms.push_back({std::string(c) + "个多" + u.half_word, static_cast<double>(n), "more"});
    }
    forms.push_back({std::string("半个多") + (u.half_word ? u.half_word : ""), 0.5, "more"});
    for (auto [c, n] : {std::pair{"十", 10}, std::pair{"二十", 20}, std::pair{"30", 30}, std::pair{"一百", 100}})
      forms.push_back({std::string(c) + "来" + u.word, static_cast<double>(n), "approx"});
    for (const Said& f : forms) {
      if (f.count == 0.5 && !u.half_word) continue;
      SCOPED_TRACE(f.text);
      std::optional<Value::Map> v = whole(parse("用了" + f.text + "，"), f.text, "duration");
      if (!v) continue;
      EXPECT_EQ(str(*v, "timex"), std::string(u.clock ? "PT" : "P") + number(f.count) + u.letter);
      EXPECT_EQ(str(*v, "value"), number(f.count * u.seconds));
      EXPECT_EQ(str(*v, "Mod"), f.mod);
    }
  }
  // shifted from now, the count is the shift: 三个多月前, 半个多小时后
  {
    std::optional<Value::Map> v = whole(parse("三个多月前"), "三个多月前", "date");
    if (v) EXPECT_EQ(str(*v, "value"), "2019-10-15");
    v = whole(parse("半个多小时后"), "半个多小时后", "datetime");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kRef + minutes{30}));
  }
  // 多 that begins a word with what follows; scales counted roughly (几十, 数十, 上百)
  for (auto [text, found] : {std::pair{"一天多少钱", "一天"}, std::pair{"两天多云", "两天"}, std::pair{"五年多次获奖", "五年"},
                             std::pair{"三天多地降雨", "三天"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), found, "duration");
    if (v) EXPECT_EQ(str(*v, "Mod"), "");
  }
  for (const char* text : {"几十年来", "数十天", "上百年的历史", "几百年前", "三个多人", "五来天", "当月初", "当年底"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

// A window word of two characters may take 的 before its count (未来的三天,
// 过去的两个月), and 接下来 opens a window after today as 未来 does.
TEST(Composition, WindowsWithDe) {
  struct Word {
    const char* text;
    int sign;
  };
  for (const Word& w : {Word{"过去", -1}, Word{"最近", -1}, Word{"未来", 1}, Word{"今后", 1}, Word{"接下来", 1}})
    for (const char* de : {"", "的"})
      for (int n : {2, 3})
        for (auto [unit, days_each] : {std::pair{"天", 1}, std::pair{"周", 7}}) {
          const std::string text = std::string(w.text) + de + chinese(n, true) + unit;
          SCOPED_TRACE(text);
          std::optional<Value::Map> v = whole(parse(text), text, "daterange");
          if (!v) continue;
          const local_days s = w.sign < 0 ? kToday - days{n * days_each} : kToday + days{1};
          const local_days e = w.sign < 0 ? kToday : kToday + days{1 + n * days_each};
          EXPECT_EQ(str(*v, "start"), fmt_day(s));
          EXPECT_EQ(str(*v, "end"), fmt_day(e));
        }
  // months and years from today's date
  for (auto [text, s, e] : {std::tuple{"过去的两个月", local_days{year{2019} / 11 / 15}, kToday},
                            std::tuple{"未来的一年", kToday + days{1}, local_days{year{2021} / 1 / 16}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), fmt_day(s));
    EXPECT_EQ(str(*v, "end"), fmt_day(e));
  }
  // 接下来 and 的 with no count open nothing; 近的 is no window word
  for (auto [text, found] : {std::pair{"接下来的三个人", ""}, std::pair{"近的三年", "三年"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    if (!*found) {
      EXPECT_TRUE(rs.empty());
      continue;
    }
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
    EXPECT_EQ(rs.front().type_name, "datetimeV2.duration");
  }
}

// 这一周 这一个月 这一年: this week, month and year, whole.
TEST(Composition, ThisOneUnit) {
  const local_days monday = kToday - days{2};
  for (const char* text : {"这一周", "这一星期", "這一週", "这一个星期"}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), "2020-W03");
    EXPECT_EQ(str(*v, "start"), fmt_day(monday));
    EXPECT_EQ(str(*v, "end"), fmt_day(monday + days{7}));
  }
  for (auto [text, timex, s, e] : {std::tuple{"这一个月", "2020-01", "2020-01-01", "2020-02-01"},
                                   std::tuple{"這一個月", "2020-01", "2020-01-01", "2020-02-01"},
                                   std::tuple{"这一年", "2020", "2020-01-01", "2021-01-01"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), timex);
    EXPECT_EQ(str(*v, "start"), s);
    EXPECT_EQ(str(*v, "end"), e);
  }
  // (这一天 points back to a day told of: a length at most)
  const std::vector<Result> day = parse("这一天");
  for (const Result& r : day) EXPECT_EQ(r.type_name, "datetimeV2.duration");
}

// Two Chinese digits written one by one before 年 name a year on their own
// (九八年, 二〇年); two neighbouring digits and 三五 stay a rough count.
TEST(Composition, YearsInTwoChineseDigits) {
  for (int y : {1997, 1998, 1988, 1950, 2008, 2019, 2020}) {
    const std::string yy = chinese_digits(y).substr(6);  // the last two digits, three bytes each
    for (const char* after : {"", "的洪水", "，"}) {
      const std::string said = yy + "年";
      SCOPED_TRACE(said + after);
      const std::vector<Result> rs = parse(said + after);
      ASSERT_EQ(rs.size(), 1u);
      EXPECT_EQ(text::to_utf8(rs.front().text), said);
      const Value::Map& v = *rs.front().resolution.entry("values")->list()->front().map();
      EXPECT_EQ(str(v, "timex"), std::to_string(y));
      EXPECT_EQ(str(v, "start"), std::to_string(y) + "-01-01");
    }
  }
  for (auto [text, n] : {std::pair{"三四年", 3}, std::pair{"八九年", 8}, std::pair{"三五年", 3}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "duration");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), "P" + std::to_string(n) + "Y");
    EXPECT_EQ(str(*v, "Mod"), "approx");
  }
}

// 前N季度 after a year, or alone for this year: its first quarters.
TEST(Composition, FirstQuartersOfAYear) {
  for (auto [said, y] : {std::pair{"", 2020}, std::pair{"2018年", 2018}, std::pair{"今年", 2020}, std::pair{"去年", 2019},
                         std::pair{"二〇一七年", 2017}})
    for (int n = 1; n <= 3; ++n)
      for (const char* unit : {"季度", "个季度"}) {
        const std::string text = std::string(said) + "前" + chinese(n, true) + unit;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "daterange");
        if (!v) continue;
        char end[16];
        std::snprintf(end, sizeof end, "%04d-%02d-01", y, 1 + 3 * n);
        EXPECT_EQ(str(*v, "start"), std::to_string(y) + "-01-01");
        EXPECT_EQ(str(*v, "end"), end);
        EXPECT_EQ(str(*v, "timex"), "(" + std::to_string(y) + "-01-01," + end + ",P" + std::to_string(3 * n) + "M)");
      }
  // (前五季度: a year has four)
  const std::vector<Result> rs = parse("2018年前五季度");
  for (const Result& r : rs) EXPECT_NE(text::to_utf8(r.text), "2018年前五季度");
}

// Quarters counted with 个 are lengths in months (两个季度 P6M); 将近 接近
// 前后 before a count are no window.
TEST(Composition, QuartersAsLengths) {
  for (auto [text, timex, mod] : {std::tuple{"两个季度", "P6M", ""}, std::tuple{"三個季度", "P9M", ""},
                                  std::tuple{"两个半季度", "P7.5M", ""}, std::tuple{"两个多季度", "P6M", "more"},
                                  std::tuple{"三個多禮拜", "P3W", "more"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(std::string("历经") + text + "，"), text, "duration");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), timex);
    EXPECT_EQ(str(*v, "Mod"), mod);
  }
  // an ordinal quarter may say 个: 第三个季度
  std::optional<Value::Map> v = whole(parse("2019年第三个季度"), "2019年第三个季度", "daterange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2019-07-01,2019-10-01,P3M)");
  for (auto [text, found] : {std::pair{"将近一年", "一年"}, std::pair{"接近三天", "三天"}, std::pair{"前后三个月", "三个月"},
                             std::pair{"一年半载", "一年"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> d = whole(parse(text), found, "duration");
    if (d) EXPECT_EQ(str(*d, "Mod"), "");
  }
}

// A day in Chinese numerals with 号 and no month is a day where nothing it
// numbers follows (二十号见, 十五号。); in digits (12号) and before a noun
// (三号楼, 十号线) it is a number.
TEST(Composition, BareChineseDays) {
  for (int d : {1, 5, 10, 15, 21, 30, 31})
    for (const char* after : {"", "见", "以前", "，", "我们再谈"}) {
      const std::string said = chinese(d) + "号";
      SCOPED_TRACE(said + after);
      const std::vector<Result> rs = parse(said + after);
      ASSERT_FALSE(rs.empty());
      EXPECT_EQ(text::to_utf8(rs.front().text).substr(0, said.size()), said);
      const Value::Map& v = *rs.front().resolution.entry("values")->list()->front().map();
      char timex[16];
      std::snprintf(timex, sizeof timex, "XXXX-XX-%02d", d);
      EXPECT_EQ(str(v, "timex"), timex);
    }
  for (const char* text : {"12号", "三号楼", "十号线", "五号选手", "天字一号”", "二〇号", "三十二号", "四十号", "三十二日"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}

// 过 and 再过 before a length: so long from now, as <length>后 says it; 过
// that ends a verb (超过 经过 度过) keeps the length a length.
TEST(Composition, PassingFromNow) {
  for (const char* word : {"过", "再过", "再過"})
    for (int n : {2, 3, 10}) {
      for (auto [unit, each] : {std::pair{"天", 1}, std::pair{"周", 7}}) {
        const std::string text = word + chinese(n, true) + unit;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text + "再说"), text, "date");
        if (v) EXPECT_EQ(str(*v, "value"), fmt_day(kToday + days{n * each}));
      }
      for (auto [unit, each] : {std::pair{"分钟", 60}, std::pair{"个小时", 3600}}) {
        const std::string text = word + chinese(n, true) + unit;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "datetime");
        if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kRef + seconds{n * each}));
      }
    }
  std::optional<Value::Map> v = whole(parse("再过三个月"), "再过三个月", "date");
  if (v) EXPECT_EQ(str(*v, "value"), "2020-04-15");
  for (auto [text, found] : {std::pair{"超过三天", "三天"}, std::pair{"经过两年", "两年"}, std::pair{"度过五年", "五年"},
                             std::pair{"他过两天来", "两天"}}) {
    SCOPED_TRACE(text);
    whole(parse(text), found, "duration");
  }
  EXPECT_TRUE(parse("再过一会儿").empty());
}

// A fraction of a day or a week from now is the day its instant falls on.
TEST(Composition, PartsOfDaysFromNow) {
  for (auto [text, hours_off] : {std::pair{"2.5天后", 60}, std::pair{"半天后", 12}, std::pair{"1.5天前", -36},
                                 std::pair{"1.5周前", -252}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "date");
    if (v) EXPECT_EQ(str(*v, "value"), fmt_day(floor<days>(kRef + hours{hours_off})));
  }
}

// Two months or years away: 上上个月 下下个月 大前年 大后年.
TEST(Composition, TwoMonthsAndYearsAway) {
  for (auto [text, timex, s] : {std::tuple{"上上个月", "2019-11", "2019-11-01"}, std::tuple{"上上個月", "2019-11", "2019-11-01"},
                                std::tuple{"下下个月", "2020-03", "2020-03-01"}, std::tuple{"大前年", "2017", "2017-01-01"},
                                std::tuple{"大后年", "2023", "2023-01-01"}, std::tuple{"大後年", "2023", "2023-01-01"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "timex"), timex);
    EXPECT_EQ(str(*v, "start"), s);
  }
}

// A day so far from now with a time of that day: 两天后的早上八点 (datetime),
// 两天前的晚上 (the evening of that day); 的 may stand between.
TEST(Composition, DaysFromNowWithATime) {
  // (过两天下午 is left out: 天下 there reads as no length, as in 四月的一天下午, "one afternoon")
  for (auto [shift, n] : {std::pair{"两天后", 2}, std::pair{"三天以后", 3}, std::pair{"两天前", -2}, std::pair{"一周后", 7}})
    for (const char* de : {"", "的"}) {
      for (auto [clock, h, m] : {std::tuple{"早上八点", 8, 0}, std::tuple{"下午三点半", 15, 30}, std::tuple{"晚7点", 19, 0}}) {
        const std::string text = std::string(shift) + de + clock;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "datetime");
        if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kToday + days{n} + hours{h} + minutes{m}));
      }
      const std::string text = std::string(shift) + de + "晚上";
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (v) EXPECT_EQ(str(*v, "start"), fmt_time(kToday + days{n} + hours{16}));
    }
  std::optional<Value::Map> v = whole(parse("过两天的晚上八点"), "过两天的晚上八点", "datetime");
  if (v) EXPECT_EQ(str(*v, "value"), fmt_time(kToday + days{2} + hours{20}));
  // 五年前的今天: that same day
  for (auto [text, day] : {std::pair{"五年前的今天", local_days{year{2015} / 1 / 15}},
                           std::pair{"一个月后的今天", local_days{year{2020} / 2 / 15}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> d = whole(parse(text), text, "date");
    if (d) EXPECT_EQ(str(*d, "value"), fmt_day(day));
  }
  // (晚会, 早餐 begin words of their own: the day alone)
  for (const char* text : {"三天后的晚会", "两天后早餐"}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs.front().type_name, "datetimeV2.date");
  }
}

// Windows of a fraction of a month (30 days to a month), the first months
// of a year with 头, and the halves of this month with 个.
TEST(Composition, HalvesAndFirstMonths) {
  for (auto [text, s, e] : {std::tuple{"过去半个月", kToday - days{15}, kToday},
                            std::tuple{"未来一个半月", kToday + days{1}, local_days{year{2020} / 3 / 2}},
                            std::tuple{"今年头三个月", local_days{year{2020} / 1 / 1}, local_days{year{2020} / 4 / 1}},
                            std::tuple{"2019年頭兩個月", local_days{year{2019} / 1 / 1}, local_days{year{2019} / 3 / 1}},
                            std::tuple{"上半个月", local_days{year{2020} / 1 / 1}, local_days{year{2020} / 1 / 16}},
                            std::tuple{"下半個月", local_days{year{2020} / 1 / 16}, local_days{year{2020} / 2 / 1}}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (!v) continue;
    EXPECT_EQ(str(*v, "start"), fmt_day(s));
    EXPECT_EQ(str(*v, "end"), fmt_day(e));
  }
  // 头 alone names the first months of something told of: a length
  whole(parse("头三个月免费"), "三个月", "duration");
}

// Months with 月 said once read as the same months with it said twice
// (2020年1-6月 as 2020年1月至6月).
TEST(Composition, MonthsSaidOnce) {
  for (const char* year : {"2020年", "今年", "二〇一九年", ""})
    for (const char* link : {"-", "至", "到", "~"})
      for (auto [a, b] : {std::pair{1, 3}, std::pair{1, 11}, std::pair{4, 6}}) {
        const std::string once = std::string(year) + std::to_string(a) + link + std::to_string(b) + "月";
        const std::string twice = std::string(year) + std::to_string(a) + "月" + link + std::to_string(b) + "月";
        SCOPED_TRACE(once);
        const std::vector<Result> got = parse(once), expected = parse(twice);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(text::to_utf8(got.front().text), once);
        EXPECT_EQ(got.front().type_name, "datetimeV2.daterange");
        EXPECT_EQ(got.front().resolution, expected.front().resolution);
      }
  for (auto [text, found] : {std::pair{"1-3个月", "3个月"}, std::pair{"5-3月", "3月"}, std::pair{"2010-12月", "12月"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
  }
  EXPECT_TRUE(parse("13-15月").empty());
}

// Rough pairs written with 两: 一两 (one or two), 两三 and 三两 (two or
// three), before any unit: the smaller, approx.
TEST(Composition, RoughPairsWithLiang) {
  for (const TimeUnit& u : kUnits)
    for (auto [pair, n] : {std::pair{"一两", 1}, std::pair{"两三", 2}, std::pair{"三两", 2}, std::pair{"兩三", 2}}) {
      const std::string text = std::string(pair) + u.word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse("用了" + text + "。"), text, "duration");
      if (!v) continue;
      EXPECT_EQ(str(*v, "timex"), std::string(u.clock ? "PT" : "P") + std::to_string(n) + u.letter);
      EXPECT_EQ(str(*v, "Mod"), "approx");
    }
  for (const char* text : {"一两银子", "两三个人", "十一两天"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty());
  }
}


// ---- Clocks said short of or about the hour; midnight that ends a day -----

// 差 <minutes> <hour> and <hour> 差 <minutes>: that many minutes before the
// hour, which the part of the day reads as it reads the hour itself.
TEST(Composition, ClockShortOfTheHour) {
  const std::pair<const char*, int> shorts[] = {{"五分", 5}, {"5分", 5}, {"十分", 10}, {"一刻", 15}, {"二十分钟", 20}};
  const std::pair<const char*, Reading> parts[] = {
      {"早上", Reading::am}, {"下午", Reading::pm}, {"晚上", Reading::evening}, {"凌晨", Reading::am}};
  for (const auto& [part, reading] : parts)
    for (int h : {1, 3, 5, 8, 11, 12}) {
      // (12 in the morning parts is read as midnight, a reading of its own)
      if ((std::string(part) == "凌晨" && h > 5) || (reading == Reading::am && h == 12)) continue;
      for (const auto& [m, n] : shorts)
        for (const std::string& text : {std::string(part) + "差" + m + chinese(h, true) + "点",
                                        std::string(part) + std::to_string(h) + "点差" + m}) {
          SCOPED_TRACE(text);
          const int at = (hour_of(reading, h) * 60 - n + 1440) % 1440;
          std::optional<Value::Map> v = whole(parse(text), text, "time");
          if (v) EXPECT_EQ(str(*v, "value"), fmt_clock(at / 60, at % 60));
        }
    }
  // with no part of the day both halves of it, as for the hour alone; with a date, that day's
  std::vector<Result> rs = parse("差五分一点");
  ASSERT_EQ(rs.size(), 1u);
  const Value::List& both = *rs.front().resolution.entry("values")->list();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(str(*both[0].map(), "value"), "12:55:00");
  EXPECT_EQ(str(*both[1].map(), "value"), "00:55:00");
  std::optional<Value::Map> v = whole(parse("明天下午差一刻三点"), "明天下午差一刻三点", "datetime");
  if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{kToday + days{1}} + hours{14} + minutes{45}));
  // 差 with no minutes and an hour, or minutes and no hour, says no time
  for (const char* text : {"差一点就迟到了", "他差点没赶上", "比分差3分", "还差五分", "差不多三点", "比分相差五分三点钟方向有敌人",
                           "时差五分三点"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(text::to_utf8(r.text).find("差"), std::string::npos);
  }
}

// <clock> 许: about that time (news write 9时许), the value unchanged.
TEST(Composition, AboutTheClock) {
  for (const char* part : {"", "上午", "下午", "3月5日", "昨天晚上"})
    for (const char* clock : {"9时许", "九时许", "9点许", "9时30分许"}) {
      // (九时 alone is "for a while" as often as nine o'clock: it needs a part of the day or a date)
      if (!*part && std::string(clock) == "九时许") continue;
      const std::string text = std::string(part) + clock;
      SCOPED_TRACE(text);
      std::vector<Result> rs = parse(text);
      ASSERT_EQ(rs.size(), 1u);
      EXPECT_EQ(text::to_utf8(rs.front().text), text);
      for (const Value& v : *rs.front().resolution.entry("values")->list()) EXPECT_EQ(str(*v.map(), "Mod"), "approx");
    }
  // 许 that begins a word stays out: 三点许多人, 下午三时许可
  for (const char* text : {"三点许多人", "下午三时许可证", "9时许久"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(text::to_utf8(r.text).find("许"), std::string::npos);
  }
}

// 晚上十二点 of a day said is the midnight that ends it; a range that runs
// past midnight ends on the next day, and says so in its timex.
TEST(Composition, MidnightEndsTheDay) {
  for (const auto& [day, shift] : {std::pair{"今天", 0}, std::pair{"明天", 1}, std::pair{"昨天", -1}})
    for (const char* clock : {"晚上12点", "晚上十二点", "晚上十二点半"}) {
      const std::string text = std::string(day) + clock;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetime");
      const int m = std::string(clock).find("半") != std::string::npos ? 30 : 0;
      if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{kToday + days{shift + 1}} + minutes{m}));
    }
  struct Case {
    const char* text;
    int start_h, end_day, end_h;  // end_day: days after the start's
  };
  for (const Case& c : {Case{"昨晚十点到十二点", 22, 1, 0}, Case{"今天晚上9点到凌晨2点", 21, 1, 2},
                        Case{"明天晚上11点到12点", 23, 1, 0}, Case{"今晚八点到十点", 20, 0, 22}}) {
    SCOPED_TRACE(c.text);
    std::optional<Value::Map> v = whole(parse(c.text), c.text, "datetimerange");
    if (!v) continue;
    const std::string start = str(*v, "start"), end = str(*v, "end");
    const local_days first = local_days{year{std::stoi(start.substr(0, 4))} / std::stoi(start.substr(5, 2)) /
                                        std::stoi(start.substr(8, 2))};
    EXPECT_EQ(start, fmt_time(local_seconds{first} + hours{c.start_h}));
    EXPECT_EQ(end, fmt_time(local_seconds{first + days{c.end_day}} + hours{c.end_h}));
    EXPECT_NE(str(*v, "timex").find(fmt_day(first + days{c.end_day}) + "T"), std::string::npos) << str(*v, "timex");
  }
  // with no day, the end reading nearest after the start: 晚上十点到十二点 ends at midnight
  for (const auto& [text, timex] : {std::pair{"晚上十点到十二点", "(T22,T24,PT2H)"}, std::pair{"晚上11点到12点", "(T23,T24,PT1H)"},
                                    std::pair{"9点到凌晨2点", "(T21,T02,PT5H)"}, std::pair{"中午十二点到两点", "(T12,T14,PT2H)"},
                                    std::pair{"下午5:00到6:00", "(T17:00,T18:00,PT1H)"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "timerange");
    if (v) EXPECT_EQ(str(*v, "timex"), timex);
  }
}


// ---- Parts of the day as bounds and as ends of ranges ---------------------

// The hours a part of the day spans, as the resolutions give them.
struct PartHours {
  const char* text;
  int from, to;
};
const PartHours kPartHours[] = {{"上午", 8, 12}, {"早上", 8, 12}, {"中午", 11, 13}, {"下午", 12, 16}, {"晚上", 16, 20}};

// <date> <part> 之前 | 以后 | 起 | 为止, and a part alone: before the part
// begins, after it ends, from its start, up to its end.
TEST(Composition, PartsOfTheDayAsBounds) {
  const std::pair<const char*, local_days> dates[] = {
      {"明天", kToday + days{1}}, {"今天", kToday}, {"2020年3月5日", local_days{year{2020} / 3 / 5}}, {"", kToday}};
  struct Word {
    const char* text;
    const char* mod;
    bool at_end;  // the bound is the part's end
  };
  const Word words[] = {{"之前", "before", false}, {"以前", "before", false}, {"前", "before", false},
                        {"以后", "after", true},   {"之后", "after", true},   {"起", "since", false}};
  for (const auto& [date, day] : dates)
    for (const PartHours& part : kPartHours)
      for (const Word& w : words) {
        const std::string text = std::string(date) + part.text + w.text;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, *date ? "datetimerange" : "timerange");
        if (!v) continue;
        EXPECT_EQ(str(*v, "Mod"), w.mod);
        const int h = w.at_end ? part.to : part.from;
        const std::string at = *date ? fmt_time(local_seconds{day} + hours{h}) : fmt_clock(h, 0);
        EXPECT_EQ(str(*v, std::string(w.mod) == "before" ? "end" : "start"), at);
      }
  // two of them, or one with a clock, make one range: 明天上午以后下午三点以前 is 12:00 to 15:00
  std::optional<Value::Map> v = whole(parse("明天上午以后下午三点以前"), "明天上午以后下午三点以前", "datetimerange");
  if (v) {
    EXPECT_EQ(str(*v, "timex"), "(2020-01-16T12,2020-01-16T15,PT3H)");
    EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{1}} + hours{12}));
  }
  // 前 and 后 that begin a word are no bound: the day or part stands alone
  for (const auto& [text, found] : {std::pair{"他明天前往北京", "明天"}, std::pair{"他下午前往北京", "下午"},
                                    std::pair{"上午前来报到", "上午"}, std::pair{"晚上后来下雨了", "晚上"},
                                    std::pair{"三点前去开会", "三点"}, std::pair{"交涉了整个晚上后", "晚上"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
  }
}

// <date> <part> 到 [<date>] <part or clock>: from the first part's start (or
// its clock) to the last's end (or its clock), the end's day the start's when
// it says none.
TEST(Composition, RangesOverPartsOfTheDay) {
  const std::pair<const char*, int> days_said[] = {{"今天", 0}, {"明天", 1}, {"后天", 2}};
  for (const auto& [d1, s1] : days_said)
    for (const auto& [d2, s2] : days_said)
      for (const PartHours& a : kPartHours)
        for (const PartHours& b : kPartHours) {
          const int shift = s2 - s1;
          const bool same = std::string(d1) == d2;
          if (shift < 0 || (same && b.to <= a.from)) continue;
          for (const std::string& text : {std::string(d1) + a.text + "到" + d2 + b.text,
                                          same ? std::string(d1) + a.text + "到" + b.text : std::string()}) {
            if (text.empty() || (same && std::string(a.text) == b.text)) continue;
            SCOPED_TRACE(text);
            std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
            if (!v) continue;
            EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{s1}} + hours{a.from}));
            EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{kToday + days{s2}} + hours{b.to}));
          }
        }
  // a clock at one end, weekdays at both (each reading of the start with the end after it)
  std::optional<Value::Map> v = whole(parse("今天下午到明天中午12点"), "今天下午到明天中午12点", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2020-01-15T12,2020-01-16T12,PT24H)");
  // a weekday end after a start said as a day is a day too (this week's Saturday is the 18th)
  v = whole(parse("本周六下午至周日上午"), "本周六下午至周日上午", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2020-01-18T12,2020-01-19T12,PT24H)");
  v = whole(parse("明天上午十点到下午"), "明天上午十点到下午", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{kToday + days{1}} + hours{16}));
  for (const auto& [text, span] : {std::pair{"周五晚上到周日晚上", hours{52}}, std::pair{"周五下午2点到周六上午10点", hours{20}},
                                   std::pair{"周日晚上8点到周一早上6点", hours{10}}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(text::to_utf8(rs.front().text), text);
    const Value::List& values = *rs.front().resolution.entry("values")->list();
    EXPECT_EQ(values.size(), 2u);
    for (const Value& r : values) {
      const std::string a = str(*r.map(), "start"), b = str(*r.map(), "end");
      const auto at = [](const std::string& t) {
        return local_days{year{std::stoi(t.substr(0, 4))} / std::stoi(t.substr(5, 2)) / std::stoi(t.substr(8, 2))} +
               hours{std::stoi(t.substr(11, 2))};
      };
      EXPECT_EQ(at(b) - at(a), span) << a << " " << b;
    }
  }
  // an end before its start, or a part with nothing to join, makes no range
  for (const char* text : {"明天下午到上午", "明天上午到"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(text::to_utf8(r.text).find("到"), std::string::npos);
  }
}


// 一直到 links a range as 到 does, and a numeral that begins a word after 点
// (一直, 一起) leaves the hour alone: 从早上8点一直到晚上6点.
TEST(Composition, RangeLinkedByAllTheWayTo) {
  for (const char* link : {"到", "一直到", "至", "一直至"})
    for (const auto& [a, b, from, to] : {std::tuple{"早上8点", "晚上6点", 8, 18}, std::tuple{"上午九点", "下午三点半", 9, 15},
                                         std::tuple{"下午1点", "5点", 13, 17}}) {
      for (const char* from_word : {"", "从"}) {
        const std::string text = std::string(from_word) + a + link + b;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "timerange");
        if (v) {
          EXPECT_EQ(str(*v, "start"), fmt_clock(from, 0));
          EXPECT_EQ(str(*v, "end").substr(0, 2), fmt_clock(to, 0).substr(0, 2));
        }
      }
    }
  // with no end after it, 一直 is an adverb and the clock stands alone
  for (const auto& [text, found] : {std::pair{"我们三点一起去", "三点"}, std::pair{"8点一直等", "8点"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(text::to_utf8(rs.front().text), found);
  }
}


// Hours in numerals with 时 (一时 alone is "a while") are clocks at either end
// of a range of clocks; 与 and 和 join two clocks before 之间 as 到 does.
TEST(Composition, ClockRangesOfHoursAndBetween) {
  for (int a = 1; a <= 9; ++a)
    for (int b : {a + 1, a + 2}) {
      if (b > 11) continue;
      for (const char* part : {"", "下午", "明天上午"}) {
        const std::string text = std::string(part) + chinese(a) + "时至" + chinese(b) + "时";
        SCOPED_TRACE(text);
        const int shift = std::string(part) == "下午" ? 12 : 0;
        std::optional<Value::Map> v = whole(parse(text), text, std::string(part).find("明天") == 0 ? "datetimerange" : "timerange");
        if (!v) continue;
        if (std::string(part).find("明天") == 0)
          EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{1}} + hours{a}));
        else
          EXPECT_EQ(str(*v, "start"), fmt_clock(a + shift, 0));
      }
    }
  for (const char* link : {"与", "和", "跟"})
    for (const auto& [a, b, from, to] : {std::tuple{"下午三点", "五点", 15, 17}, std::tuple{"晚上七点", "九点", 19, 21},
                                         std::tuple{"上午9点", "11点", 9, 11}}) {
      const std::string text = std::string("明天") + a + link + b + "之间";
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{1}} + hours{from}));
      EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{kToday + days{1}} + hours{to}));
    }
  for (const char* text : {"三时期", "一时说不出话", "一时至今", "两点之间直线最短", "一时半会儿"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.timerange") << text::to_utf8(r.text);
  }
}

// 从现在到 <a part of the day>: from the reference to the part's end, on the day said or today.
TEST(Composition, FromNowToAPartOfTheDay) {
  for (const auto& [day, shift] : {std::pair{"", 0}, std::pair{"今天", 0}, std::pair{"明天", 1}, std::pair{"后天", 2}})
    for (const PartHours& part : kPartHours) {
      const std::string text = std::string("从现在到") + day + part.text;
      SCOPED_TRACE(text);
      const local_seconds end = local_seconds{kToday + days{shift}} + hours{part.to};
      if (end <= kRef) {
        for (const Result& r : parse(text)) EXPECT_NE(text::to_utf8(r.text), text);
        continue;
      }
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_time(kRef));
      EXPECT_EQ(str(*v, "end"), fmt_time(end));
    }
}

// 一早 and 一大早 after a day are its morning; alone they say no day.
TEST(Composition, EarlyInTheMorningOfADay) {
  for (const auto& [day, shift] : {std::pair{"今天", 0}, std::pair{"明天", 1}, std::pair{"昨天", -1}})
    for (const char* word : {"一早", "一大早"}) {
      const std::string text = std::string(day) + word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
      if (v) EXPECT_EQ(str(*v, "timex"), fmt_day(kToday + days{shift}) + "TMO");
    }
  EXPECT_TRUE(parse("一早就走了").empty());
}


// 次日, 翌日, 第二天 at a range's end: the day after the start's, whatever
// day the start names (3月5日晚上10点至次日凌晨2点 ends on 3月6日).
TEST(Composition, RangeToTheNextDay) {
  const std::pair<const char*, local_days> starts[] = {
      {"", kToday}, {"明天", kToday + days{1}}, {"2020年3月5日", local_days{year{2020} / 3 / 5}}, {"2020年2月29日", local_days{year{2020} / 2 / 29}}};
  for (const auto& [date, day] : starts)
    for (const char* next : {"次日", "翌日", "第二天"})
      for (const auto& [a, b, from, to] : {std::tuple{"晚上10点", "凌晨2点", 22, 2}, std::tuple{"20时", "8时", 20, 8},
                                           std::tuple{"晚上八点", "早上六点半", 20, 6}}) {
        const std::string text = std::string(date) + a + "至" + next + b;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
        if (!v) continue;
        EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{day} + hours{from}));
        const int m = std::string(b).find("半") != std::string::npos ? 30 : 0;
        EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{day + days{1}} + hours{to} + minutes{m}));
      }
  // a weekday's next day is the next weekday
  std::optional<Value::Map> v = whole(parse("周五晚上8点到第二天早上8点"), "周五晚上8点到第二天早上8点", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(XXXX-WXX-5T20,XXXX-WXX-6T08,PT12H)");
}

// A day and its part said once before two bare hours: 明天下午2-4点.
TEST(Composition, DayAndPartBeforeBareHours) {
  const std::pair<const char*, local_days> dates[] = {
      {"明天", kToday + days{1}}, {"2020年3月5日", local_days{year{2020} / 3 / 5}}, {"下周五", kToday + days{9}}};
  for (const auto& [date, day] : dates)
    for (const auto& [part, reading] : {std::pair{"下午", Reading::pm}, std::pair{"晚上", Reading::evening}, std::pair{"上午", Reading::am}})
      for (const char* link : {"-", "到", "至", "~"})
        for (const auto& [a, b] : {std::pair{2, 4}, std::pair{7, 9}, std::pair{9, 11}}) {
          const std::string text = std::string(date) + part + std::to_string(a) + link + std::to_string(b) + "点";
          SCOPED_TRACE(text);
          std::optional<Value::Map> v = whole(parse(text), text, "datetimerange");
          if (!v) continue;
          EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{day} + hours{hour_of(reading, a)}));
          EXPECT_EQ(str(*v, "end"), fmt_time(local_seconds{day} + hours{hour_of(reading, b)}));
        }
  // no hour after the part: the day and part alone
  const std::vector<Result> rs = parse("明天下午2-3个小时");
  ASSERT_FALSE(rs.empty());
  EXPECT_EQ(text::to_utf8(rs.front().text), "明天下午");
}


// 从 <clock> <verb> 到 <clock>: the verb said between the two ends (从早上九点工作到晚上六点).
TEST(Composition, RangeAroundAVerb) {
  for (const char* verb : {"工作", "等", "开", "一直工作", "忙"})
    for (const auto& [a, b, from, to] : {std::tuple{"早上九点", "晚上六点", 9, 18}, std::tuple{"下午两点", "四点", 14, 16},
                                         std::tuple{"上午8:30", "11:00", 8, 11}}) {
      const std::string text = std::string("从") + a + verb + "到" + b;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "timerange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start").substr(0, 2), fmt_clock(from, 0).substr(0, 2));
      EXPECT_EQ(str(*v, "end").substr(0, 2), fmt_clock(to, 0).substr(0, 2));
    }
  // no 从, a place or no clock at an end, or more than a verb between: no range
  for (const char* text : {"他三点工作到五点", "从北京到上海", "从下午两点他就到了", "从三点起一直在家等到晚上", "从三点工作到明天"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_EQ(text::to_utf8(r.text).find("到"), std::string::npos) << text::to_utf8(r.text);
  }
}


// A clock and a part of the day with no day said: the hours of any day, the
// clock's reading the one nearest the part (三点到晚上 is 15:00 to 20:00).
TEST(Composition, ClockAndPartOfAnyDay) {
  for (const auto& [text, timex] : {std::pair{"下午三点到晚上", "(T15,T20,PT5H)"}, std::pair{"三点到晚上", "(T15,T20,PT5H)"},
                                    std::pair{"早上九点到中午", "(T09,T13,PT4H)"}, std::pair{"十点到中午", "(T10,T13,PT3H)"},
                                    std::pair{"上午到下午三点", "(T08,T15,PT7H)"}, std::pair{"从早上到晚上八点", "(T08,T20,PT12H)"}}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "timerange");
    if (v) EXPECT_EQ(str(*v, "timex"), timex);
  }
  std::optional<Value::Map> v = whole(parse("明天三点到晚上"), "明天三点到晚上", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "start"), fmt_time(local_seconds{kToday + days{1}} + hours{15}));
}

// Words that point back to the date the text named last count from it: a
// day, its month or its year (the anchors are written in digits and in
// numerals, some with no year); with no such date, or where the word is part
// of others, they keep their reading from today or give nothing.
TEST(Composition, AnaphoraCountFromTheDateNamed) {
  struct Anchor {
    const char* text;
    int y, m, d;  // y 0: no year written
  };
  struct Word {
    const char* word;
    int offset;
  };
  const Anchor anchors[] = {{"2019年3月5日", 2019, 3, 5}, {"二〇一六年二月二十九日", 2016, 2, 29},
                            {"1998年12月31日", 1998, 12, 31}, {"3月5日", 0, 3, 5}};
  const Word day_words[] = {{"次日", 1}, {"翌日", 1}, {"第二天", 1}, {"当天", 0}, {"當日", 0},
                            {"同日", 0}, {"前一天", -1}, {"隔天", 1}};
  for (const Anchor& a : anchors)
    for (const Word& w : day_words) {
      const std::string text = std::string(a.text) + "开幕，" + w.word + "闭幕";
      SCOPED_TRACE(text);
      const std::vector<Result> rs = parse(text);
      ASSERT_EQ(rs.size(), 2u);
      EXPECT_EQ(text::to_utf8(rs[1].text), w.word);
      const Value::Map& v = *rs[1].resolution.entry("values")->list()->front().map();
      const local_days day = local_days{year{a.y ? a.y : 2001} / a.m / a.d} + days{w.offset};
      if (a.y) {
        EXPECT_EQ(str(v, "timex"), fmt_day(day));
        EXPECT_EQ(str(v, "value"), fmt_day(day));
      } else {
        EXPECT_EQ(str(v, "timex"), "XXXX" + fmt_day(day).substr(4));
      }
    }
  // a part of that day, a clock in it
  for (const auto& [text, word, timex] :
       {std::tuple{"2019年3月5日抵达，当晚8点举行宴会", "当晚8点", "2019-03-05T20"},
        std::tuple{"2019年3月5日抵达，当晚入住", "当晚", "2019-03-05TEV"},
        std::tuple{"会议于2021年10月1日召开，次日上午闭幕", "次日上午", "2021-10-02TMO"},
        std::tuple{"2019年3月5日开幕，当天下午3点剪彩", "当天下午3点", "2019-03-05T15"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(text::to_utf8(rs[1].text), word);
    EXPECT_EQ(str(*rs[1].resolution.entry("values")->list()->front().map(), "timex"), timex);
  }
  // years and months: from a day, a month or a year named
  for (const auto& [text, word, timex] :
       {std::tuple{"1998年7月他来到北京，次年又去了上海", "次年", "1999"},
        std::tuple{"1998年7月他来到北京，同年9月入学", "同年9月", "1998-09"},
        std::tuple{"2015年，他毕业于北京大学，同年进入外交部工作", "同年", "2015"},
        std::tuple{"他2016年离开，次年春天返回", "次年春天", "2017-SP"},
        std::tuple{"2020年5月公司成立，当月即实现盈利", "当月", "2020-05"},
        std::tuple{"2020年12月3日签约，次月交付", "次月", "2021-01"},
        std::tuple{"二〇〇八年他加入公司，第二年升任经理", "第二年", "2009"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> rs = parse(text);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(text::to_utf8(rs[1].text), word);
    EXPECT_EQ(str(*rs[1].resolution.entry("values")->list()->front().map(), "timex"), timex);
  }
  // no date of that unit before: today's reading (次日 is tomorrow) or none
  EXPECT_EQ(str(*parse("次日闭幕").front().resolution.entry("values")->list()->front().map(), "timex"),
            fmt_day(kToday + days{1}));
  for (const char* text : {"当天", "同年", "当月的销量", "第二年", "1998年7月他来到北京，当天就走了",
                           "2015年入学，想当年", "2019年3月5日，当天空变暗时", "2019年3月5日，同年龄的孩子",
                           "2019年3月5日，当月亮升起", "2019年3月5日，这相当天真"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text))
      EXPECT_TRUE(std::string(text).find(text::to_utf8(r.text)) == 0) << text::to_utf8(r.text);
  }
}

// Parts of a season (early, the height, late: a Mod over the season's timex)
// and 冬日 夏日 where a time is meant, alone or after a year; two seasons of a
// year said joined into one range of their months (spring March to May,
// winter from December), computed here from the seasons' first months.
TEST(Composition, SeasonPartsAndRangesOfSeasons) {
  struct Part {
    const char* word;
    const char* code;
    const char* mod;  // "" for none
  };
  const Part parts[] = {{"早春", "SP", "start"}, {"初夏", "SU", "start"}, {"盛夏", "SU", "mid"}, {"深秋", "FA", "end"},
                        {"晚秋", "FA", "end"},  {"隆冬", "WI", "mid"},   {"冬日", "WI", ""},    {"夏日", "SU", ""}};
  for (const Part& part : parts)
    for (const auto& [year_word, year_timex] : {std::pair{"", ""}, std::pair{"2019年", "2019-"},
                                                 std::pair{"今年", "2020-"}, std::pair{"去年", "2019-"}}) {
      const std::string text = std::string(year_word) + part.word;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "timex"), std::string(year_timex) + part.code);
      EXPECT_EQ(str(*v, "Mod"), part.mod);
      EXPECT_EQ(str(*v, "value"), "not resolved");
    }
  const auto first_month = [](const std::string& code) {
    return code == "SP" ? 3 : code == "SU" ? 6 : code == "FA" ? 9 : 12;
  };
  const std::pair<const char*, const char*> seasons[] = {{"春", "SP"}, {"夏", "SU"}, {"秋", "FA"}, {"冬", "WI"}};
  for (const auto& [a, ac] : seasons)
    for (const auto& [b, bc] : seasons)
      for (const char* link : {"到", "至"}) {
        const std::string text = std::string("1930年") + a + link + "1931年" + b;
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "daterange");
        if (!v) continue;
        const local_days s{year{1930} / first_month(ac) / 1};
        const local_days e{year_month_day{year{1931} / first_month(bc) / 1} + months{3}};
        EXPECT_EQ(str(*v, "start"), fmt_day(s));
        EXPECT_EQ(str(*v, "end"), fmt_day(e));
      }
  std::optional<Value::Map> v = whole(parse("去年秋至今年春"), "去年秋至今年春", "daterange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2019-09-01,2020-06-01,P9M)");
  v = whole(parse("从2018年春季到2019年夏天"), "从2018年春季到2019年夏天", "daterange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2018-03-01,2019-09-01,P18M)");
  // (冬至 before no second season is the solstice, and 那天 its day)
  v = whole(parse("2019年冬至那天"), "2019年冬至那天", "date");
  // 冬日 and the like that name a thing, a person, or a season of no word of time
  for (const char* text : {"夏日饮品", "夏日祭", "春雨", "又逢春", "乌兰、夏日（蒙古族）", "萧仲春", "春日部"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty()) << text::to_utf8(parse(text).front().text);
  }
}

// The midnight that opens a year: after the eve (除夕, 跨年夜; 夜 or 之夜 may
// come between) the 00:00 of the new year's first day, after that day (元旦,
// 春节, 新春) its own 00:00. The Spring Festivals are the calendar's known days.
TEST(Composition, MidnightThatOpensAYear) {
  const std::pair<int, local_days> spring[] = {{2025, local_days{year{2025} / 1 / 29}},
                                               {2024, local_days{year{2024} / 2 / 10}}};
  for (const char* midnight : {"午夜", "子夜", "零点", "零时", "0点"})
    for (const auto& [y, day] : spring) {
      const std::string ys = std::to_string(y) + "年";
      for (const std::string& text : {ys + "除夕" + midnight, ys + "除夕夜" + midnight, ys + "春节" + midnight,
                                      ys + "新春" + midnight}) {
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "datetime");
        if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{day}));
      }
      for (const std::string& text : {ys + "跨年夜" + midnight, ys + "跨年之夜" + midnight}) {
        SCOPED_TRACE(text);
        std::optional<Value::Map> v = whole(parse(text), text, "datetime");
        if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{local_days{year{y + 1} / 1 / 1}}));
      }
      const std::string text = ys + "元旦" + midnight;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetime");
      if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{local_days{year{y} / 1 / 1}}));
    }
  // the eve's evening, and the night of another day, stay theirs
  std::optional<Value::Map> v = whole(parse("2025年除夕晚上"), "2025年除夕晚上", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "2025-01-28TEV");
  v = whole(parse("2025年中秋午夜"), "2025年中秋午夜", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "2025-10-06TNI");
}

// From now to a date: one range of days from today, to the day itself or to
// the end of a month, a year or a part of one (the reference is a Wednesday);
// 从 before a decade stays in its bound with 起.
TEST(Composition, FromNowToADate) {
  struct Case {
    const char* end;
    local_days to;
  };
  const Case cases[] = {{"明天", kToday + days{1}},
                        {"后天", kToday + days{2}},
                        {"下周五", kToday + days{9}},
                        {"1月20日", local_days{year{2020} / 1 / 20}},
                        {"年底", local_days{year{2021} / 1 / 1}},
                        {"月底", local_days{year{2020} / 2 / 1}},
                        {"明年3月", local_days{year{2021} / 4 / 1}},
                        {"国庆节", local_days{year{2020} / 10 / 1}}};
  for (const Case& c : cases)
    for (const char* from : {"从现在到", "现在至", "从现在至"}) {
      const std::string text = std::string(from) + c.end;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "daterange");
      if (!v) continue;
      EXPECT_EQ(str(*v, "start"), fmt_day(kToday));
      EXPECT_EQ(str(*v, "end"), fmt_day(c.to));
    }
  for (const char* text : {"从80年代初起", "从八十年代起", "从上世纪90年代中期起"}) {
    SCOPED_TRACE(text);
    std::optional<Value::Map> v = whole(parse(text), text, "daterange");
    if (v) EXPECT_EQ(str(*v, "Mod"), "since");
  }
  // (从 and 起 around a year: the bound alone, as the peer cases have it)
  const std::vector<Result> year_since = parse("从2015年起");
  ASSERT_EQ(year_since.size(), 1u);
  EXPECT_EQ(text::to_utf8(year_since.front().text), "2015年起");
}

// Two years with no 年 before what they name, straight away or a few words
// on (a season, a school year, a league); after a word of the numbers' own
// (数字, 编号, 第) or before a count they stay numbers.
TEST(Composition, BareYearsBeforeANoun) {
  for (const auto& [a, b] : {std::pair{1997, 1998}, std::pair{2019, 2020}, std::pair{2008, 2010}})
    for (const char* link : {"至", "-", "—", "到"})
      for (const char* noun : {"赛季", "学年", "全国排球联赛", "中超联赛", "学年第一学期"}) {
        const std::string years = std::to_string(a) + link + std::to_string(b);
        const std::string text = years + noun;
        SCOPED_TRACE(text);
        const std::vector<Result> rs = parse(text);
        ASSERT_FALSE(rs.empty());
        EXPECT_EQ(text::to_utf8(rs.front().text), years);
        const Value::Map& v = *rs.front().resolution.entry("values")->list()->front().map();
        EXPECT_EQ(str(v, "start"), fmt_day(local_days{year{a} / 1 / 1}));
        EXPECT_EQ(str(v, "end"), fmt_day(local_days{year{b} / 1 / 1}));
      }
  for (const char* text : {"包含数字「2000 至 2009」", "数字2000至2009", "编号1997至1998的产品", "第2000至2009行",
                           "共有1997至1998个", "2001至2010名学生参加联赛", "1500到2000元"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty()) << text::to_utf8(parse(text).front().text);
  }
}

// A clock of 24 ends its day: with a date, the 00:00 of the next one; alone,
// 00:00. Hours and minutes past their range give only the valid part before
// them, or nothing (never a time that does not exist).
TEST(Composition, ClocksAtTheEdgeOfTheDay) {
  struct Case {
    const char* date;
    local_days day;
  };
  const Case cases[] = {{"今天", kToday},
                        {"明天", kToday + days{1}},
                        {"2019年3月5日", local_days{year{2019} / 3 / 5}},
                        {"2019年12月31日", local_days{year{2019} / 12 / 31}},
                        {"2019年2月28日", local_days{year{2019} / 2 / 28}},
                        {"2020年2月28日", local_days{year{2020} / 2 / 28}}};
  for (const Case& c : cases)
    for (const char* clock : {"24点", "24时", "24:00", "24点整"}) {
      const std::string text = std::string(c.date) + clock;
      SCOPED_TRACE(text);
      std::optional<Value::Map> v = whole(parse(text), text, "datetime");
      if (!v) continue;
      EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{c.day + days{1}}));
      EXPECT_EQ(str(*v, "timex").substr(0, 10), fmt_day(c.day + days{1}));
    }
  std::optional<Value::Map> v = whole(parse("24点"), "24点", "time");
  if (v) EXPECT_EQ(str(*v, "value"), "00:00:00");
  // a range to it ends on the next day, in its value and its timex
  v = whole(parse("2019年3月5日8点到24点"), "2019年3月5日8点到24点", "datetimerange");
  if (v) EXPECT_EQ(str(*v, "timex"), "(2019-03-05T08,2019-03-06T00,PT16H)");
  if (v) EXPECT_EQ(str(*v, "end"), "2019-03-06 00:00:00");
  v = whole(parse("今晚24点"), "今晚24点", "datetime");
  if (v) EXPECT_EQ(str(*v, "value"), fmt_time(local_seconds{kToday + days{1}}));
  for (const char* text : {"25点", "24点30分", "24:30", "今天25点"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(r.type_name, "datetimeV2.time") << text::to_utf8(r.text);
  }
  for (const char* text : {"12时61分", "12点60分", "十二点六十一分"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) {
      const Value::Map& m = *r.resolution.entry("values")->list()->front().map();
      EXPECT_EQ(str(m, "value").substr(2, 4), ":00:") << text::to_utf8(r.text);  // the hour alone
    }
  }
}

// Years before the common era have no timex of four digits: no finding, and
// none of their parts is read as a date of the common era (a month of it, a
// later year of a range in the same era, a numeric date after a minus).
TEST(Composition, YearsBeforeTheCommonEraAreNotRead) {
  for (const char* text : {"公元前221年", "西元前221年", "公元前3世纪", "公元前三世纪", "公元前221年10月",
                           "公元前221年10月5日", "公元前221年至前206年", "公元前221年到公元前206年", "-0001-12-31"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse(text).empty()) << text::to_utf8(parse(text).front().text);
  }
  // the common era's are read, and a range of two dates written with a dash
  std::optional<Value::Map> v = whole(parse("公元1年"), "公元1年", "daterange");
  if (v) EXPECT_EQ(str(*v, "timex"), "0001");
  v = whole(parse("秦始皇于公元前221年统一六国，2019年3月5日"), "2019年3月5日", "date");
  EXPECT_FALSE(parse("2019-03-01-2019-03-05").empty());
}

// A year in one character before a season in one: 今冬明春 is this winter and
// next spring (the reference's year is 2020); not where the season begins a word.
TEST(Composition, SeasonsOfTheNearYears) {
  const std::vector<Result> rs = parse("今冬明春");
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(str(*rs[0].resolution.entry("values")->list()->front().map(), "timex"), "2020-WI");
  EXPECT_EQ(str(*rs[1].resolution.entry("values")->list()->front().map(), "timex"), "2021-SP");
  for (const auto& [text, timex] : {std::pair{"去冬", "2019-WI"}, std::pair{"今夏", "2020-SU"}, std::pair{"今秋以来", "2020-FA"}}) {
    SCOPED_TRACE(text);
    const std::vector<Result> r = parse(text);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(str(*r.front().resolution.entry("values")->list()->front().map(), "timex").substr(0, 7), timex);
  }
  for (const char* text : {"今春节", "明春季"}) {
    SCOPED_TRACE(text);
    for (const Result& r : parse(text)) EXPECT_NE(text::to_utf8(r.text).substr(0, 6), "今春") << text::to_utf8(r.text);
  }
}

}  // namespace
}  // namespace tavin::zh
