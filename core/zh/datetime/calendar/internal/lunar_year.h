// The compact row kept for each lunar year; internal to the calendar.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace tavin::zh::datetime::calendar {

// The lunar years the calendar covers, named by the Gregorian year each begins in.
inline constexpr int kFirstLunarYear = 1600;
inline constexpr int kLastLunarYear = 2400;

struct LunarYear {
  std::chrono::sys_days new_year;  // the Gregorian date of month 1, day 1
  unsigned leap_month = 0;         // the month the leap month repeats, or 0
  unsigned month_count = 0;        // 12, or 13 with a leap month
  std::uint16_t long_months = 0;   // bit i: the i-th month in order has 30 days, else 29

  unsigned month_length(unsigned index) const { return (long_months >> index & 1u) ? 30 : 29; }
};

inline constexpr int kSolarTermCount = 24;
using SolarTermDays = std::array<std::chrono::sys_days, kSolarTermCount>;

// Returns the row of the lunar year that begins in Gregorian year `year`, or
// nullptr outside [kFirstLunarYear, kLastLunarYear]. A lookup in the
// precomputed table data/zh/calendar_table.txt (read once, thread-safe).
const LunarYear* lunar_year(int year);

// The days of the 24 solar terms of Gregorian `year` from the same table, or
// nullptr outside the covered range.
const SolarTermDays* solar_term_days(int year);

// The same facts computed from the ephemeris (tens of milliseconds a year):
// what the table is generated from and checked against.
LunarYear compute_lunar_year(int year);
SolarTermDays compute_solar_terms(int year);

}  // namespace tavin::zh::datetime::calendar
