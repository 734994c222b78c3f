// The Chinese lunisolar calendar, computed by its rules (as in the national
// standard GB/T 33661-2017) from the instants of new moons and solar terms:
//   - a month begins on the day, in China Standard Time, of a new moon;
//   - the month that holds the winter solstice (冬至) is the 11th;
//   - when 13 months begin between two 11th months (a leap 岁), the first of
//     them that holds no major solar term (中气, a multiple of 30°) is a leap
//     month, and repeats the number of the month before it.
// ICU's Chinese calendar follows the same rules with a lower-precision moon;
// it is the reference the tests hold this table to, and it disagrees only where
// a new moon or a major term falls within minutes of midnight.
//
// Computing a 岁 costs some ten milliseconds of ephemeris, so the rows of
// every covered year are computed ahead into data/zh/calendar_table.txt
// (calendar_table.cc reads it); the computation here generates and checks it.
#include <array>
#include <mutex>
#include <vector>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/calendar/internal/astronomy.h"
#include "core/zh/datetime/calendar/internal/lunar_year.h"

namespace tavin::zh::datetime::calendar {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr double kSynodicMonth = 29.530588861;

struct Month {
  sys_days start;
  unsigned number = 0;
  bool leap = false;
};

// The months of the 岁 from the 11th month holding the winter solstice of
// Gregorian year `year` - 1 up to, and with, the 11th month holding that of
// `year` (so 13 or 14 entries; the last one starts the next 岁).
std::vector<Month> compute_sui(int year) {
  const sys_days first_solstice =
      china_day(solar_longitude_instant(270.0, julian_day(std::chrono::year(year - 1) / 12 / 21)));
  const sys_days last_solstice =
      china_day(solar_longitude_instant(270.0, julian_day(std::chrono::year(year) / 12 / 21)));

  // The new moon that begins the month holding the first solstice.
  double moon = new_moon_instant(mean_new_moon_near(julian_day(first_solstice)));
  while (china_day(moon) > first_solstice) moon = new_moon_instant(moon - kSynodicMonth);
  for (double next = new_moon_instant(moon + kSynodicMonth); china_day(next) <= first_solstice;
       next = new_moon_instant(next + kSynodicMonth))
    moon = next;
  std::vector<Month> months;
  for (; china_day(moon) <= last_solstice; moon = new_moon_instant(moon + kSynodicMonth))
    months.push_back(Month{china_day(moon)});

  unsigned leap_index = 0;  // none
  if (months.size() == 14) {
    // The major terms of the 岁, 冬至 (270°) to 冬至, about 30.4 days apart.
    std::array<sys_days, 13> major_terms;
    for (int k = 0; k < 13; ++k)
      major_terms[k] = china_day(solar_longitude_instant(270.0 + 30.0 * k,
                                                          julian_day(first_solstice) + 30.44 * k));
    for (unsigned i = 1; i < 13 && leap_index == 0; ++i) {
      bool holds_major_term = false;
      for (const sys_days term : major_terms)
        holds_major_term |= months[i].start <= term && term < months[i + 1].start;
      if (!holds_major_term) leap_index = i;
    }
  }
  unsigned number = 11;
  for (unsigned i = 0; i < months.size(); ++i) {
    if (i > 0 && i != leap_index) number = number % 12 + 1;
    months[i].number = number;
    months[i].leap = i == leap_index && i > 0;
  }
  return months;
}

// Returns the months of the 岁 ending in Gregorian `year`, computed once.
const std::vector<Month>& sui(int year) {
  struct Slot {
    std::once_flag once;
    std::vector<Month> months;
  };
  // Lunar year Y needs the 岁 of Y and of Y + 1.
  static std::array<Slot, kLastLunarYear - kFirstLunarYear + 2> slots;
  Slot& slot = slots[year - kFirstLunarYear];
  std::call_once(slot.once, [&] { slot.months = compute_sui(year); });
  return slot.months;
}

}  // namespace

LunarYear compute_lunar_year(int year) {
  // The months from month 1 of this 岁 to month 1 of the next.
  std::vector<Month> months;
  const auto& current = sui(year);
  const auto& next = sui(year + 1);
  bool started = false;
  for (unsigned i = 0; i + 1 < current.size(); ++i)
    if ((started |= current[i].number == 1 && !current[i].leap)) months.push_back(current[i]);
  for (const Month& m : next) {
    months.push_back(m);
    if (m.number == 1 && !m.leap) break;
  }
  LunarYear row;
  row.new_year = months.front().start;
  row.month_count = static_cast<unsigned>(months.size() - 1);
  for (unsigned i = 0; i < row.month_count; ++i) {
    if ((months[i + 1].start - months[i].start).count() == 30) row.long_months |= 1u << i;
    if (months[i].leap) row.leap_month = months[i].number;
  }
  return row;
}

std::optional<std::chrono::year_month_day> lunar_to_gregorian(int year, unsigned month, unsigned day, bool leap) {
  if (month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
  const LunarYear* row = lunar_year(year);
  if (row == nullptr || (leap && row->leap_month != month)) return std::nullopt;
  // Months are stored in order, the leap month right after the month it repeats.
  const unsigned index = month - 1 + ((row->leap_month != 0 && (month > row->leap_month || leap)) ? 1 : 0);
  if (day > row->month_length(index)) return std::nullopt;
  sys_days date = row->new_year + days(day - 1);
  for (unsigned i = 0; i < index; ++i) date += days(row->month_length(i));
  return std::chrono::year_month_day(date);
}

}  // namespace tavin::zh::datetime::calendar
