// What a date or a clock reading as written stands for against the
// reference: one reading where the text fixes it, the past and the future
// reading where it leaves the year, the month or the week open (29日, 3月,
// 周三), and the twelve-hour readings of a clock with no part of the day.
#include <cmath>
#include <cstdio>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

using std::chrono::days;

std::string md_timex(int m, int d) { return (m ? pad(m, 2) : std::string("XX")) + "-" + pad(d, 2); }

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

std::vector<DateAlt> Grammar::resolve(const DateX& x) const {
  using K = DateX::Kind;
  const int ty = year_of(today_), tm = month_of(today_);
  std::vector<DateAlt> out;
  // The past reading of a month with no year: this year's if it has begun, else last year's.
  // (said in that month: last year's and this one, as a weekday said on its day is last week's and today)
  const auto month_years = [&](int m) { return std::pair{m < tm ? ty : ty - 1, m >= tm ? ty : ty + 1}; };
  const auto month_span = [](int y, int m) -> std::pair<std::optional<Day>, std::optional<Day>> {
    auto s = make_date(y, m, 1);
    if (!s) return {};
    Day e = add_months(*s, 1);
    return {s, in_range(e) ? std::optional<Day>(e) : std::nullopt};
  };
  switch (x.kind) {
    case K::day: {
      if (x.concrete) {
        if (!in_range(x.s)) return {{format_date(x.s), std::nullopt, std::nullopt}};
        return {{format_date(x.s), x.s, x.s + days{1}}};
      }
      if (x.y) {
        const std::string timex = pad(x.y, 4) + "-" + md_timex(x.m, x.d);
        auto d = written_day(x.y, x.m, x.d, x.lunar);
        return {{timex, d, d ? std::optional<Day>(*d + days{1}) : std::nullopt, x.lunar}};
      }
      const std::string timex = "XXXX-" + md_timex(x.m, x.d);
      std::optional<Day> past, future;
      if (x.m) {
        for (int k = 0; k <= 8 && !past; ++k)
          if (auto d = written_day(ty - k, x.m, x.d, x.lunar); d && *d <= today_) past = d;
        for (int k = 0; k <= 8 && !future; ++k)
          if (auto d = written_day(ty + k, x.m, x.d, x.lunar); d && *d > today_) future = d;
        if (x.lunar && !past && !future) {
          // the lunar day of last year may still lie ahead of today, or next year's behind it
          for (int k = -1; k <= 1; ++k)
            if (auto d = written_day(ty + k, x.m, x.d, true)) (*d <= today_ ? past : future) = d;
        }
      } else {
        const Day first = today_ - days{day_of(today_) - 1};
        for (int k = 0; k <= 12 && !past; ++k) {
          const Day m = add_months(first, -k);
          if (auto d = make_date(year_of(m), month_of(m), x.d); d && *d <= today_) past = d;
        }
        for (int k = 0; k <= 12 && !future; ++k) {
          const Day m = add_months(first, k);
          if (auto d = make_date(year_of(m), month_of(m), x.d); d && *d > today_) future = d;
        }
      }
      if (!past && !future) return {{timex, std::nullopt, std::nullopt, x.lunar}};
      for (const auto& d : {past, future})
        if (d) out.push_back({timex, d, *d + days{1}, x.lunar});
      return out;
    }
    case K::weekday: {
      const std::string timex = "XXXX-WXX-" + std::to_string(x.wd);
      const Day in_week = monday_of(today_) + days{x.wd - 1};
      // said on that very weekday: last week's and today (a day of the month said on that day is today and next month's)
      const Day past = in_week < today_ ? in_week : in_week - days{7};
      const Day future = in_week >= today_ ? in_week : in_week + days{7};
      for (Day d : {past, future})
        out.push_back(in_range(d) ? DateAlt{timex, d, d + days{1}} : DateAlt{timex, std::nullopt, std::nullopt});
      return out;
    }
    case K::month: {
      if (x.y) {
        auto [s, e] = month_span(x.y, x.m);
        return {{pad(x.y, 4) + "-" + pad(x.m, 2), s, e}};
      }
      const std::string timex = "XXXX-" + pad(x.m, 2);
      const auto [py, fy] = month_years(x.m);
      for (int y : {py, fy}) {
        auto [s, e] = month_span(y, x.m);
        out.push_back({timex, s, e});
      }
      return out;
    }
    case K::year: {
      auto s = make_date(x.y, 1, 1);
      auto e = x.y < kLastYear ? make_date(x.y + 1, 1, 1) : std::nullopt;
      if (x.to_today) e = today_;
      return {{pad(x.y, 4), s, e}};
    }
    case K::weekend:
      if (!x.concrete) {
        // 周末 with no week: the weekend just past (or under way) and the next one
        const Day saturday = monday_of(today_) + days{5};
        const Day past = saturday <= today_ ? saturday : saturday - days{7};
        const Day future = saturday + days{2} > today_ ? saturday : saturday + days{7};
        for (Day d : {past, future})
          out.push_back(in_range(d) && in_range(d + days{2}) ? DateAlt{x.timex, d, d + days{2}}
                                                             : DateAlt{x.timex, std::nullopt, std::nullopt});
        return out;
      }
      [[fallthrough]];
    case K::week:
    case K::span:
      return {{x.timex, in_range(x.s) ? std::optional<Day>(x.s) : std::nullopt,
               in_range(x.e) ? std::optional<Day>(x.e) : std::nullopt}};
    case K::season: return {{x.timex, std::nullopt, std::nullopt}};
    case K::decade: {
      const int d = x.decade;
      if (x.decade < 0) {
        const int y = (x.century - 1) * 100;
        auto s = make_date(y, 1, 1), e = make_date(y + 100, 1, 1);
        std::string timex = s && e ? "(" + format_date(*s) + "," + format_date(*e) + ",P100Y)" : "";
        return {{timex, s, e}};
      }
      if (x.century) {
        const int y = (x.century - 1) * 100 + d * 10;
        auto s = make_date(y, 1, 1), e = make_date(y + 10, 1, 1);
        std::string timex = s && e ? "(" + format_date(*s) + "," + format_date(*e) + ",P10Y)" : "";
        return {{timex, s, e}};
      }
      const std::string timex =
          "(XX" + std::to_string(d) + "0-01-01,XX" + std::to_string((d + 1) % 10) + "0-01-01,P10Y)";
      int past = ty / 100 * 100 + d * 10;
      if (past > ty) past -= 100;
      int future = ty / 100 * 100 + d * 10;
      if (future < ty) future += 100;
      for (int y : {past, future}) {
        auto s = make_date(y, 1, 1), e = make_date(y + 10, 1, 1);
        out.push_back({timex, s, e});
      }
      return out;
    }
    case K::month_week: {
      const std::string timex = (x.y ? pad(x.y, 4) : std::string("XXXX")) + "-" + pad(x.m, 2) + "-W" + pad(x.nth, 2);
      const auto [py, fy] = month_years(x.m);
      std::vector<int> years = x.y ? std::vector<int>{x.y} : std::vector<int>{py, fy};
      for (int y : years) {
        if (y < kFirstYear || y > kLastYear - 1) {
          out.push_back({timex, std::nullopt, std::nullopt});
          continue;
        }
        const Day s = first_week_of_month(y, x.m) + days{7 * (x.nth - 1)};
        out.push_back({timex, s, s + days{7}});
      }
      return out;
    }
    case K::holiday: {
      const auto& h = *static_cast<const calendar::Holiday*>(x.holiday);
      const auto date_in = [&](int y) -> std::optional<Day> {
        if (y < kFirstYear || y > kLastYear) return std::nullopt;
        auto d = calendar::holiday_date(h, y);
        if (!d || !d->ok() || !in_range(Day{*d})) return std::nullopt;
        return Day{*d};
      };
      // A holiday of fixed month and day is written as that day; others as the day they fall on.
      const bool fixed = h.rule == calendar::Holiday::Rule::gregorian;
      const auto timex_of = [&](int y, std::optional<Day> d) {
        if (fixed) return (y ? pad(y, 4) : std::string("XXXX")) + "-" + md_timex(static_cast<int>(h.month), static_cast<int>(h.day));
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
      std::optional<Day> past, future;
      for (int y = ty + 1; y >= ty - 1 && !past; --y)
        if (auto d = date_in(y); d && *d <= today_) past = d;
      for (int y = ty - 1; y <= ty + 1 && !future; ++y)
        if (auto d = date_in(y); d && *d > today_) future = d;
      if (!past && !future) return {{timex_of(0, std::nullopt), std::nullopt, std::nullopt}};
      for (const auto& d : {past, future})
        if (d) out.push_back({timex_of(0, d), d, *d + days{1}});
      return out;
    }
    case K::part: {
      DateX base = x;
      base.kind = x.unit == Unit::year ? K::year : K::month;
      base.concrete = false;
      const PartOf& part = *x.part;
      for (const DateAlt& a : resolve(base)) {
        if (!a.s || !a.e) {
          out.push_back({a.timex, std::nullopt, std::nullopt});
          continue;
        }
        const auto at = [&](int n) {
          return x.unit == Unit::year ? add_months(*a.s, n - 1) : *a.s + days{n - 1};
        };
        out.push_back({a.timex, at(part.from), part.to ? at(part.to) : *a.e});
      }
      return out;
    }
    case K::month_weekday: {
      const std::string timex = (x.y ? pad(x.y, 4) : std::string("XXXX")) + "-" + pad(x.m, 2) + "-WXX-" +
                                std::to_string(x.wd) + "-#" + std::to_string(x.nth < 0 ? 5 : x.nth);
      const auto [py, fy] = month_years(x.m);
      std::vector<int> years = x.y ? std::vector<int>{x.y} : std::vector<int>{py, fy};
      for (int y : years) {
        auto d = nth_weekday(y, x.m, x.wd, x.nth);
        out.push_back({timex, d, d ? std::optional<Day>(*d + days{1}) : std::nullopt});
      }
      return out;
    }
  }
  return out;
}

std::vector<ClockAlt> Grammar::clock_alts(const ClockX& c) const {
  const auto one = [&](int h) {
    std::string timex = "T" + pad(h, 2);
    if (c.mi >= 0) timex += ":" + pad(c.mi, 2);
    if (c.s >= 0) timex += ":" + pad(c.s, 2);
    return ClockAlt{timex, h * 3600 + std::max(c.mi, 0) * 60 + std::max(c.s, 0)};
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
