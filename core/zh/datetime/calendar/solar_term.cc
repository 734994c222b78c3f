// The 24 solar terms: the days on which the sun's apparent ecliptic longitude
// reaches a multiple of 15°, 小寒 at 285° to 冬至 at 270°, dated in China
// Standard Time (UTC+8; Beijing local time before 1929) as the Chinese
// calendar dates them.
#include <array>
#include <cmath>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/calendar/internal/astronomy.h"
#include "core/zh/datetime/calendar/internal/lunar_year.h"

namespace tavin::zh::datetime::calendar {

// Returns the day, in China Standard Time, of solar term `index` of `year`.
SolarTermDays compute_solar_terms(int year) {
  SolarTermDays out;
  for (int index = 0; index < kSolarTermCount; ++index) {
    // 小寒 falls about January 5; each term after it some 15.2 days later.
    const double guess = julian_day(std::chrono::year(year) / 1 / 1) + 5.0 + 15.22 * index;
    out[index] = china_day(solar_longitude_instant(std::fmod(285.0 + 15.0 * index, 360.0), guess));
  }
  return out;
}

std::optional<std::chrono::year_month_day> solar_term_date(int year, SolarTerm term) {
  const int index = static_cast<int>(term);
  const SolarTermDays* days = solar_term_days(year);
  if (days == nullptr || index < 0 || index >= kSolarTermCount) return std::nullopt;
  return std::chrono::year_month_day((*days)[index]);
}

}  // namespace tavin::zh::datetime::calendar
