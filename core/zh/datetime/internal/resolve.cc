// What a date or a clock reading as written stands for against the
// reference: one reading where the text fixes it, the past and the future
// reading where it leaves the year, the month or the week open (29日, 3月,
// 周三), and the twelve-hour readings of a clock with no part of the day.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

using std::chrono::days;

// The timex of a day as written: 2016-03-05, XXXX-03-05 (no year), 2016-XX-05
// (no month); one buffer, as every date found writes one.
std::string day_timex(int y, int m, int d) {
  char buf[40];
  char* out = buf;
  if (y) out = put_pad(out, y, 4);
  else out = std::copy_n("XXXX", 4, out);
  *out++ = '-';
  if (m) out = put_pad(out, m, 2);
  else out = std::copy_n("XX", 2, out);
  *out++ = '-';
  return std::string(buf, put_pad(out, d, 2));
}

// The Gregorian day of a written day: itself, or its lunar date converted.
std::optional<Day> written_day(int y, int m, int d, bool lunar) {
  if (!lunar) return make_date(y, m, d);
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  auto g = calendar::lunar_to_gregorian(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  if (!g && m == 12 && d == 30) g = calendar::lunar_to_gregorian(y, 12, 29);  // 大年三十 of a short year
  if (!g || !g->ok()) return std::nullopt;
  const Day day{*g};
  return in_range(day) ? std::optional<Day>(day) : std::nullopt;
}

// Monday of the week holding the month's first Thursday, as weeks of a month are counted.
Day first_week_of_month(int y, int m) {
  Day d = Day{std::chrono::year{y} / m / 1};
  while (iso_weekday(d) != 4) d += days{1};
  return monday_of(d);
}

std::optional<Day> nth_weekday(int y, int m, int wd, int nth) {
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  if (nth < 0) {
    Day d = Day{std::chrono::year{y} / m / days_in_month(y, m)};
    while (iso_weekday(d) != wd) d -= days{1};
    return d;
  }
  Day d = Day{std::chrono::year{y} / m / 1};
  while (iso_weekday(d) != wd) d += days{1};
  d += days{7 * (nth - 1)};
  return month_of(d) == m ? std::optional<Day>(d) : std::nullopt;
}

}  // namespace

Value::Map point_value(std::string timex, std::string type, std::string value, bool lunar) {
  Value::Map m;
  m.reserve(4);
  m.emplace_back("timex", std::move(timex));
  m.emplace_back("type", std::move(type));
  if (lunar) m.emplace_back("isLunar", "True");
  m.emplace_back("value", std::move(value));
  return m;
}

// Built entry by entry: a braced list would copy every string out of it.
Value::Map range_value(std::string timex, std::string type, std::string start, std::string end) {
  Value::Map m;
  m.reserve(4);
  m.emplace_back("timex", std::move(timex));
  m.emplace_back("type", std::move(type));
  m.emplace_back("start", std::move(start));
  m.emplace_back("end", std::move(end));
  return m;
}

