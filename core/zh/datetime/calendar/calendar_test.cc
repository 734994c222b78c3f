#include "core/zh/datetime/calendar/calendar.h"

#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "core/text/utf.h"
#include "core/zh/datetime/calendar/internal/astronomy.h"
#include "core/zh/datetime/calendar/internal/lunar_year.h"
#include "tavin/embedded/zh_eras.h"
#include "tavin/embedded/zh_holidays.h"

namespace tavin::zh::datetime::calendar {
namespace {

using namespace std::chrono;

std::string show(std::optional<year_month_day> d) {
  if (!d) return "none";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(d->year()), unsigned(d->month()), unsigned(d->day()));
  return buf;
}

// Many threads at once, before any other test has filled a cache, get what
// one thread gets afterwards. First in the file so that its calls are the
// first ones (GoogleTest runs a file's tests in order).
TEST(CalendarThreadsTest, ConcurrentFirstCallsAgree) {
  auto answers = [] {
    std::string out;
    for (int year = 2016; year <= 2034; ++year) {
      out += show(lunar_to_gregorian(year, 1, 1)) + show(lunar_to_gregorian(year, 8, 15)) +
             show(solar_term_date(year, SolarTerm::qingming));
      const Holiday* eve = find_holiday(U"除夕");
      out += eve ? show(holiday_date(*eve, year)) : "?";
      out += std::to_string(era_prefix(U"康熙六十一年"));
    }
    return out;
  };
  std::vector<std::string> results(12);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&r, &answers] { r = answers(); });
  for (auto& t : threads) t.join();
  const std::string expected = answers();
  for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(LunarToGregorianTest, KnownFestivals) {
  struct Row {
    int year;
    unsigned month, day;
    bool leap;
    const char* expected;
  } rows[] = {
      // 春节, lunar 1-1.
      {2020, 1, 1, false, "2020-01-25"}, {2021, 1, 1, false, "2021-02-12"}, {2022, 1, 1, false, "2022-02-01"},
      {2023, 1, 1, false, "2023-01-22"}, {2024, 1, 1, false, "2024-02-10"}, {2025, 1, 1, false, "2025-01-29"},
      {2026, 1, 1, false, "2026-02-17"},
      {2027, 1, 1, false, "2027-02-06"},  // the new moon is at 23:56 that night: ICU says 02-07
      {2030, 1, 1, false, "2030-02-03"},  // the new moon is at 00:07: ICU says 02-02
      // 中秋, lunar 8-15.
      {2020, 8, 15, false, "2020-10-01"}, {2021, 8, 15, false, "2021-09-21"}, {2022, 8, 15, false, "2022-09-10"},
      {2023, 8, 15, false, "2023-09-29"}, {2024, 8, 15, false, "2024-09-17"}, {2025, 8, 15, false, "2025-10-06"},
      {2026, 8, 15, false, "2026-09-25"},
      // 端午, lunar 5-5.
      {2023, 5, 5, false, "2023-06-22"}, {2024, 5, 5, false, "2024-06-10"}, {2025, 5, 5, false, "2025-05-31"},
      // Leap months: 闰四月 2020, 闰二月 2023, 闰六月 2025.
      {2020, 4, 1, true, "2020-05-23"}, {2023, 2, 1, true, "2023-03-22"}, {2025, 6, 1, true, "2025-07-25"},
      {2023, 3, 1, false, "2023-04-20"},  // the month after a leap month keeps its own number
      // The last day of the lunar year: 腊月三十, or 二十九 in a short 腊月.
      {2023, 12, 30, false, "2024-02-09"}, {2024, 12, 29, false, "2025-01-28"}, {2025, 12, 29, false, "2026-02-16"},
      // The edges of the covered range.
      {kFirstLunarYear, 1, 1, false, "1600-02-15"}, {kLastLunarYear, 1, 1, false, "2400-01-27"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.year) + "-" + std::to_string(r.month) + "-" + std::to_string(r.day) +
                 (r.leap ? " leap" : ""));
    EXPECT_EQ(show(lunar_to_gregorian(r.year, r.month, r.day, r.leap)), r.expected);
  }
}

