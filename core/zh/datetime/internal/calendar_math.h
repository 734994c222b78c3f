// Gregorian arithmetic and the text forms of dates, times and durations that
// date-time resolutions are written in, on C++20 <chrono> calendar types.
//
//   using namespace std::chrono;
//   auto d = make_date(2016, 2, 29);          // sys_days of 2016-02-29; make_date(2019, 2, 29) is nullopt
//   format_date(*d);                          // "2016-02-29"
//   format_datetime(sys_days{*d} + hours{17}); // "2016-02-29 17:00:00"
//   iso_week_of(*d);                          // {2016, 9}
//   duration_timex(hours{38}, Unit::hour);    // "PT38H"
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace tavin::zh::datetime {

using Day = std::chrono::sys_days;
using Instant = std::chrono::sys_seconds;

// The years a resolution may name; dates outside are not resolved.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// Returns the day y-m-d, or nullopt when it does not exist or lies outside the covered years.
std::optional<Day> make_date(int y, int m, int d);
bool in_range(Day d);
inline bool in_range(Instant t) { return in_range(std::chrono::floor<std::chrono::days>(t)); }

// Returns the number of days of month m of year y.
int days_in_month(int y, int m);

// 1 for Monday .. 7 for Sunday.
int iso_weekday(Day d);
// Returns the Monday of the week of `d`.
Day monday_of(Day d);
// Returns the ISO year and week of `d`.
std::pair<int, int> iso_week_of(Day d);
// Returns the Monday of ISO week 1 of year y.
Day iso_year_start(int y);

// Returns `d` moved by `n` months (the day clamped to the month's last).
Day add_months(Day d, int n);

int year_of(Day d);
int month_of(Day d);
int day_of(Day d);

std::string format_date(Day d);                // "2016-11-07"
std::string format_datetime(Instant t);        // "2016-11-07 14:07:00"
std::string format_clock(int seconds_of_day);  // "14:07:00"
std::string pad(int n, int width);             // pad(7, 2) == "07"
char* put_pad(char* out, int n, int width);    // pad() written at `out`: returns the end

// A duration's largest written unit decides how a range's timex spells it.
enum class Unit { year, month, week, day, hour, minute, second };

// Returns the timex of the span between two days in `unit` (years, months,
// weeks or days): (2016-01-10, 2016-01-12, day) -> "P2D".
std::string span_timex(Day from, Day to, Unit unit);
// Returns the timex of a clock span: 38 hours -> "PT38H", 2.5 hours -> "PT2H30M".
std::string clock_span_timex(std::chrono::seconds span);

}  // namespace tavin::zh::datetime
