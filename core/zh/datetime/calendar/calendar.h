// Calendar facts the date-time grammar needs beyond the Gregorian calendar:
// the Chinese lunisolar calendar, the 24 solar terms, the holidays of
// data/zh/holidays.json and the reign eras of data/zh/eras.json.
//
// The lunar calendar and the solar terms are computed from an ephemeris of the
// sun and the moon (ERFA) by the modern rules, for the lunar years 1600 to 2400
// (named by the Gregorian year each begins in), dated in China Standard Time
// (Beijing local time before 1929). Before 1645 the Ming calendar reckoned leap
// months by mean solar terms, so its months may differ from these. Every call
// is thread-safe; the first for a year computes that year (milliseconds), the
// rest are lookups.
//
//   using namespace std::chrono;
//   namespace cal = tavin::zh::datetime::calendar;
//   cal::lunar_to_gregorian(2024, 1, 1);          // 2024-02-10 (春节 of 2024)
//   cal::solar_term_date(2024, cal::SolarTerm::qingming);   // 2024-04-04
//   const cal::Holiday* h = cal::find_holiday(U"中秋节");
//   cal::holiday_date(*h, 2025);                   // 2025-10-06
//   cal::find_era(U"康熙")->first_year;            // 1662 (康熙元年)
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavin::zh::datetime::calendar {

// Returns the Gregorian date of day `day` (1..30) of lunar month `month`
// (1..12, or the leap month that follows `month` when `leap`) of the lunar
// year that begins in Gregorian year `year`; nullopt when that day does not
// exist (a 30th of a short month, a leap month the year lacks, month 13, day 0)
// or the year is outside the range the calendar covers (1600..2400).
std::optional<std::chrono::year_month_day> lunar_to_gregorian(int year, unsigned month, unsigned day,
                                                              bool leap = false);

// The 24 solar terms in the order of the Gregorian year.
enum class SolarTerm {
  xiaohan, dahan, lichun, yushui, jingzhe, chunfen, qingming, guyu, lixia, xiaoman, mangzhong, xiazhi,
  xiaoshu, dashu, liqiu, chushu, bailu, qiufen, hanlu, shuangjiang, lidong, xiaoxue, daxue, dongzhi,
};

// Returns the Gregorian date (China Standard Time) on which `term` falls in
// Gregorian year `year`, or nullopt outside the covered range (1600..2400).
std::optional<std::chrono::year_month_day> solar_term_date(int year, SolarTerm term);

// A named holiday and the rule that dates it.
struct Holiday {
  enum class Rule { gregorian, lunar, lunar_new_year_eve, solar_term, nth_weekday, easter };
  std::string name;       // the canonical name, UTF-8: "中秋节"
  std::string timex_name; // the library's English key where it is known ("MidAutumnFestival"), else ""
  Rule rule = Rule::gregorian;
  unsigned month = 0;     // gregorian, lunar, nth_weekday
  unsigned day = 0;       // gregorian, lunar
  SolarTerm term = SolarTerm::qingming;  // solar_term
  unsigned weekday = 0;   // nth_weekday: 0 = Sunday .. 6 = Saturday
  int nth = 0;            // nth_weekday: 1..5, or -1 for the last
  int offset = 0;         // easter: days from Easter Sunday (Good Friday is -2)
  int period_days = 1;    // the days of its holiday period (国庆假期: 7), the day itself first
};

// Returns the holiday that `name` names (any of its written forms: 中秋,
// 中秋节, 八月节), or nullptr.
const Holiday* find_holiday(std::u32string_view name);

// Returns the length of the longest holiday name that starts `text`
// (0 when none does), so a scanner can match names greedily.
std::size_t holiday_prefix(std::u32string_view text);

// Returns the Gregorian date of `h` in the Gregorian year `year`, or nullopt
// when it has none (outside the covered range; the fifth Sunday of a month
// with four). A lunar holiday is taken in the lunar year that begins in
// `year`, so those of its 12th month mostly fall in January of `year`+1, and
// 除夕 is that lunar year's last day, the eve of the next lunar new year
// (holiday_date(除夕, 2024) is 2025-01-28, 腊月二十九). A text's "2025年除夕"
// usually means the eve of 2025's new year: holiday_date(除夕, 2024).
std::optional<std::chrono::year_month_day> holiday_date(const Holiday& h, int year);

// A reign era (年号) or the Republic's calendar (民国).
struct Era {
  std::string name;  // "康熙"
  int first_year;    // the Gregorian year of its 元年: 1662
  int last_year;     // the Gregorian year of its last year (for 民国, open: 9999)
};

// Returns the era named by `name`, or nullptr; holiday_prefix's twin for
// eras is era_prefix.
const Era* find_era(std::u32string_view name);
std::size_t era_prefix(std::u32string_view text);

}  // namespace tavin::zh::datetime::calendar