TEST(LunarToGregorianTest, DaysThatDoNotExist) {
  struct Row {
    int year;
    unsigned month, day;
    bool leap;
    const char* why;
  } rows[] = {
      {2024, 12, 30, false, "腊月 of 2024 has 29 days (2025 has no 年三十)"},
      {2024, 6, 1, true, "2024 has no leap month"},
      {2025, 5, 1, true, "2025's leap month repeats the 6th, not the 5th"},
      {2025, 13, 1, false, "month 13"},
      {2025, 0, 1, false, "month 0"},
      {2025, 1, 0, false, "day 0"},
      {2025, 1, 31, false, "day 31"},
      {kFirstLunarYear - 1, 1, 1, false, "before the covered range"},
      {kLastLunarYear + 1, 1, 1, false, "after the covered range"},
      {-2000000, 1, 1, false, "far outside"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(lunar_to_gregorian(r.year, r.month, r.day, r.leap), std::nullopt);
  }
}

// Which month each lunar year repeats, 1980 to 2040 (0: none).
TEST(LunarToGregorianTest, LeapMonths) {
  const std::map<int, unsigned> leap_months = {
      {1982, 4}, {1984, 10}, {1987, 6}, {1990, 5}, {1993, 3}, {1995, 8}, {1998, 5}, {2001, 4},
      {2004, 2}, {2006, 7},  {2009, 5}, {2012, 4}, {2014, 9}, {2017, 6}, {2020, 4}, {2023, 2},
      {2025, 6}, {2028, 5},  {2031, 3},
      {2033, 11},  // a month after the 7th lacks a major term too, but its 岁 has only 12 months
      {2036, 6}, {2039, 5},
  };
  for (int year = 1980; year <= 2040; ++year) {
    SCOPED_TRACE(year);
    const auto it = leap_months.find(year);
    EXPECT_EQ(lunar_year(year)->leap_month, it == leap_months.end() ? 0u : it->second);
    EXPECT_EQ(lunar_year(year)->month_count, it == leap_months.end() ? 12u : 13u);
  }
}

// ICU's Chinese calendar, the slow reference: the lunar date of a Gregorian day.
struct IcuLunarDate {
  int year;
  unsigned month, day;
  bool leap;
  bool operator==(const IcuLunarDate&) const = default;
};

class IcuReference {
 public:
  IcuReference() {
    UErrorCode status = U_ZERO_ERROR;
    cal_.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                             icu::Locale("zh_CN@calendar=chinese"), status));
    EXPECT_TRUE(U_SUCCESS(status));
  }
  IcuLunarDate lunar(sys_days day) {
    UErrorCode status = U_ZERO_ERROR;
    cal_->setTime(static_cast<UDate>(day.time_since_epoch().count()) * 86400000.0 + 43200000.0, status);
    IcuLunarDate out{cal_->get(UCAL_EXTENDED_YEAR, status) - 2637,
                     static_cast<unsigned>(cal_->get(UCAL_MONTH, status) + 1),
                     static_cast<unsigned>(cal_->get(UCAL_DATE, status)), cal_->get(UCAL_IS_LEAP_MONTH, status) != 0};
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
  }

 private:
  std::unique_ptr<icu::Calendar> cal_;
};

// True when `ut` lies within `minutes` of a midnight in the calendar's time,
// where a less precise ephemeris may date it a day off.
bool near_midnight(double ut, double minutes) { return china_day(ut - minutes / 1440) != china_day(ut + minutes / 1440); }

// True when a new moon or a major solar term (中气) within a month and a half
// of `day` falls so near a midnight that ICU's lower-precision ephemeris may
// put it on the other side.
bool explained_by_a_near_midnight_instant(sys_days day) {
  constexpr double kMinutes = 20;
  const double jd = julian_day(day);
  for (double guess : {jd - 29.5, jd, jd + 29.5})
    if (near_midnight(new_moon_instant(mean_new_moon_near(guess)), kMinutes)) return true;
  const double longitude = apparent_solar_longitude(jd);
  for (int k = -2; k <= 2; ++k) {
    const double target = std::floor(longitude / 30) * 30 + 30.0 * k;
    if (near_midnight(solar_longitude_instant(target, jd + (target - longitude) / 0.9856), kMinutes)) return true;
  }
  return false;
}