namespace {

using Alts = std::vector<DateAlt>;

// The past reading of a month with no year: this year's if it has begun, else
// last year's; the future one this year's if it has not ended. (said in that
// month: last year's and this one, as a weekday said on its day is last week's
// and today)
std::pair<int, int> month_years(int m, Day today) {
  const int ty = year_of(today), tm = month_of(today);
  return {m < tm ? ty : ty - 1, m >= tm ? ty : ty + 1};
}

std::pair<std::optional<Day>, std::optional<Day>> month_span(int y, int m) {
  auto s = make_date(y, m, 1);
  if (!s) return {};
  Day e = add_months(*s, 1);
  return {s, in_range(e) ? std::optional<Day>(e) : std::nullopt};
}

// 2016年11月7日, 明天; with no year, 3月5日 is the last one and the next one;
// with no month, 29日 this month's or the nearest month's that has it.
Alts resolve_day(const DateX& x, Day today) {
  // (built by push_back: a braced list would copy its one reading out of it)
  Alts out;
  if (x.concrete) {
    if (!in_range(x.s)) out.push_back({format_date(x.s), std::nullopt, std::nullopt});
    else out.push_back({format_date(x.s), x.s, x.s + days{1}});
    return out;
  }
  if (x.y) {
    auto d = written_day(x.y, x.m, x.d, x.lunar);
    out.push_back({day_timex(x.y, x.m, x.d), d, d ? std::optional<Day>(*d + days{1}) : std::nullopt, x.lunar});
    return out;
  }
  const int ty = year_of(today);
  const std::string timex = day_timex(0, x.m, x.d);
  std::optional<Day> past, future;
  if (x.m) {
    for (int k = 0; k <= 8 && !past; ++k)
      if (auto d = written_day(ty - k, x.m, x.d, x.lunar); d && *d <= today) past = d;
    for (int k = 0; k <= 8 && !future; ++k)
      if (auto d = written_day(ty + k, x.m, x.d, x.lunar); d && *d > today) future = d;
    if (x.lunar && !past && !future) {
      // the lunar day of last year may still lie ahead of today, or next year's behind it
      for (int k = -1; k <= 1; ++k)
        if (auto d = written_day(ty + k, x.m, x.d, true)) (*d <= today ? past : future) = d;
    }
  } else {
    const Day first = today - days{day_of(today) - 1};
    for (int k = 0; k <= 12 && !past; ++k) {
      const Day m = add_months(first, -k);
      if (auto d = make_date(year_of(m), month_of(m), x.d); d && *d <= today) past = d;
    }
    for (int k = 0; k <= 12 && !future; ++k) {
      const Day m = add_months(first, k);
      if (auto d = make_date(year_of(m), month_of(m), x.d); d && *d > today) future = d;
    }
  }
  if (!past && !future) {
    out.push_back({timex, std::nullopt, std::nullopt, x.lunar});
    return out;
  }
  for (const auto& d : {past, future})
    if (d) out.push_back({timex, d, *d + days{1}, x.lunar});
  return out;
}

// 周三 with no week: the last one and the next one.
Alts resolve_weekday(const DateX& x, Day today) {
  const std::string timex = "XXXX-WXX-" + std::to_string(x.wd);
  const Day in_week = monday_of(today) + days{x.wd - 1};
  // said on that very weekday: last week's and today (a day of the month said on that day is today and next month's)
  const Day past = in_week < today ? in_week : in_week - days{7};
  const Day future = in_week >= today ? in_week : in_week + days{7};
  Alts out;
  for (Day d : {past, future})
    out.push_back(in_range(d) ? DateAlt{timex, d, d + days{1}} : DateAlt{timex, std::nullopt, std::nullopt});
  return out;
}

// 2018年10月; 3月 with no year: the past and the future reading.
Alts resolve_month(const DateX& x, Day today) {
  if (x.y) {
    auto [s, e] = month_span(x.y, x.m);
    return {{pad(x.y, 4) + "-" + pad(x.m, 2), s, e}};
  }
  const std::string timex = "XXXX-" + pad(x.m, 2);
  const auto [py, fy] = month_years(x.m, today);
  Alts out;
  for (int y : {py, fy}) {
    auto [s, e] = month_span(y, x.m);
    out.push_back({timex, s, e});
  }
  return out;
}

// 2009年; 今年 alone runs to today.
Alts resolve_year(const DateX& x, Day today) {
  auto s = make_date(x.y, 1, 1);
  auto e = x.y < kLastYear ? make_date(x.y + 1, 1, 1) : std::nullopt;
  if (x.to_today) e = today;
  return {{pad(x.y, 4), s, e}};
}

// 周末 with no week: this week's, as the reference library reads it (周末去哪
// said on a Wednesday is the coming one, said on a Sunday the one under way).
// Its timex stays open only in a set (每周末), which reads x.timex.
Alts resolve_open_weekend(const DateX&, Day today) {
  const Day monday = monday_of(today), saturday = monday + days{5};
  const auto [wy, wn] = iso_week_of(monday);
  const std::string timex = pad(wy, 4) + "-W" + pad(wn, 2) + "-WE";
  if (!in_range(saturday) || !in_range(saturday + days{2})) return {DateAlt{timex, std::nullopt, std::nullopt}};
  return {DateAlt{timex, saturday, saturday + days{2}}};
}

// A span computed as it was read (下下周, 这周末, 上半年): its days as they stand.
Alts resolve_span(const DateX& x) {
  return {{x.timex, in_range(x.s) ? std::optional<Day>(x.s) : std::nullopt,
           in_range(x.e) ? std::optional<Day>(x.e) : std::nullopt}};
}

// 十九世纪 (decade < 0: the century), 十九世纪七十年代; 九十年代 with no century
// is the last and the next decade of that name.
Alts resolve_decade(const DateX& x, Day today) {
  const int d = x.decade;
  const auto spanned = [](int y, int years, const char* period) -> DateAlt {
    auto s = make_date(y, 1, 1), e = make_date(y + years, 1, 1);
    std::string timex = s && e ? "(" + format_date(*s) + "," + format_date(*e) + "," + period + ")" : "";
    return {timex, s, e};
  };
  if (x.decade < 0) return {spanned((x.century - 1) * 100, 100, "P100Y")};
  if (x.century) return {spanned((x.century - 1) * 100 + d * 10, 10, "P10Y")};
  const int ty = year_of(today);
  const std::string timex =
      "(XX" + std::to_string(d) + "0-01-01,XX" + std::to_string((d + 1) % 10) + "0-01-01,P10Y)";
  int past = ty / 100 * 100 + d * 10;
  if (past > ty) past -= 100;
  int future = ty / 100 * 100 + d * 10;
  if (future < ty) future += 100;
  Alts out;
  for (int y : {past, future}) {
    auto s = make_date(y, 1, 1), e = make_date(y + 10, 1, 1);
    out.push_back({timex, s, e});
  }
  return out;
}

// The years a month of no year is read in: the one written, or the past and the future one.
std::vector<int> years_of_month(const DateX& x, Day today) {
  if (x.y) return {x.y};
  const auto [py, fy] = month_years(x.m, today);
  return {py, fy};
}

// 十月的第一周: weeks of a month counted from the one holding its first Thursday.
Alts resolve_month_week(const DateX& x, Day today) {
  const std::string timex = (x.y ? pad(x.y, 4) : std::string("XXXX")) + "-" + pad(x.m, 2) + "-W" + pad(x.nth, 2);
  Alts out;
  for (int y : years_of_month(x, today)) {
    if (y < kFirstYear || y > kLastYear - 1) {
      out.push_back({timex, std::nullopt, std::nullopt});
      continue;
    }
    const Day s = first_week_of_month(y, x.m) + days{7 * (x.nth - 1)};
    out.push_back({timex, s, s + days{7}});
  }
  return out;
}

// 四月的最后一个星期一.
Alts resolve_month_weekday(const DateX& x, Day today) {
  const std::string timex = (x.y ? pad(x.y, 4) : std::string("XXXX")) + "-" + pad(x.m, 2) + "-WXX-" +
                            std::to_string(x.wd) + "-#" + std::to_string(x.nth < 0 ? 5 : x.nth);
  Alts out;
  for (int y : years_of_month(x, today)) {
    auto d = nth_weekday(y, x.m, x.wd, x.nth);
    out.push_back({timex, d, d ? std::optional<Day>(*d + days{1}) : std::nullopt});
  }
  return out;
}

// [<year>] 春节: the day the calendar gives it; with no year, the last one and the next one.
Alts resolve_holiday(const DateX& x, Day today) {
  const auto& h = *static_cast<const calendar::Holiday*>(x.holiday);
  const auto date_in = [&](int y) -> std::optional<Day> {
    if (y < kFirstYear || y > kLastYear) return std::nullopt;
    auto d = calendar::holiday_date(h, y);
    if (!d || !d->ok() || !in_range(Day{*d})) return std::nullopt;
    return Day{*d};
  };
  // A holiday of fixed month and day is written as that day, one that is the
  // nth weekday of its month with no year as that rule (母亲节 XXXX-05-WXX-7-2,
  // as the reference library writes it); others as the day they fall on.
  const bool fixed = h.rule == calendar::Holiday::Rule::gregorian;
  const auto timex_of = [&](int y, std::optional<Day> d) {
    if (fixed) return day_timex(y, static_cast<int>(h.month), static_cast<int>(h.day));
    if (h.rule == calendar::Holiday::Rule::nth_weekday && !y && h.nth > 0)
      return "XXXX-" + pad(static_cast<int>(h.month), 2) + "-WXX-" + std::to_string(h.weekday == 0 ? 7 : h.weekday) + "-" +
             std::to_string(h.nth);
    return d ? format_date(*d) : (y ? pad(y, 4) : std::string("XXXX"));
  };
  if (x.y) {
    // A holiday of the twelfth lunar month named with a year is the one
    // that leads into that year's Spring Festival: 2025年除夕 is
    // 2025-01-28 and 2025年腊八 2025-01-07, both of the lunar year that
    // began in 2024 (the lunar year beginning in 2025 ends in 2026).
    const bool twelfth = h.rule == calendar::Holiday::Rule::lunar_new_year_eve ||
                         (h.rule == calendar::Holiday::Rule::lunar && h.month == 12);
    auto d = date_in(twelfth ? x.y - 1 : x.y);
    return {{timex_of(x.y, d), d, d ? std::optional<Day>(*d + days{1}) : std::nullopt}};
  }
  const int ty = year_of(today);
  std::optional<Day> past, future;
  // (a holiday of the twelfth lunar month taken in the lunar year begun two
  // years back may be the last one: 除夕 of 2019-02-04 said in January 2020)
  for (int y = ty + 1; y >= ty - 2 && !past; --y)
    if (auto d = date_in(y); d && *d <= today) past = d;
  for (int y = ty - 1; y <= ty + 1 && !future; ++y)
    if (auto d = date_in(y); d && *d > today) future = d;
  if (!past && !future) return {{timex_of(0, std::nullopt), std::nullopt, std::nullopt}};
  Alts out;
  for (const auto& d : {past, future})
    if (d) out.push_back({timex_of(0, d), d, *d + days{1}});
  return out;
}

// 3月下旬, 今年年底: the part's days of each reading of its month or months of its year.
Alts resolve_part(const DateX& x, Day today) {
  DateX base = x;
  base.concrete = false;
  const bool of_year = x.unit == Unit::year;
  const PartOf& part = *x.part;
  // a decade's tenths are years, a century's decades
  const int tenth = x.of_decade ? 12 * (x.decade < 0 ? 10 : 1) : 0;
  Alts out;
  for (const DateAlt& a : x.of_decade ? resolve_decade(base, today)
                          : of_year   ? resolve_year(base, today)
                                      : resolve_month(base, today)) {
    if (!a.s || !a.e) {
      out.push_back({a.timex, std::nullopt, std::nullopt});
      continue;
    }
    const auto at = [&](int n) {
      return tenth ? add_months(*a.s, tenth * (n - 1)) : of_year ? add_months(*a.s, n - 1) : *a.s + days{n - 1};
    };
    out.push_back({a.timex, at(part.from), part.to ? at(part.to) : *a.e});
  }
  return out;
}

}  // namespace

