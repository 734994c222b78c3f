// The 24 solar terms: the days on which the sun's apparent ecliptic longitude
// reaches a multiple of 15°, 小寒 at 285° to 冬至 at 270°, dated in China
// Standard Time (UTC+8; Beijing local time before 1929) as the Chinese
// calendar dates them.
#include <array>
#include <cmath>
#include <mutex>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/calendar/internal/astronomy.h"
#include "core/zh/datetime/calendar/internal/lunar_year.h"

namespace tavin::zh::datetime::calendar {
namespace {

constexpr int kSolarTermCount = 24;

// Returns the day, in China Standard Time, of solar term `index` of `year`.
std::chrono::sys_days compute_solar_term(int year, int index) {
  // 小寒 falls about January 5; each term after it some 15.2 days later.
  const double guess = julian_day(std::chrono::year(year) / 1 / 1) + 5.0 + 15.22 * index;
  return china_day(solar_longitude_instant(std::fmod(285.0 + 15.0 * index, 360.0), guess));
}

}  // namespace

std::optional<std::chrono::year_month_day> solar_term_date(int year, SolarTerm term) {
  const int index = static_cast<int>(term);
  if (year < kFirstLunarYear || year > kLastLunarYear || index < 0 || index >= kSolarTermCount)
    return std::nullopt;
  // The ephemeris costs a fraction of a millisecond per term: each year's 24
  // days are computed once, on first use.
  struct Slot {
    std::once_flag once;
    std::array<std::chrono::sys_days, kSolarTermCount> days;
  };
  static std::array<Slot, kLastLunarYear - kFirstLunarYear + 1> slots;
  Slot& slot = slots[year - kFirstLunarYear];
  std::call_once(slot.once, [&] {
    for (int i = 0; i < kSolarTermCount; ++i) slot.days[i] = compute_solar_term(year, i);
  });
  return std::chrono::year_month_day(slot.days[index]);
}

}  // namespace tavin::zh::datetime::calendar