// Every day of every lunar year in the table is the date lunar_to_gregorian
// gives, and maps back through ICU to the same lunar date, except in years
// where a deciding instant falls near midnight. From 1850 to 2100 ICU's moon
// and sun are within 20 minutes of ours (and before 1929 ICU reckons in UTC+8,
// a quarter of an hour from Beijing's local time), so a difference there must
// have such an instant; further out ICU drifts by up to two hours (ours stays
// within a minute or two of other modern ephemerides), so there differences
// are only counted.
TEST(LunarToGregorianTest, EveryDayMapsBackThroughIcu) {
  IcuReference icu;
  std::vector<int> disagreeing;
  int disagreeing_from_1850_to_2100 = 0;
  for (int year = kFirstLunarYear; year <= kLastLunarYear; ++year) {
    const LunarYear& row = *lunar_year(year);
    sys_days day = row.new_year;
    std::optional<sys_days> first_difference;
    for (unsigned i = 0; i < row.month_count; ++i) {
      const bool leap = row.leap_month != 0 && i == row.leap_month;
      const unsigned month = i + 1 - ((row.leap_month != 0 && i >= row.leap_month) ? 1 : 0);
      for (unsigned d = 1; d <= row.month_length(i); ++d, day += days(1)) {
        ASSERT_EQ(show(lunar_to_gregorian(year, month, d, leap)), show(year_month_day(day)));
        if (!first_difference && !(icu.lunar(day) == IcuLunarDate{year, month, d, leap})) first_difference = day;
      }
    }
    if (year < kLastLunarYear) ASSERT_EQ(day, lunar_year(year + 1)->new_year);  // no day lost between years
    if (!first_difference) continue;
    disagreeing.push_back(year);
    if (year >= 1850 && year <= 2100) {
      ++disagreeing_from_1850_to_2100;
      SCOPED_TRACE("lunar year " + std::to_string(year) + ", first differs on " + show(year_month_day(*first_difference)));
      EXPECT_TRUE(explained_by_a_near_midnight_instant(*first_difference));
    }
  }
  // A near-midnight instant comes a few times a century, not every year.
  EXPECT_LE(disagreeing_from_1850_to_2100, 30);
  std::string years;
  for (int y : disagreeing) years += " " + std::to_string(y);
  std::printf("lunar years where ICU differs (%zu of %d):%s\n", disagreeing.size(),
              kLastLunarYear - kFirstLunarYear + 1, years.c_str());
}

TEST(SolarTermTest, KnownDates) {
  struct Row {
    int year;
    SolarTerm term;
    const char* expected;
  } rows[] = {
      {2023, SolarTerm::qingming, "2023-04-05"}, {2024, SolarTerm::qingming, "2024-04-04"},
      {2025, SolarTerm::qingming, "2025-04-04"}, {2023, SolarTerm::dongzhi, "2023-12-22"},
      {2024, SolarTerm::dongzhi, "2024-12-21"},  {2025, SolarTerm::dongzhi, "2025-12-21"},
      {2024, SolarTerm::lichun, "2024-02-04"},   {2025, SolarTerm::lichun, "2025-02-03"},
      {2024, SolarTerm::xiazhi, "2024-06-21"},   {2025, SolarTerm::xiazhi, "2025-06-21"},
      {2024, SolarTerm::xiaohan, "2024-01-06"},  {2025, SolarTerm::xiaohan, "2025-01-05"},
      {2024, SolarTerm::chunfen, "2024-03-20"},  {2025, SolarTerm::qiufen, "2025-09-23"},
      {2025, SolarTerm::dahan, "2025-01-20"},    {2025, SolarTerm::lidong, "2025-11-07"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.year) + " term " + std::to_string(static_cast<int>(r.term)));
    EXPECT_EQ(show(solar_term_date(r.year, r.term)), r.expected);
  }
}

TEST(SolarTermTest, TermsFollowEachOtherWithinTheYear) {
  for (int year : {kFirstLunarYear, 1700, 1929, 2000, 2100, kLastLunarYear}) {
    SCOPED_TRACE(year);
    std::optional<year_month_day> previous;
    for (int i = 0; i < 24; ++i) {
      const auto date = solar_term_date(year, static_cast<SolarTerm>(i));
      ASSERT_TRUE(date);
      EXPECT_EQ(date->year(), std::chrono::year(year));
      if (previous) {
        const auto gap = (sys_days(*date) - sys_days(*previous)).count();
        EXPECT_TRUE(gap >= 14 && gap <= 16) << gap;
      }
      previous = date;
    }
  }
  EXPECT_EQ(solar_term_date(kFirstLunarYear - 1, SolarTerm::qingming), std::nullopt);
  EXPECT_EQ(solar_term_date(kLastLunarYear + 1, SolarTerm::qingming), std::nullopt);
}

const nlohmann::json& holidays_json() {
  static const nlohmann::json json = nlohmann::json::parse(embedded::zh_holidays);
  return json.at("holidays");
}

