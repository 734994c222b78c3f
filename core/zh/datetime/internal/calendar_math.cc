/*
 * Computes with days as counts and splits them into year, month and day only where a field is
 * needed. The format functions pass a local buffer through the put_ helpers, each of which returns
 * the end where the next one writes. Apart from make_date and in_range, nothing here checks the
 * covered years, so a caller that moves a day must test the result.
 */
#include "core/zh/datetime/internal/calendar_math.h"

#include <cstdio>

namespace tavin::zh::datetime {

using namespace std::chrono;

std::optional<Day> make_date(int y, int m, int d) {
  // The bounds are tested before the casts, since the chrono fields are narrower than int and a
  // large value could wrap into a valid one; ok() then rejects days such as February 30.
  if (y < kFirstYear || y > kLastYear || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return Day{ymd};
}

bool in_range(Day d) {
  const int y = year_of(d);
  return y >= kFirstYear && y <= kLastYear;
}

int days_in_month(int y, int m) {
  return static_cast<int>(unsigned{year_month_day_last{year{y}, month_day_last{month{static_cast<unsigned>(m)}}}.day()});
}

int iso_weekday(Day d) { return static_cast<int>(weekday{d}.iso_encoding()); }

Day monday_of(Day d) { return d - days{iso_weekday(d) - 1}; }

Day iso_year_start(int y) {
  // January 4 lies in ISO week 1 of every year, so its Monday starts that week, even when that
  // Monday falls in the previous December.
  const Day jan4 = Day{year{y} / January / 4};
  return monday_of(jan4);
}

std::pair<int, int> iso_week_of(Day d) {
  // A week belongs to the ISO year that holds its Thursday. For Friday 2016-01-01 that is
  // 2015-12-31, 367 days after 2014-12-29, so the result is {2015, 53}.
  const Day thursday = monday_of(d) + days{3};
  const int y = year_of(thursday);
  return {y, static_cast<int>((thursday - iso_year_start(y)).count() / 7) + 1};
}

Day add_months(Day d, int n) {
  const year_month_day ymd{d};
  const year_month ym = year_month{ymd.year(), ymd.month()} + months{n};
  const unsigned last = unsigned{year_month_day_last{ym.year(), month_day_last{ym.month()}}.day()};
  // Without the clamp, 2019-01-31 plus one month would be February 31; it becomes 2019-02-28.
  const unsigned dd = std::min(unsigned{ymd.day()}, last);
  return Day{ym / day{dd}};
}

int year_of(Day d) { return static_cast<int>(year_month_day{d}.year()); }
int month_of(Day d) { return static_cast<int>(unsigned{year_month_day{d}.month()}); }
int day_of(Day d) { return static_cast<int>(unsigned{year_month_day{d}.day()}); }

namespace {

// Writes `n` (0 <= n) as `width` digits at least, zeros first, and returns the end.
char* put_padded(char* out, int n, int width) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  for (int i = len; i < width; ++i) *out++ = '0';
  while (len > 0) *out++ = digits[--len];
  return out;
}

// Dates and clocks are written for every finding of a text; these fill one
// buffer rather than joining short strings.
char* put_date(char* out, Day d) {
  const year_month_day ymd{d};
  const int y = static_cast<int>(ymd.year());
  if (y < 0) *out++ = '-';
  out = put_padded(out, y < 0 ? -y : y, 4);
  *out++ = '-';
  out = put_padded(out, static_cast<int>(unsigned{ymd.month()}), 2);
  *out++ = '-';
  return put_padded(out, static_cast<int>(unsigned{ymd.day()}), 2);
}

char* put_clock(char* out, int s) {
  out = put_padded(out, s / 3600, 2);
  *out++ = ':';
  out = put_padded(out, s / 60 % 60, 2);
  *out++ = ':';
  return put_padded(out, s % 60, 2);
}

}  // namespace

char* put_pad(char* out, int n, int width) {
  if (n < 0) *out++ = '-';
  return put_padded(out, n < 0 ? -n : n, width);
}

std::string pad(int n, int width) {
  char buf[16];
  return std::string(buf, put_pad(buf, n, width));
}

std::string format_date(Day d) {
  char buf[24];
  return std::string(buf, put_date(buf, d));
}

std::string format_clock(int s) {
  char buf[24];
  return std::string(buf, put_clock(buf, s));
}

std::string format_datetime(Instant t) {
  // Rounding down keeps the clock part within 0 to 86399 before 1970 too: one second before the
  // epoch is 1969-12-31 23:59:59.
  const Day d = floor<days>(t);
  char buf[48];
  char* out = put_date(buf, d);
  *out++ = ' ';
  return std::string(buf, put_clock(out, static_cast<int>((t - d).count())));
}

std::string span_timex(Day from, Day to, Unit unit) {
  const year_month_day a{from}, b{to};
  switch (unit) {
    case Unit::year: return "P" + std::to_string(static_cast<int>(b.year()) - static_cast<int>(a.year())) + "Y";
    case Unit::month: {
      // Days of the month are ignored: 2016-07-01 to 2017-01-01 gives 12 + 1 - 7 = 6, so P6M.
      const int n = (static_cast<int>(b.year()) - static_cast<int>(a.year())) * 12 +
                    static_cast<int>(unsigned{b.month()}) - static_cast<int>(unsigned{a.month()});
      return "P" + std::to_string(n) + "M";
    }
    case Unit::week: return "P" + std::to_string((to - from).count() / 7) + "W";
    default: return "P" + std::to_string((to - from).count()) + "D";
  }
}

std::string clock_span_timex(seconds span) {
  // Hours are not carried into days, and zero parts are dropped: 9000 seconds leave 1800 after two
  // hours, giving PT2H30M.
  long long s = span.count();
  std::string out = "PT";
  if (s >= 3600) out += std::to_string(s / 3600) + "H";
  if (s % 3600 >= 60) out += std::to_string(s % 3600 / 60) + "M";
  if (s % 60) out += std::to_string(s % 60) + "S";
  if (out == "PT") out += "0S";
  return out;
}

}  // namespace tavin::zh::datetime
