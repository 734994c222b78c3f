#include "core/zh/datetime/calendar/calendar.h"

namespace tavin::zh::datetime::calendar {

// Placeholders until the calendar tables land.
std::optional<std::chrono::year_month_day> lunar_to_gregorian(int, unsigned, unsigned, bool) { return std::nullopt; }
std::optional<std::chrono::year_month_day> solar_term_date(int, SolarTerm) { return std::nullopt; }
const Holiday* find_holiday(std::u32string_view) { return nullptr; }
std::size_t holiday_prefix(std::u32string_view) { return 0; }
std::optional<std::chrono::year_month_day> holiday_date(const Holiday&, int) { return std::nullopt; }
const Era* find_era(std::u32string_view) { return nullptr; }
std::size_t era_prefix(std::u32string_view) { return 0; }

}  // namespace tavin::zh::datetime::calendar