const nlohmann::json& eras_json() {
  static const nlohmann::json json = nlohmann::json::parse(embedded::zh_eras);
  return json.at("eras");
}

TEST(HolidayTest, EveryHolidayIn2024And2025) {
  struct Row {
    const char* name;
    const char* in_2024;
    const char* in_2025;
  } rows[] = {
      {"元旦", "2024-01-01", "2025-01-01"},     {"春节", "2024-02-10", "2025-01-29"},
      {"元宵节", "2024-02-24", "2025-02-12"},   {"龙抬头", "2024-03-11", "2025-03-01"},
      {"清明节", "2024-04-04", "2025-04-04"},   {"劳动节", "2024-05-01", "2025-05-01"},
      {"青年节", "2024-05-04", "2025-05-04"},   {"护士节", "2024-05-12", "2025-05-12"},
      {"母亲节", "2024-05-12", "2025-05-11"},   {"儿童节", "2024-06-01", "2025-06-01"},
      {"端午节", "2024-06-10", "2025-05-31"},   {"父亲节", "2024-06-16", "2025-06-15"},
      {"建党节", "2024-07-01", "2025-07-01"},   {"建军节", "2024-08-01", "2025-08-01"},
      {"七夕节", "2024-08-10", "2025-08-29"},   {"中元节", "2024-08-18", "2025-09-06"},
      {"中秋节", "2024-09-17", "2025-10-06"},   {"教师节", "2024-09-10", "2025-09-10"},
      {"重阳节", "2024-10-11", "2025-10-29"},   {"国庆节", "2024-10-01", "2025-10-01"},
      {"寒衣节", "2024-11-01", "2025-11-20"},   {"下元节", "2024-11-15", "2025-12-04"},
      {"诸圣节", "2024-11-01", "2025-11-01"},   {"万圣节", "2024-10-31", "2025-10-31"},
      {"光棍节", "2024-11-11", "2025-11-11"},   {"感恩节", "2024-11-28", "2025-11-27"},
      // Lunar 12th-month holidays of the lunar year that begins in the given year.
      {"腊八节", "2025-01-07", "2026-01-26"},   {"小年", "2025-01-22", "2026-02-10"},
      {"除夕", "2025-01-28", "2026-02-16"},     // both 腊月二十九: those 腊月 have 29 days
      {"冬至", "2024-12-21", "2025-12-21"},     {"立春", "2024-02-04", "2025-02-03"},
      {"春分", "2024-03-20", "2025-03-20"},     {"立夏", "2024-05-05", "2025-05-05"},
      {"夏至", "2024-06-21", "2025-06-21"},     {"立秋", "2024-08-07", "2025-08-07"},
      {"秋分", "2024-09-22", "2025-09-23"},     {"立冬", "2024-11-07", "2025-11-07"},
      {"情人节", "2024-02-14", "2025-02-14"},   {"妇女节", "2024-03-08", "2025-03-08"},
      {"植树节", "2024-03-12", "2025-03-12"},   {"消费者权益日", "2024-03-15", "2025-03-15"},
      {"愚人节", "2024-04-01", "2025-04-01"},   {"平安夜", "2024-12-24", "2025-12-24"},
      {"圣诞节", "2024-12-25", "2025-12-25"},   {"跨年夜", "2024-12-31", "2025-12-31"},
      // Easter and the days around it (Hong Kong and Macau)
      {"复活节", "2024-03-31", "2025-04-20"},   {"耶稣受难节", "2024-03-29", "2025-04-18"},
      {"复活节星期一", "2024-04-01", "2025-04-21"}, {"佛诞", "2024-05-15", "2025-05-05"},
      {"香港特别行政区成立纪念日", "2024-07-01", "2025-07-01"},
      {"澳门特别行政区成立纪念日", "2024-12-20", "2025-12-20"},
      {"追思节", "2024-11-02", "2025-11-02"},   {"和平纪念日", "2024-02-28", "2025-02-28"},
      {"双十节", "2024-10-10", "2025-10-10"},
  };
  std::set<std::string> tested;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Holiday* h = find_holiday(text::from_utf8(r.name));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->name, r.name);
    EXPECT_EQ(show(holiday_date(*h, 2024)), r.in_2024);
    EXPECT_EQ(show(holiday_date(*h, 2025)), r.in_2025);
    tested.insert(r.name);
  }
  for (const auto& h : holidays_json()) EXPECT_TRUE(tested.contains(h.at("name").get<std::string>())) << h.at("name");
}