std::vector<DateAlt> Grammar::resolve(const DateX& x) const {
  using K = DateX::Kind;
  switch (x.kind) {
    case K::day: return resolve_day(x, today_);
    case K::weekday: return resolve_weekday(x, today_);
    case K::month: return resolve_month(x, today_);
    case K::year: return resolve_year(x, today_);
    case K::weekend:
      if (!x.concrete) return resolve_open_weekend(x, today_);
      return resolve_span(x);
    case K::week:
    case K::span: return resolve_span(x);
    case K::season: return {{x.timex, std::nullopt, std::nullopt}};
    case K::decade: return resolve_decade(x, today_);
    case K::month_week: return resolve_month_week(x, today_);
    case K::holiday: return resolve_holiday(x, today_);
    case K::part: return resolve_part(x, today_);
    case K::month_weekday: return resolve_month_weekday(x, today_);
  }
  return {};
}

std::vector<ClockAlt> Grammar::clock_alts(const ClockX& c) const {
  const auto one = [&](int h) {
    char buf[48];
    char* out = buf;
    *out++ = 'T';
    out = put_pad(out, h, 2);
    if (c.mi >= 0) *out++ = ':', out = put_pad(out, c.mi, 2);
    if (c.s >= 0) *out++ = ':', out = put_pad(out, c.s, 2);
    return ClockAlt{std::string(buf, out), h * 3600 + std::max(c.mi, 0) * 60 + std::max(c.s, 0)};
  };
  const int h = c.h % 24;
  if (c.ambiguous && h >= 1 && h <= 12) return {one(h), one((h + 12) % 24)};
  return {one(h)};
}

std::string number_text(double v) {
  // a whole number of seconds, the common case, without printf
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

double duration_seconds(const DurationX& d) {
  static constexpr double unit_seconds[7] = {31536000, 2592000, 604800, 86400, 3600, 60, 1};
  double s = 0;
  for (int i = 0; i < 7; ++i) s += d.amount[i] * unit_seconds[i];
  return s;
}

std::string duration_timex(const DurationX& d) {
  static constexpr const char* letters[7] = {"Y", "M", "W", "D", "H", "M", "S"};
  std::string out = "P";
  for (int i = 0; i < 7; ++i) {
    if (i == 4 && (d.amount[4] || d.amount[5] || d.amount[6])) out += "T";
    if (d.amount[i]) out += number_text(d.amount[i]) + letters[i];
  }
  return out;
}

}  // namespace tavin::zh::datetime