TEST(HolidayTest, EveOfTheNextLunarNewYear) {
  const Holiday* eve = find_holiday(U"除夕");
  ASSERT_NE(eve, nullptr);
  for (int year = 2016; year <= 2035; ++year) {
    SCOPED_TRACE(year);
    const auto next_new_year = lunar_to_gregorian(year + 1, 1, 1);
    ASSERT_TRUE(next_new_year);
    EXPECT_EQ(show(holiday_date(*eve, year)), show(year_month_day(sys_days(*next_new_year) - days(1))));
  }
  EXPECT_EQ(show(holiday_date(*eve, 2023)), "2024-02-09");  // 腊月三十
  // The eve of the range's last year needs the year after it.
  EXPECT_EQ(holiday_date(*eve, kLastLunarYear), std::nullopt);
}

TEST(HolidayTest, RulesAtTheirEdges) {
  Holiday last_monday_of_may;
  last_monday_of_may.rule = Holiday::Rule::nth_weekday;
  last_monday_of_may.month = 5, last_monday_of_may.weekday = 1, last_monday_of_may.nth = -1;
  EXPECT_EQ(show(holiday_date(last_monday_of_may, 2024)), "2024-05-27");
  Holiday fifth_sunday_of_february = last_monday_of_may;
  fifth_sunday_of_february.month = 2, fifth_sunday_of_february.weekday = 0, fifth_sunday_of_february.nth = 5;
  EXPECT_EQ(holiday_date(fifth_sunday_of_february, 2025), std::nullopt);  // February 2025 has four Sundays
  EXPECT_EQ(show(holiday_date(fifth_sunday_of_february, 2032)), "2032-02-29");
  Holiday leap_day;
  leap_day.rule = Holiday::Rule::gregorian;
  leap_day.month = 2, leap_day.day = 29;
  EXPECT_EQ(show(holiday_date(leap_day, 2024)), "2024-02-29");
  EXPECT_EQ(holiday_date(leap_day, 2025), std::nullopt);
  const Holiday* mid_autumn = find_holiday(U"中秋");
  ASSERT_NE(mid_autumn, nullptr);
  EXPECT_EQ(holiday_date(*mid_autumn, kFirstLunarYear - 1), std::nullopt);
}

TEST(HolidayTest, EveryWrittenFormNamesItsHoliday) {
  for (const auto& h : holidays_json()) {
    for (const auto& form : h.at("forms")) {
      const std::u32string f = text::from_utf8(form.get<std::string>());
      SCOPED_TRACE(form.get<std::string>());
      const Holiday* found = find_holiday(f);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, h.at("name").get<std::string>());
      EXPECT_EQ(holiday_prefix(f), f.size());
    }
  }
}

TEST(HolidayTest, LookupAndLongestPrefix) {
  struct Row {
    std::u32string_view text;
    const char* holiday;  // what find_holiday(text) names, or "" for none
    std::size_t prefix;
  } rows[] = {
      {U"中秋", "中秋节", 2},          {U"中秋節", "中秋节", 3},
      {U"八月节", "中秋节", 3},        {U"中秋节快乐", "", 3},
      {U"春節", "春节", 2},            {U"农历新年", "春节", 4},
      {U"大年三十", "除夕", 4},        {U"年三十", "除夕", 3},
      {U"國慶", "国庆节", 2},          {U"国庆节期间", "", 3},
      {U"五一劳动节", "劳动节", 5},    {U"五一假期", "", 2},
      {U"勞動節", "劳动节", 3},        {U"圣诞老人", "", 2},  // a scanner checks what follows
      {U"十一", "", 0},                // eleven, far more often than 国庆
      {U"六一", "", 0},                // sixty-one
      {U"三八", "", 0},
      {U"上元", "", 0},                // also a Tang era; 上元节 is the holiday
      {U"今天", "", 0},                {U"", "", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    const Holiday* h = find_holiday(r.text);
    EXPECT_EQ(h ? h->name : "", r.holiday);
    EXPECT_EQ(holiday_prefix(r.text), r.prefix);
  }
}

TEST(EraTest, FirstYears) {
  struct Row {
    std::u32string_view name;
    const char* canonical;
    int first_year, last_year;
  } rows[] = {
      {U"洪武", "洪武", 1368, 1398}, {U"永乐", "永乐", 1403, 1424}, {U"永樂", "永乐", 1403, 1424},
      {U"万历", "万历", 1573, 1620}, {U"萬曆", "万历", 1573, 1620}, {U"泰昌", "泰昌", 1620, 1620},
      {U"崇祯", "崇祯", 1628, 1644}, {U"崇禎", "崇祯", 1628, 1644}, {U"顺治", "顺治", 1644, 1661},
      {U"康熙", "康熙", 1662, 1722}, {U"雍正", "雍正", 1723, 1735}, {U"乾隆", "乾隆", 1736, 1795},
      {U"嘉庆", "嘉庆", 1796, 1820}, {U"嘉慶", "嘉庆", 1796, 1820}, {U"道光", "道光", 1821, 1850},
      {U"咸丰", "咸丰", 1851, 1861}, {U"咸豐", "咸丰", 1851, 1861}, {U"同治", "同治", 1862, 1874},
      {U"光绪", "光绪", 1875, 1908}, {U"光緒", "光绪", 1875, 1908}, {U"宣统", "宣统", 1909, 1911},
      {U"民国", "民国", 1912, 9999}, {U"民國", "民国", 1912, 9999}, {U"中华民国", "民国", 1912, 9999},
      {U"贞观", "贞观", 627, 649},   {U"貞觀", "贞观", 627, 649},   {U"永徽", "永徽", 650, 655},
      {U"神龙", "神龙", 705, 707},   {U"开元", "开元", 713, 741},   {U"天宝", "天宝", 742, 756},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.name));
    const Era* e = find_era(r.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, r.canonical);
    EXPECT_EQ(e->first_year, r.first_year);
    EXPECT_EQ(e->last_year, r.last_year);
  }
  // Year N of an era is first_year + N - 1, also past its last year.
  EXPECT_EQ(find_era(U"雍正")->first_year + 16 - 1, 1738);
  EXPECT_EQ(find_era(U"民国")->first_year + 38 - 1, 1949);
}

TEST(EraTest, LookupAndLongestPrefix) {
  struct Row {
    std::u32string_view text;
    std::size_t prefix;
  } rows[] = {
      {U"康熙六十一年", 2}, {U"中华民国三十八年", 4}, {U"民国三十八年", 2}, {U"乾隆", 2},
      {U"今年", 0},         {U"", 0},                  {U"康", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    EXPECT_EQ(era_prefix(r.text), r.prefix);
  }
  EXPECT_EQ(find_era(U"康熙六十一年"), nullptr);
  EXPECT_EQ(find_era(U"上元"), nullptr);  // named twice in the Tang; left out
}

TEST(EraTest, EveryWrittenFormAndYearsInOrder) {
  for (const auto& e : eras_json()) {
    SCOPED_TRACE(e.at("name").get<std::string>());
    EXPECT_LE(e.at("first_year").get<int>(), e.at("last_year").get<int>());
    for (const auto& form : e.at("forms")) {
      const Era* found = find_era(text::from_utf8(form.get<std::string>()));
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, e.at("name").get<std::string>());
    }
  }
}

}  // namespace
}  // namespace tavin::zh::datetime::calendar

namespace tavin::zh::datetime::calendar {
namespace {

// The table the lookups read is the ephemeris's computation, year for year
// over the whole range (so a regenerated ephemeris or a hand edit of the
// table shows here). Four threads keep it to a few seconds.
TEST(CalendarTableTest, EqualsTheComputationOverTheWholeRange) {
  constexpr int kWorkers = 4;
  std::vector<std::future<std::vector<int>>> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.push_back(std::async(std::launch::async, [w] {
      std::vector<int> differing;
      for (int y = kFirstLunarYear + w; y <= kLastLunarYear; y += kWorkers) {
        const LunarYear computed = compute_lunar_year(y);
        const LunarYear& stored = *lunar_year(y);
        if (computed.new_year != stored.new_year || computed.leap_month != stored.leap_month ||
            computed.month_count != stored.month_count || computed.long_months != stored.long_months ||
            compute_solar_terms(y) != *solar_term_days(y))
          differing.push_back(y);
      }
      return differing;
    }));
  std::vector<int> differing;
  for (auto& w : workers)
    for (int y : w.get()) differing.push_back(y);
  EXPECT_TRUE(differing.empty()) << differing.size() << " years differ, the first " << differing.front();
  EXPECT_EQ(lunar_year(kFirstLunarYear - 1), nullptr);
  EXPECT_EQ(solar_term_days(kLastLunarYear + 1), nullptr);
}

}  // namespace
}  // namespace tavin::zh::datetime::calendar
