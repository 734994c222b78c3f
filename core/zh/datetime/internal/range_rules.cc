// Rules that join what the other rules accept: a date with a time
// (明天下午5:00), two points into a range (从…到…, 3点到5点, 1995-1997年,
// 三月和九月之间), a point with a modifier (2016年以前, 三点以后, 自去年以来),
// and the scan that takes the longest finding at each position.
#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

constexpr std::size_t npos = std::u32string_view::npos;
using std::chrono::days;
using std::chrono::seconds;

bool point_kind(DateX::Kind k) {
  return k == DateX::Kind::day || k == DateX::Kind::weekday || k == DateX::Kind::month_weekday ||
         k == DateX::Kind::holiday;
}

const char* mod_name(Mod m) {
  switch (m) {
    case Mod::before: return "before";
    case Mod::after: return "after";
    case Mod::since: return "since";
    case Mod::until: return "until";
    default: return "";
  }
}

void keep_longest(std::optional<Found>& best, std::optional<Found> next) {
  if (next && (!best || next->end > best->end)) best = std::move(next);
}

// The day after a reading of a range's start, written as the start is: a
// date, a weekday of every week, a day of a month of any year.
DateAlt day_after(const DateAlt& da) {
  const Day d = *da.s + days{1};
  std::string timex = format_date(d);
  if (da.timex.rfind("XXXX-WXX-", 0) == 0) {
    const int wd = static_cast<int>((d - monday_of(d)).count()) + 1;
    timex = "XXXX-WXX-" + std::to_string(wd);
  } else if (da.timex.rfind("XXXX-", 0) == 0) {
    timex = "XXXX" + timex.substr(4);
  }
  return DateAlt{timex, d, d + days{1}, da.lunar};
}

// The timex of a date as the first day it stands for: XXXX-03 -> XXXX-03-01.
std::string as_day_timex(const DateX& x, const std::string& timex) {
  if (x.kind == DateX::Kind::month) return timex + "-01";
  if (x.kind == DateX::Kind::year) return timex + "-01-01";
  return timex;
}

// The day part code a combined word such as 今晚 reads a clock with.
const DayPart* part_for_code(const Words& w, const std::string& code) {
  // 今晚 reads a clock as 晚上 does (今晚两点 is in the small hours), 明早 as 早上
  static constexpr std::pair<std::string_view, std::u32string_view> kWords[] = {
      {"EV", U"晚上"}, {"MO", U"早上"}, {"NI", U"夜里"}, {"AF", U"下午"}, {"MI", U"中午"}};
  for (const auto& [c, word] : kWords)
    if (c == code)
      if (auto m = w.day_parts.match(word, 0)) return m.value;
  for (const auto& [word, part] : w.day_parts.words())
    if (part.code == code) return &part;
  return nullptr;
}

}  // namespace

Grammar::Grammar(std::u32string_view folded, const Integers& ints, Instant reference)
    : t_(folded), ints_(ints), w_(Words::get()), ref_(reference), today_(std::chrono::floor<days>(reference)) {}

const std::optional<Parsed<PointX>>& Grammar::point(std::size_t p) const {
  for (const Memo<PointX>& m : point_memo_)
    if (m.p == p) return m.value;
  Memo<PointX>& slot = point_memo_[point_next_++ % point_memo_.size()];
  slot.value = point_at(p);
  slot.p = p;
  return slot.value;
}

// <date> [,<weekday>] [的] [<time> | 早 | 晚] | 今晚 [<clock>] | <time>:
// 1987年1月11日八点, 10月12号，星期一, 7月25日早, 今晚6点, 下午5:00.
std::optional<Parsed<PointX>> Grammar::point_at(std::size_t p) const {
  if (may_be_anaphora(p))
    if (auto ap = anaphoric_day_part(p)) return ap;
  if (auto rdp = match(w_.relative_day_parts, p)) {
    DateX d;
    d.kind = DateX::Kind::day;
    d.concrete = true;
    d.s = today_ + days{rdp.value->offset};
    PointX pt{d, TimeX{std::nullopt, rdp.value->code}};
    std::size_t end = p + rdp.length;
    if (auto c = clock(spaces(end), true)) {
      const DayPart* part = part_for_code(w_, rdp.value->code);
      pt.time = TimeX{part ? with_part(c->value, *part) : c->value, ""};
      // 今晚两点: the small hours after tonight are the next day's
      if (part && part->clock == "evening" && pt.time->clock->h < 5 && (c->value.h != 0 || c->value.day_end))
        pt.date->s += days{1};
      end = c->end;
    }
    return Parsed<PointX>{pt, end};
  }
  if (auto d = date(p)) {
    if (auto midnight = new_year_midnight(*d)) return midnight;
    PointX pt{d->value, std::nullopt};
    std::size_t end = d->end;
    if (point_kind(d->value.kind)) {
      std::size_t r = end;
      if (d->value.m && d->value.d && (at(r) == U',' || at(r) == U'，' || at(r) == U'、'))
        if (auto wd = weekday_name(r + 1)) end = wd->end;
      r = spaces(end);
      if (at(r) == U'的') ++r;
      if (auto t = time(r, true); t && !(t->value.clock && t->value.clock->day_end && !to_next_day(*pt.date))) {
        pt.time = t->value;
        end = t->end;
        if (d->value.concrete && evening_midnight(r, *t)) pt.date->s += days{1};
      } else if (auto part = match(w_.day_parts_after_date, end);
                 part && !(part.length == 1 && w_.short_part_begins_word(t_, end))) {
        pt.time = TimeX{std::nullopt, *part.value};
        end += part.length;
      }
    }
    return Parsed<PointX>{pt, end};
  }
  if (auto t = time(p)) return Parsed<PointX>{PointX{std::nullopt, t->value}, t->end};
  return std::nullopt;
}

// Whether the time at `p` is 晚上 (or 晚间) twelve o'clock, the midnight that
// ends the day: 今天晚上12点 is the next day's 00:00, as 今晚12点 is (晚上0点
// and 明天晚上两点 stay on the day said).
bool Grammar::evening_midnight(std::size_t p, const Parsed<TimeX>& t) const {
  const auto part = day_part(p);
  if (!part || part->value->clock != "evening" || !t.value.clock || t.value.clock->h != 0) return false;
  const auto c = clock(spaces(part->end), true);
  return c && c->value.h == 12;
}

std::optional<Found> Grammar::point_found(std::size_t start, const Parsed<PointX>& parsed) const {
  const PointX& pt = parsed.value;
  Found f{start, parsed.end, "", {}};
  if (pt.date && !pt.time) {
    std::vector<DateAlt> alts = resolve(*pt.date);
    const bool is_point = point_kind(pt.date->kind);
    f.type = is_point ? "date" : "daterange";
    const bool part = pt.date->kind == DateX::Kind::part;
    f.values.reserve(alts.size());
    // 早春, 深秋: which part of the season
    const char* season_mod =
        pt.date->kind == DateX::Kind::season && pt.date->part ? pt.date->part->mod.c_str() : nullptr;
    for (DateAlt& a : alts) {
      if (season_mod) {
        Value::Map m = point_value(std::move(a.timex), f.type, "not resolved");
        m.insert(m.begin() + 1, {"Mod", Value(season_mod)});
        f.values.push_back(std::move(m));
      } else if (part && a.s && a.e) {
        f.values.push_back(Value::Map{{"timex", a.timex}, {"Mod", pt.date->part->mod}, {"type", "daterange"},
                                      {"start", format_date(*a.s)}, {"end", format_date(*a.e)}});
      } else if (!a.s || (!is_point && !a.e)) {
        f.values.push_back(point_value(std::move(a.timex), f.type, "not resolved", a.lunar));
      } else if (is_point) {
        f.values.push_back(point_value(std::move(a.timex), f.type, format_date(*a.s), a.lunar));
      } else {
        f.values.push_back(range_value(std::move(a.timex), f.type, format_date(*a.s), format_date(*a.e)));
      }
    }
    return f;
  }
  if (!pt.time) return std::nullopt;
  const TimeX& t = *pt.time;
  if (!pt.date) {
    if (t.clock) {
      f.type = "time";
      std::vector<ClockAlt> clocks = clock_alts(*t.clock);
      f.values.reserve(clocks.size());
      for (ClockAlt& c : clocks) f.values.push_back(point_value(std::move(c.timex), "time", format_clock(c.seconds)));
    } else {
      const auto [h1, h2] = w_.hours_of(t.part);
      f.type = "timerange";
      f.values.push_back(range_value("T" + t.part, "timerange", format_clock(h1 * 3600),
                                     format_clock(h2 == 24 ? 86399 : h2 * 3600)));
    }
    return f;
  }
  const auto alts = resolve(*pt.date);
  if (t.clock) {
    f.type = "datetime";
    const std::vector<ClockAlt> clocks = clock_alts(*t.clock);
    f.values.reserve(alts.size() * clocks.size());
    for (const DateAlt& a : alts)
      for (const ClockAlt& c : clocks) {
        std::string timex;
        timex.reserve(a.timex.size() + c.timex.size());
        timex.append(a.timex).append(c.timex);
        f.values.push_back(point_value(std::move(timex), "datetime",
                                       a.s ? format_datetime(Instant{*a.s} + seconds{c.seconds}) : "not resolved",
                                       a.lunar));
      }
    return f;
  }
  const auto [h1, h2] = w_.hours_of(t.part);
  f.type = "datetimerange";
  for (const DateAlt& a : alts) {
    if (!a.s) {
      f.values.push_back(point_value(a.timex + "T" + t.part, "datetimerange", "not resolved"));
      continue;
    }
    const Instant s = Instant{*a.s} + seconds{h1 * 3600}, e = Instant{*a.s} + seconds{h2 == 24 ? 86399 : h2 * 3600};
    // the small hours (今天凌晨) have no code of their own: the hours as an interval
    std::string timex = t.part == "EM" ? "(" + a.timex + "T" + pad(h1, 2) + "," + a.timex + "T" + pad(h2, 2) + ",PT" +
                                             std::to_string(h2 - h1) + "H)"
                                       : a.timex + "T" + t.part;
    f.values.push_back(range_value(std::move(timex), "datetimerange", format_datetime(s), format_datetime(e)));
  }
  return f;
}

std::optional<Found> Grammar::join(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const {
  if (a.date && !a.time && b.date && !b.time) return join_dates(start, *a.date, *b.date, end);
  if (!a.time || !b.time) return std::nullopt;
  if (!a.time->clock || !b.time->clock) return join_parts(start, a, b, end);
  return join_clocks(start, a, b, end);
}

// Two dates with no time: an end that leaves out its month or year takes
// the start's (3月5日到8日, 2019年3月到5月), then decades, a year to the
// end of a later one, weekdays, or two days, months or years.
std::optional<Found> Grammar::join_dates(std::size_t start, DateX x, DateX y, std::size_t end) const {
  using K = DateX::Kind;
  if (x.kind == K::season && y.kind == K::season) return join_seasons(start, x, y, end);
  if (y.kind == K::day && !y.concrete && (x.kind == K::day || x.kind == K::month_weekday)) {
    if (!y.m && x.m) y.m = x.m;
    if (!y.y && x.y && !(x.kind == K::day && !x.m)) y.y = x.y;
  }
  if (y.kind == K::month && x.kind == K::month && !y.y && x.y) y.y = x.y;
  if (x.kind == K::decade && y.kind == K::decade && x.decade >= 0 && y.decade > x.decade)
    return join_decades(start, x, y, end);
  // 从1988年到1997年底: from a year to the end of a later one, the whole of both
  if (x.kind == K::year && y.kind == K::part && y.unit == Unit::year && y.part->mod == "end" && y.y > x.y &&
      x.y >= kFirstYear && y.y < kLastYear) {
    const Day s = Day{std::chrono::year{x.y} / 1 / 1}, e = Day{std::chrono::year{y.y + 1} / 1 / 1};
    Found f{start, end, "daterange", {}};
    f.values = one(range_value("(" + format_date(s) + "," + format_date(e) + "," + span_timex(s, e, Unit::year) + ")",
                               "daterange", format_date(s), format_date(e)));
    return f;
  }
  // 3月初到5月底, 2019年底至2020年初, 1986年至1996年1月: years, months and
  // their parts, from the start of the first to the end of the last
  const auto spans = [](const DateX& d) {
    return d.kind == K::year || d.kind == K::month || (d.kind == K::part && !d.of_decade);
  };
  if (spans(x) && spans(y) && (x.kind == K::part || y.kind == K::part || x.kind != y.kind))
    return join_spans(start, x, y, end);
  const bool years = x.kind == K::year && y.kind == K::year;
  const bool months = x.kind == K::month && y.kind == K::month;
  if (!(point_kind(x.kind) || years || months) || !(point_kind(y.kind) || years || months)) return std::nullopt;
  if (x.kind == K::weekday || y.kind == K::weekday) return weekday_range(start, x, y, end);
  return join_calendar_dates(start, x, y, end);
}

// An end of months or their parts with no year takes the start's, the next
// one where its month comes earlier (2019年11月下旬到2月: February 2020).
// With no year at all each reading of the start pairs with the same one of
// the end, and a pair whose end is not after its start is no range.
std::optional<Found> Grammar::join_spans(std::size_t start, const DateX& x, DateX y, std::size_t end) const {
  const bool y_of_month = y.kind == DateX::Kind::month || (y.kind == DateX::Kind::part && y.unit == Unit::month);
  if (y_of_month && !y.y && x.y) {
    y.y = x.y + (x.m && y.m < x.m ? 1 : 0);
    y.concrete = false;
  }
  const std::vector<DateAlt> as = resolve(x), bs = resolve(y);
  if (as.size() != bs.size() && bs.size() != 1) return std::nullopt;
  Found f{start, end, "daterange", {}};
  for (std::size_t i = 0; i < as.size(); ++i) {
    const DateAlt& b = bs[bs.size() == 1 ? 0 : i];
    if (!as[i].s || !b.e || *b.e <= *as[i].s) continue;
    const Day s = *as[i].s, e = *b.e;
    const Unit unit = std::chrono::year_month_day{s}.day() == std::chrono::day{1} &&
                              std::chrono::year_month_day{e}.day() == std::chrono::day{1}
                          ? Unit::month
                          : Unit::day;
    f.values.push_back(range_value("(" + format_date(s) + "," + format_date(e) + "," + span_timex(s, e, unit) + ")",
                                   "daterange", format_date(s), format_date(e)));
  }
  if (f.values.empty()) return std::nullopt;
  return f;
}

// 20至40年代, 从二十年代到四十年代: from the start of one decade to the end
// of a later one of the same century.
std::optional<Found> Grammar::join_decades(std::size_t start, DateX x, const DateX& y, std::size_t end) const {
  if (!x.century) x.century = y.century;
  Found f{start, end, "daterange", {}};
  for (const DateAlt& b : resolve(y)) {
    if (!b.s || !b.e) continue;
    const Day s = Day{std::chrono::year{year_of(*b.s) - 10 * (y.decade - x.decade)} / 1 / 1};
    if (!in_range(s)) continue;
    const std::string timex =
        y.century ? "(" + format_date(s) + "," + format_date(*b.e) + "," + span_timex(s, *b.e, Unit::year) + ")"
                  : "(XX" + std::to_string(x.decade) + "0-01-01,XX" + std::to_string((y.decade + 1) % 10) +
                        "0-01-01,P" + std::to_string(10 * (y.decade - x.decade + 1)) + "Y)";
    f.values.push_back(range_value(timex, "daterange", format_date(s), format_date(*b.e)));
  }
  if (f.values.empty()) return std::nullopt;
  return f;
}

// Two days, two months or two years (3月5日到8日, 1995-1997年): from the
// start to the end, one reading per reading of the start; with no year
// written the end is the first one after the start.
std::optional<Found> Grammar::join_calendar_dates(std::size_t start, const DateX& x, const DateX& y,
                                                  std::size_t end) const {
  using K = DateX::Kind;
  const bool years = x.kind == K::year && y.kind == K::year;
  const bool months = x.kind == K::month && y.kind == K::month;
  const Unit unit = years ? Unit::year : months ? Unit::month : Unit::day;
  const char* unknown = years ? "PXY" : months ? "PXM" : "PXD";
  Found f{start, end, "daterange", {}};
  struct Reading {
    std::string timex;
    std::optional<Day> s, e, extent;
  };
  std::vector<Reading> readings;
  const bool open_year = !x.y && !x.concrete && !y.y && !y.concrete;
  // 13日—15日, 五日到七日: days with no month are in the start's month, or the next one
  const bool open_month = open_year && x.kind == K::day && y.kind == K::day && !x.m && !y.m;
  for (const DateAlt& xa : resolve(x)) {
    DateX yy = y;
    if (open_year && xa.s) yy.y = year_of(*xa.s);
    if (open_month && xa.s) yy.m = month_of(*xa.s);
    auto ya = resolve(yy);
    std::optional<Day> ys = ya.empty() ? std::nullopt : ya.front().s;
    std::optional<Day> ye = ya.empty() ? std::nullopt : ya.front().e;
    if (open_year && xa.s && ys && *ys < *xa.s && yy.y < kLastYear) {
      if (open_month) {
        const Day next = add_months(Day{std::chrono::year{yy.y} / yy.m / 1}, 1);
        yy.y = year_of(next);
        yy.m = month_of(next);
      } else {
        yy.y += 1;
      }
      ya = resolve(yy);
      ys = ya.front().s;
      ye = ya.front().e;
    }
    const std::string& written = ya.front().timex;
    const std::string yt = as_day_timex(y, open_month  ? "XXXX-XX" + written.substr(7)
                                           : open_year ? "XXXX" + written.substr(4)
                                                       : written);
    const std::string xt = as_day_timex(x, xa.timex);
    if (!xa.s || !ys || *ys < *xa.s) {
      readings.push_back({"(" + xt + "," + yt + "," + unknown + ")", std::nullopt, std::nullopt, std::nullopt});
      continue;
    }
    readings.push_back({"(" + xt + "," + yt + "," + span_timex(*xa.s, *ys, unit) + ")", xa.s, ys, ye});
  }
  // A range with no year that holds today is this year's range only.
  for (const Reading& r : readings)
    if (r.s && r.extent && *r.s <= today_ && today_ < *r.extent) {
      readings = {r};
      break;
    }
  for (const Reading& r : readings) {
    if (!r.s) f.values.push_back(point_value(r.timex, "daterange", "not resolved"));
    else f.values.push_back(range_value(r.timex, "daterange", format_date(*r.s), format_date(*r.e)));
  }
  return f;
}

// The day a range's end is on, for the start's reading `da`: an end with no
// year takes the start's, or the next one when it would come first; a day
// with no month is in the start's month (1月8日20时—9日20时); of the readings
// of a weekday (周五下午2点到周六上午10点) the first not before the start's day.
std::optional<DateAlt> Grammar::end_day_of(const PointX& a, const DateX& b, const DateAlt& da) const {
  DateX y = b;
  if (y.kind == DateX::Kind::weekday && !y.concrete) {
    // the weekday on or after the start's day, for each reading of the start
    const int from = static_cast<int>((*da.s - monday_of(*da.s)).count()) + 1;
    const Day d = *da.s + days{(y.wd - from + 7) % 7};
    // (本周六下午至周日上午: after a start said as a day, the end is that day too)
    const bool dated = da.timex == format_date(*da.s);
    return DateAlt{dated ? format_date(d) : "XXXX-WXX-" + std::to_string(y.wd), d, d + days{1}, false};
  }
  if (y.kind == DateX::Kind::day && !y.concrete && !y.m && !y.y && a.date && a.date->kind == DateX::Kind::day &&
      a.date->m) {
    y.m = a.date->m;
    y.y = a.date->y;
  }
  const bool open_year = y.kind == DateX::Kind::day && !y.y && !y.concrete && y.m;
  if (open_year) y.y = year_of(*da.s);
  auto bdates = resolve(y);
  if (bdates.empty() || !bdates.front().s) return std::nullopt;
  if (open_year && *bdates.front().s < *da.s && y.y < kLastYear) {
    ++y.y;
    bdates = resolve(y);
    if (!bdates.front().s) return std::nullopt;
  }
  DateAlt db = bdates.front();
  for (const DateAlt& alt : bdates)
    if (alt.s && *alt.s >= *da.s) {
      db = alt;
      break;
    }
  if (open_year) db.timex = "XXXX" + db.timex.substr(4);
  return db;
}

// Two clocks, either or both on a date (3点到5点, 十点到后天六点, 1月8日20时—9日20时).
// The day a range starts on: its own, or today's where it names none (十点到后天六点).
DateX Grammar::start_day_of(const PointX& a) const {
  if (a.date) return *a.date;
  DateX d;
  d.kind = DateX::Kind::day;
  d.concrete = true;
  d.s = today_;
  return d;
}

// The day a range ends on, for the start's reading da: the day it names, the
// day after the start's (次日, 第二天), or the start's own.
std::optional<DateAlt> Grammar::end_day_for(const PointX& a, const PointX& b, const DateAlt& da) const {
  if (b.date) return end_day_of(a, *b.date, da);
  return b.day_after_start ? day_after(da) : da;
}

std::optional<Found> Grammar::join_clocks(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const {
  Found f{start, end, "", {}};
  const ClockX ca = *a.time->clock, cb = *b.time->clock;
  const auto aa = clock_alts(ca), ba = clock_alts(cb);
  // The clock pairs a range reads: both halves of the day when neither end
  // says which, else the reading of the open end nearest the other, going
  // forward from the start (晚上十点到十二点 ends at midnight, 九点到凌晨两点
  // starts at nine in the evening).
  const auto ahead = [](const ClockAlt& from, const ClockAlt& to) { return (to.seconds - from.seconds + 86400) % 86400; };
  std::vector<std::pair<ClockAlt, ClockAlt>> pairs;
  if (aa.size() == 2 && ba.size() == 2) {
    pairs = {{aa[0], ba[0]}, {aa[1], ba[1]}};
  } else if (ba.size() == 2) {
    pairs = {{aa[0], ahead(aa[0], ba[1]) < ahead(aa[0], ba[0]) ? ba[1] : ba[0]}};
  } else if (aa.size() == 2) {
    // (an end at 24点 is the 24-hour clock's: 8点到24点 starts in the morning)
    pairs = {{!cb.day_end && ahead(aa[1], ba[0]) < ahead(aa[0], ba[0]) ? aa[1] : aa[0], ba[0]}};
  } else {
    pairs = {{aa[0], ba[0]}};
  }
  if (!a.date && !b.date && !b.day_after_start) {
    f.type = "timerange";
    for (const auto& [x, y] : pairs) {
      int span = y.seconds - x.seconds;
      if (span < 0) span += 86400;
      // a range that ends at midnight ends with the day: 晚上十点到十二点 is (T22,T24,PT2H)
      const std::string end_timex = y.seconds == 0 && x.seconds > 0 ? "T24" + y.timex.substr(3) : y.timex;
      f.values.push_back(range_value("(" + x.timex + "," + end_timex + "," + clock_span_timex(seconds{span}) + ")",
                                     "timerange", format_clock(x.seconds), format_clock(y.seconds)));
    }
    return f;
  }
  f.type = "datetimerange";
  for (const DateAlt& da : resolve(start_day_of(a))) {
    if (!da.s) return std::nullopt;
    const auto ends = end_day_for(a, b, da);
    if (!ends) return std::nullopt;
    const DateAlt& db = *ends;
    const bool dated_end = b.date || b.day_after_start;
    const std::vector<std::pair<ClockAlt, ClockAlt>> use =
        dated_end && ba.size() == 2 && aa.size() == 1 ? std::vector<std::pair<ClockAlt, ClockAlt>>{{aa[0], ba[0]}} : pairs;
    for (const auto& [x, y] : use) {
      const Instant s = Instant{*da.s} + seconds{x.seconds};
      Instant e = Instant{*db.s} + seconds{y.seconds};
      std::string end_day = db.timex;
      if (!dated_end && e < s) {
        // 昨晚十点到十二点, 今晚9点到凌晨2点: the end is the next day's, and a day said by its date says so
        e += days{1};
        if (db.timex == format_date(*db.s)) end_day = format_date(*db.s + days{1});
      }
      if (e < s) return std::nullopt;
      const std::string timex =
          "(" + da.timex + x.timex + "," + end_day + y.timex + "," + clock_span_timex(e - s) + ")";
      f.values.push_back(range_value(timex, "datetimerange", format_datetime(s), format_datetime(e)));
    }
  }
  return f;
}

// <date> <part of day> 到 [<date>] <part of day or clock>, and a clock to a
// part: 今天下午到明天上午, 明天上午到下午, 周五晚上到周日晚上, 今天下午到明天中午12点,
// 明天上午十点到下午: from the start of the first part (or its clock) to the end of
// the last. With no date on either side it is a range of the parts of any day
// (day_part_range).
std::optional<Found> Grammar::join_parts(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const {
  // with no day, a clock to a part or a part to a clock (下午三点到晚上: the hours of any day);
  // two parts alone are day_part_range's
  const bool any_day = !a.date && !b.date && !b.day_after_start;
  if (any_day && !a.time->clock && !b.time->clock) return std::nullopt;
  if ((a.date && !point_kind(a.date->kind)) || (b.date && !point_kind(b.date->kind))) return std::nullopt;
  // the seconds of the day an end may stand for, and how its timex writes them
  const auto readings = [&](const TimeX& t, bool first) {
    std::vector<ClockAlt> out;
    if (t.clock) return clock_alts(*t.clock);
    const auto [h1, h2] = w_.hours_of(t.part);
    const int sec = first ? h1 * 3600 : (h2 == 24 ? 86399 : h2 * 3600);
    out.push_back({sec == 86399 ? "T23:59:59" : "T" + pad(sec / 3600, 2), sec});
    return out;
  };
  const std::vector<ClockAlt> xa = readings(*a.time, true), ya = readings(*b.time, false);
  Found f{start, end, "datetimerange", {}};
  for (const DateAlt& da : resolve(start_day_of(a))) {
    if (!da.s) return std::nullopt;
    const auto ends = end_day_for(a, b, da);
    if (!ends) return std::nullopt;
    const DateAlt& db = *ends;
    // of a clock that leaves the half of the day open, the reading nearest the other end
    // (三点到晚上 starts at 15:00)
    std::optional<std::pair<Instant, Instant>> best;
    std::string timex, clocks;
    for (const ClockAlt& x : xa)
      for (const ClockAlt& y : ya) {
        const Instant s = Instant{*da.s} + seconds{x.seconds}, e = Instant{*db.s} + seconds{y.seconds};
        if (e <= s || (best && e - s >= best->second - best->first)) continue;
        best = std::pair{s, e};
        timex = "(" + da.timex + x.timex + "," + db.timex + y.timex + "," + clock_span_timex(e - s) + ")";
        clocks = "(" + x.timex + "," + y.timex + "," + clock_span_timex(e - s) + ")";
      }
    if (!best) return std::nullopt;
    if (any_day) {
      const auto clock_of = [](Instant t) { return format_clock(static_cast<int>((t - std::chrono::floor<days>(t)).count())); };
      return Found{start, end, "timerange",
                   one(range_value(clocks, "timerange", clock_of(best->first), clock_of(best->second)))};
    }
    f.values.push_back(range_value(timex, "datetimerange", format_datetime(best->first), format_datetime(best->second)));
  }
  if (f.values.empty()) return std::nullopt;
  return f;
}

// <N>至<M>年代: 20至40年代, 三十到五十年代 (the first decade takes 年代 from
// the second), of the century said before them or of none.
std::optional<Found> Grammar::decade_range(std::size_t p, std::size_t q, int century) const {
  const auto n = small_number(q);
  if (!n || n->value % 10 != 0 || n->value < 10 || n->value > 90 || !(n->digits == 2 || n->digits == 0)) return std::nullopt;
  const std::size_t r = spaces(n->end);
  auto link = match(w_.range_links, r);
  if (!link) return std::nullopt;
  const std::size_t s = spaces(r + link.length);
  auto b = point(s);
  if (!b || !b->value.date || b->value.date->kind != DateX::Kind::decade || b->value.time) return std::nullopt;
  DateX first;
  first.kind = DateX::Kind::decade;
  first.decade = static_cast<int>(n->value / 10);
  DateX last = *b->value.date;
  if (last.decade <= first.decade) return std::nullopt;
  if (century && !last.century) last.century = century;
  return join(p, PointX{first, std::nullopt}, PointX{last, std::nullopt}, b->end);
}

// 从现在到十一点, 现在到明天中午12点: from the reference to a clock (the
// first of its readings still to come today) or to a date's clock.
std::optional<Found> Grammar::range_from_now(std::size_t p, std::size_t q) const {
  auto now = match(w_.now_words, q);
  if (!now || *now.value != "PRESENT_REF") return std::nullopt;
  const std::size_t r = spaces(q + now.length);
  auto link = match(w_.range_links, r);
  if (!link) return std::nullopt;
  auto b = point(spaces(r + link.length));
  if (b && b->value.date && !b->value.time) return now_to_date(p, *b->value.date, b->end);
  if (!b || !b->value.time) return std::nullopt;
  if (!b->value.time->clock) return range_from_now_to_part(p, *b);
  Day day = today_;
  std::string day_timex = format_date(today_);
  if (b->value.date) {
    auto alts = resolve(*b->value.date);
    if (alts.empty() || !alts.front().s) return std::nullopt;
    day = *alts.front().s;
    day_timex = alts.front().timex;
  }
  std::optional<ClockAlt> clock;
  for (const ClockAlt& c : clock_alts(*b->value.time->clock))
    if (Instant{day} + seconds{c.seconds} > ref_) {
      clock = c;
      break;
    }
  if (!clock) return std::nullopt;
  const Instant e = Instant{day} + seconds{clock->seconds};
  return Found{p, b->end, "datetimerange",
               one(range_value("(PRESENT_REF," + day_timex + clock->timex + "," + clock_span_timex(
                                   std::chrono::duration_cast<seconds>(e - ref_)) + ")",
                               "datetimerange", format_datetime(ref_), format_datetime(e)))};
}

// 从现在到明天中午, 现在到晚上: from now to the end of a part of the day,
// today's where no day is said.
std::optional<Found> Grammar::range_from_now_to_part(std::size_t p, const Parsed<PointX>& b) const {
  const std::string& part = b.value.time->part;
  if (part.empty() || part == "EM" || (b.value.date && !point_kind(b.value.date->kind))) return std::nullopt;
  Day day = today_;
  std::string day_timex = format_date(today_);
  if (b.value.date) {
    auto alts = resolve(*b.value.date);
    if (alts.empty() || !alts.front().s) return std::nullopt;
    day = *alts.front().s;
    day_timex = alts.front().timex;
  }
  const int h2 = w_.hours_of(part).second;
  const int sec = h2 == 24 ? 86399 : h2 * 3600;
  const Instant e = Instant{day} + seconds{sec};
  if (e <= ref_) return std::nullopt;
  return Found{p, b.end, "datetimerange",
               one(range_value("(PRESENT_REF," + day_timex + (sec == 86399 ? "T23:59:59" : "T" + pad(h2, 2)) + "," +
                                   clock_span_timex(std::chrono::duration_cast<seconds>(e - ref_)) + ")",
                               "datetimerange", format_datetime(ref_), format_datetime(e)))};
}

// Two days of which one or both are weekdays with no week said: 周一至周五,
// 星期二到星期四 (this week's, the end in the next week when it comes
// first: 周五到周一), 下周一到周三 (the end in the start's week), 周五到下周二
// and 周一到下周三 (the start in this week).
std::optional<Found> Grammar::weekday_range(std::size_t start, const DateX& x, const DateX& y, std::size_t end) const {
  using K = DateX::Kind;
  const auto concrete_day = [](const DateX& d) { return d.kind == K::day && d.concrete; };
  Day a, b;
  std::string at, bt;
  if (x.kind == K::weekday && y.kind == K::weekday) {
    a = monday_of(today_) + days{x.wd - 1};
    b = monday_of(today_) + days{y.wd - 1};
    if (b < a) b += days{7};
    at = "XXXX-WXX-" + std::to_string(x.wd);
    bt = "XXXX-WXX-" + std::to_string(y.wd);
  } else if (concrete_day(x) && y.kind == K::weekday) {
    a = x.s;
    b = monday_of(a) + days{y.wd - 1};
    if (b < a) b += days{7};
    at = format_date(a);
    bt = format_date(b);
  } else if (x.kind == K::weekday && concrete_day(y)) {
    // 周一到下周三: the start in this week, or the week before when it would come after the end
    b = y.s;
    a = monday_of(today_) + days{x.wd - 1};
    if (b < a) a -= days{7};
    at = format_date(a);
    bt = format_date(b);
  } else {
    return std::nullopt;
  }
  if (!in_range(a) || !in_range(b)) return std::nullopt;
  return Found{start, end, "daterange",
               one(range_value("(" + at + "," + bt + "," + span_timex(a, b, Unit::day) + ")", "daterange",
                               format_date(a), format_date(b)))};
}

// [从] <point> 到|至|-|~ <point> | <point> 和 <point> 之间: 从一月十日到十二日,
// 1995-1997年, 下午5:00到6:00, 早上五到六点, 三月和九月之间. Avoids: 3-5 (no date
// or time on either side), 1995-1997 (a year needs 年 at the end).
// [从] <part of day> 到 <later part of day>: 从早到晚, 从早上到晚上, 上午到下午,
// from the start of the first part to the end of the last. A lone 早 or 晚
// needs the 从 (早到了十分钟: 早 is "early").
std::optional<Found> Grammar::day_part_range(std::size_t p, std::size_t q) const {
  const bool from = q > p;
  const auto part_at = [&](std::size_t r) -> std::optional<std::pair<std::string, std::size_t>> {
    if (auto part = day_part(r); part && !part->value->code.empty()) return std::pair{part->value->code, part->end};
    if (from && (at(r) == U'早' || at(r) == U'晚'))
      if (auto m = match(w_.day_parts_after_date, r); m && m.length == 1) return std::pair{*m.value, r + 1};
    return std::nullopt;
  };
  const auto a = part_at(q);
  if (!a) return std::nullopt;
  const std::size_t r = spaces(a->second);
  auto link = match(w_.range_links, r);
  if (!link) return std::nullopt;
  const auto b = part_at(spaces(r + link.length));
  if (!b || b->first == a->first) return std::nullopt;
  const int h1 = w_.hours_of(a->first).first, h2 = w_.hours_of(b->first).second;
  if (h2 <= h1) return std::nullopt;
  return Found{p, b->second, "timerange",
               one(range_value("(T" + pad(h1, 2) + ",T" + pad(h2 % 24, 2) + ",PT" + std::to_string(h2 - h1) + "H)",
                               "timerange", format_clock(h1 * 3600), format_clock(h2 == 24 ? 86399 : h2 * 3600)))};
}

// <date> 至今 | 到现在 | 迄今 from `q`: from the date's last reading that has
// begun to today (2019年至今, 自1998年5月1日起至今).
std::optional<Found> Grammar::up_to_today(std::size_t p, const DateX& date, std::size_t q) const {
  auto up = match(w_.up_to_now, q);
  if (!up) return std::nullopt;
  for (const DateAlt& alt : resolve(date))
    if (alt.s && *alt.s <= today_) {
      const Day e = today_;
      return Found{p, q + up.length, "daterange",
                   one(range_value("(" + as_day_timex(date, alt.timex) + "," + format_date(e) + "," +
                                       span_timex(*alt.s, e, Unit::day) + ")",
                                   "daterange", format_date(*alt.s), format_date(e)))};
    }
  return std::nullopt;
}

// Four digits that end a range of years without 年: 1930年至2029, 1930至2029.
// Where neither end says 年 the digits must stand alone, with nothing after
// them but punctuation, 间 之间 期间 的, or what a span of two years names
// (1997至1998赛季); 1500到2000元 is money, 1930至2029页 pages. After a year
// with 年 only a measure rules them out.
std::optional<Parsed<PointX>> Grammar::bare_year(std::size_t p, bool after_year) const {
  const Integer* n = integer(p);
  if (!n || n->chinese || n->digits != 4 || n->value < 1000 || n->value > 2999 || !starts_number(p))
    return std::nullopt;
  const std::size_t e = spaces(n->end);
  const char32_t c = at(e);
  const bool stands_alone = e >= t_.size() || std::u32string_view(U"，。、；：,.;:!?！？)）」』\"”").find(c) != npos ||
                            c == U'间' || c == U'間' || c == U'的' || word(e, U"之间") != npos ||
                            word(e, U"之間") != npos || word(e, U"期间") != npos || word(e, U"期間") != npos ||
                            year_span_noun_ahead(e);
  // after a year with 年 any word may follow but a measure (1930年至2029人)
  const bool measured = std::u32string_view(U"万萬亿億千百个個元块塊%倍岁歲次人名家号號页頁期届屆位条條只台辆輛种種项項篇月日点點").find(c) != npos;
  if (after_year ? measured : !stands_alone) return std::nullopt;
  DateX y;
  y.kind = DateX::Kind::year;
  y.y = static_cast<int>(n->value);
  return Parsed<PointX>{PointX{y, std::nullopt}, n->end};
}

// The end of a range after its link, for the start `first`: a point; after a
// clock, an hour with 时 (下午一时至三时: a clock as it is after a part of the
// day); a time on the day after the start's (晚上十点到次日凌晨两点, 到第二天早上).
std::optional<Parsed<PointX>> Grammar::range_end(std::size_t s, const Parsed<PointX>& first) const {
  if (first.value.time)
    if (auto nd = match(w_.next_day_words, s))
      if (auto t = time(spaces(s + nd.length), true))
        return Parsed<PointX>{PointX{std::nullopt, t->value, true}, t->end};
  auto b = point(s);
  if (!b && first.value.time && first.value.time->clock)
    if (auto c = clock(s, true)) b = Parsed<PointX>{PointX{std::nullopt, TimeX{c->value, ""}}, c->end};
  return b;
}

// 从 <clock> <verb> 到 <clock>: 从早上九点工作到晚上六点, 从下午两点等到四点,
// 会议从上午九点开到十二点 (a verb of one to four characters between the start
// and 到, both ends clocks). Avoids: 从三点开始 (a bound), 从北京到上海.
std::optional<Found> Grammar::range_around_verb(std::size_t p, const PointX& a, std::size_t r) const {
  if (!a.time || !a.time->clock) return std::nullopt;
  // (一直工作到: an adverb before the verb)
  const std::size_t v = r + match(w_.words_after_clock, r).length;
  for (std::size_t k = v + 1; k <= r + 4; ++k) {
    const char32_t c = at(k - 1);
    if (c < U'\u4e00' || c > U'\u9fff' || is_chinese_numeral(c) || match(w_.range_links, k - 1)) return std::nullopt;
    if (at(k) != U'到') continue;
    const auto b = point(k + 1);
    if (!b || !b->value.time || !b->value.time->clock) return std::nullopt;
    return join(p, a, b->value, b->end);
  }
  return std::nullopt;
}

// The part of the day that closes a point read from p (明天下午, 3月5日晚上), or
// the part a word of its own stands for (今晚, 明早): what reads an hour after it.
const DayPart* Grammar::tail_part(std::size_t p, const Parsed<PointX>& point) const {
  for (std::size_t k = 1; k <= 2 && p + k < point.end; ++k)
    if (auto part = day_part(point.end - k); part && part->end == point.end) return part->value;
  static const std::pair<std::string_view, DayPart> kByCode[] = {
      {"MO", {"MO", "am"}}, {"MI", {"MI", "noon"}}, {"AF", {"AF", "pm"}}, {"EV", {"EV", "evening"}}, {"NI", {"NI", "night"}}};
  for (const auto& [code, part] : kByCode)
    if (point.value.time->part == code) return &part;
  return nullptr;
}

std::optional<Found> Grammar::range(std::size_t p) const {
  std::size_t q = p;
  if (at(q) == U'从' || at(q) == U'從') q = spaces(q + 1);
  if (auto f = range_from_now(p, q)) return f;
  // (上午到下午三点: a longer range with a clock at the end wins over the parts alone)
  std::optional<Found> parts = day_part_range(p, q);
  std::optional<Parsed<PointX>> a = point(q);
  // A bare first end that takes its unit from the second: 1995-1997年, 早上五到六点.
  if (auto f = decade_range(p, q, 0)) return f;
  // 2019年至今, 1月1日到现在, 从去年迄今: from a day, a month or a year to today
  if (a && a->value.date && !a->value.time)
    if (auto f = up_to_today(p, *a->value.date, spaces(a->end))) return f;
  // 上世纪20至40年代: a century said once for both decades
  if (a && a->value.date && a->value.date->kind == DateX::Kind::decade && a->value.date->decade < 0)
    if (auto f = decade_range(p, a->end, a->value.date->century)) return f;
  std::optional<Parsed<PointX>> bare;
  // 八时至十时: an hour in numerals with 时, no clock alone (一时 is "a while"), is one before a clock
  if (!a)
    if (auto c = clock(q, true)) bare = Parsed<PointX>{PointX{std::nullopt, TimeX{c->value, ""}}, c->end};
  if (bare) {
  } else if (const Integer* n = integer(q); n && starts_number(q)) {
    if (n->digits == 4 && !numbers_said_before(q)) {
      DateX y;
      y.kind = DateX::Kind::year;
      y.y = static_cast<int>(n->value);
      bare = Parsed<PointX>{PointX{y, std::nullopt}, n->end};
    } else if (n->value <= 24) {
      ClockX c{static_cast<int>(n->value), -1, -1, n->value >= 1 && n->value <= 12};
      bare = Parsed<PointX>{PointX{std::nullopt, TimeX{c, ""}}, n->end};
    }
  } else if (auto part = day_part(q)) {
    const std::size_t r = spaces(part->end);
    if (const Integer* m = integer(r); m && m->value <= 24 && !clock(r))
      bare = Parsed<PointX>{PointX{std::nullopt, TimeX{with_part(ClockX{static_cast<int>(m->value)}, *part->value), ""}},
                            m->end};
  }
  // 明天下午3到5点, 下周五晚上7-9点: a date and its part of the day before a bare first hour
  std::optional<Parsed<PointX>> dated_bare;
  if (a && a->value.date && a->value.time && !a->value.time->clock)
    if (const DayPart* part = tail_part(q, *a)) {
      const std::size_t r = spaces(a->end);
      if (const Integer* m = integer(r); m && m->value <= 24 && starts_number(r) && !clock(r))
        dated_bare = Parsed<PointX>{
            PointX{a->value.date, TimeX{with_part(ClockX{static_cast<int>(m->value)}, *part), ""}}, m->end};
    }
  std::optional<Found> best = std::move(parts);
  // 1930年冬至1931年春: 至 joins two seasons, where 冬至 would be the solstice
  if (a && a->value.date && a->value.date->kind == DateX::Kind::holiday && !a->value.time && at(a->end - 1) == U'至')
    if (auto season = written_date(q); season && season->value.kind == DateX::Kind::season && season->end + 1 == a->end)
      if (auto b = point(spaces(a->end)); b && b->value.date && b->value.date->kind == DateX::Kind::season && !b->value.time)
        keep_longest(best, join(p, PointX{season->value, std::nullopt}, b->value, b->end));
  for (int k = 0; k < 3; ++k) {
    const auto& first = k == 0 ? a : k == 1 ? bare : dated_bare;
    const bool bare_first = k > 0;
    if (!first) continue;
    const std::size_t r = spaces(first->end);
    if (auto link = match(w_.range_links, r)) {
      const std::size_t s = spaces(r + link.length);
      auto b = range_end(s, *first);
      // 1930年至2029, 1930 至 2029, 从1930到2029: a year said once, or by its digits alone
      // (not two round hundreds with no 年: 1000到2000 is a count as often as years)
      if (!b && first->value.date && first->value.date->kind == DateX::Kind::year)
        if (auto y = bare_year(s, !bare_first); y && y->value.date->y > first->value.date->y &&
                                                (!bare_first || (first->value.date->y >= 1000 &&
                                                                 (first->value.date->y % 100 || y->value.date->y % 100))))
          b = y;
      if (b) {
        if (bare_first) {
          const bool year_pair = first->value.date && b->value.date && b->value.date->kind == DateX::Kind::year;
          const bool clock_pair = first->value.time && b->value.time && b->value.time->clock && !b->value.date;
          if (!year_pair && !clock_pair) continue;
          if (clock_pair && !b->value.time->clock->ambiguous && first->value.time->clock->ambiguous) {
            ClockX c = *first->value.time->clock;
            if (b->value.time->clock->h >= 12 && c.h < 12) c.h += 12;
            c.ambiguous = false;
            PointX fixed{first->value.date, TimeX{c, ""}};
            keep_longest(best, join(p, fixed, b->value, b->end));
            continue;
          }
        }
        // 九点到十点之间, 明天三点到五点之间: the span between the two
        const std::size_t e = spaces(b->end);
        auto between = match(w_.between_words, e);
        keep_longest(best, join(p, first->value, b->value, between ? e + between.length : b->end));
      }
    }
    if (q > p && !bare_first)
      if (auto f = range_around_verb(p, first->value, r)) keep_longest(best, std::move(f));
    if (auto and_word = match(w_.and_words, r)) {
      const std::size_t s = spaces(r + and_word.length);
      if (auto b = point(s)) {
        const std::size_t e = spaces(b->end);
        if (auto between = match(w_.between_words, e)) keep_longest(best, join(p, first->value, b->value, e + between.length));
      }
    }
  }
  return best;
}

// [自|自从|截止到|从] <point> [之前|以后|以来|起|开始|或之前|及以后 ...]:
// 2018年以前, 自2018年以来, 截止到2018年, 2014年6月14日起, 12:00之后,
// 今天晚上八点之前, 从2016年3月1日开始. Avoids: 10月12号前后 (about, not before).
std::optional<Grammar::Bounded> Grammar::bounded_point(std::size_t p) const {
  std::size_t q = p;
  Mod pre = Mod::none;
  bool from = false;
  if (auto pm = match(w_.prefix_mods, q)) {
    pre = *pm.value;
    q = spaces(q + pm.length);
  } else if (at(q) == U'从' || at(q) == U'從') {
    from = true;
    q = spaces(q + 1);
  }
  const auto& pt = point(q);
  if (!pt) return std::nullopt;
  const std::size_t r = spaces(pt->end);
  auto sm = match(w_.suffix_mods, r);
  // 次日起床, 明天起飞: 起 that begins a verb is no bound
  if (sm && sm.length == 1 && (t_[r] == U'起') && match(w_.not_after_since_qi, r + 1)) sm = {};
  // 3月10日止损: 止 that begins a verb is no bound either
  if (sm && sm.length == 1 && (t_[r] == U'止') && match(w_.not_after_until_zhi, r + 1)) sm = {};
  if (sm && (word(r, U"前后") != npos || word(r, U"前後") != npos)) sm = {};
  // 明天前往, 下午后来: 前 and 后 that begin a word bound nothing
  if (sm && sm.length == 1 && match(w_.words_after_point, r)) sm = {};
  // 整个晚上后: a part of the day alone with 后 is more often "after a night of" than a bound
  if (sm && sm.length == 1 && !pt->value.date && pt->value.time && !pt->value.time->clock &&
      (t_[r] == U'后' || t_[r] == U'後'))
    sm = {};
  // 入住当天前台说: 前台 is the front desk
  if (sm && sm.length == 1 && t_[r] == U'前' && at(r + 1) == U'台') sm = {};
  // 从明年实施, 从1998年1月1日启动: 从 and a verb of starting bound it as 从…起 does
  const bool from_start = !sm && from && match(w_.start_verbs, r);
  // (most points have no bound: known before the point is copied)
  if (!sm && !from_start && pre == Mod::none) return std::nullopt;
  Bounded out{p, pt->end, pre, pt->value};
  if (sm) {
    out.mod = *sm.value;
    out.end = r + sm.length;
    const std::u32string_view w = t_.substr(r, sm.length);
    // (a decade or its part keeps 从 with 起 too: 从80年代初起, as the reference library reads 从80年代)
    const bool of_decade =
        pt->value.date && !pt->value.time &&
        (pt->value.date->kind == DateX::Kind::decade || (pt->value.date->kind == DateX::Kind::part && pt->value.date->of_decade));
    if (from && !(w == U"开始" || w == U"開始") && !of_decade) out.start = q;
  } else if (from_start) {
    out.mod = Mod::since;
  }
  return out;
}

// The bounds a point sets with a modifier, one per reading of the point, and
// the type of the range they bound; nullopt where a reading has no day.
std::optional<std::pair<std::string, std::vector<Grammar::Bound>>> Grammar::bounds_of(const PointX& x, Mod mod) const {
  const bool lower = mod == Mod::after || mod == Mod::since;
  std::vector<Bound> out;
  if (x.date && !x.time) {
    const bool is_point = point_kind(x.date->kind);
    for (const DateAlt& a : resolve(*x.date)) {
      std::optional<Day> bound;
      if (is_point) bound = a.s;
      // 3月底前, 截至年底: by the end of the part named, not its start; a
      // lower bound (去年底以来, 自1995年底起) starts where the part does
      else if (!lower && x.date->kind == DateX::Kind::part && x.date->part->mod == "end") bound = a.e;
      else bound = (mod == Mod::after || mod == Mod::until) ? a.e : a.s;
      if (!bound) return std::nullopt;
      out.push_back({a.timex, Instant{*bound}, a.lunar, is_point});
    }
    return std::pair{std::string("daterange"), std::move(out)};
  }
  if (x.time && !x.time->clock) return part_bounds(x, mod);
  if (!x.time || !x.time->clock) return std::nullopt;
  if (!x.date) {
    for (const ClockAlt& c : clock_alts(*x.time->clock)) out.push_back({c.timex, Instant{seconds{c.seconds}}, false, true});
    return std::pair{std::string("timerange"), std::move(out)};
  }
  for (const DateAlt& a : resolve(*x.date)) {
    if (!a.s) return std::nullopt;
    for (const ClockAlt& c : clock_alts(*x.time->clock))
      out.push_back({a.timex + c.timex, Instant{*a.s} + seconds{c.seconds}, a.lunar, true});
  }
  return std::pair{std::string("datetimerange"), std::move(out)};
}

// A part of the day as a bound, of a day or of any day: 明天中午之前 ends where
// that noon begins, 晚上以后 starts where the evening ends, 周五上午起 where
// Friday morning begins (下午以前: before 12:00).
std::optional<std::pair<std::string, std::vector<Grammar::Bound>>> Grammar::part_bounds(const PointX& x, Mod mod) const {
  const std::string& part = x.time->part;
  // (凌晨 has no code of its own, nor a span for a bound to name)
  if (part.empty() || part == "EM") return std::nullopt;
  const auto [h1, h2] = w_.hours_of(part);
  const bool at_end = mod == Mod::after || mod == Mod::until;
  const seconds at{at_end ? (h2 == 24 ? 86399 : h2 * 3600) : h1 * 3600};
  std::vector<Bound> out;
  if (!x.date) {
    out.push_back({"T" + part, Instant{at}, false, false});
    return std::pair{std::string("timerange"), std::move(out)};
  }
  if (!point_kind(x.date->kind)) return std::nullopt;
  for (const DateAlt& a : resolve(*x.date)) {
    if (!a.s) return std::nullopt;
    out.push_back({a.timex + "T" + part, Instant{*a.s} + at, a.lunar, false});
  }
  return std::pair{std::string("datetimerange"), std::move(out)};
}

namespace {

// A bound as its range's type writes it: a day, a clock, or both.
std::string bound_text(const std::string& type, Instant t) {
  if (type == "daterange") return format_date(std::chrono::floor<days>(t));
  if (type == "timerange") return format_clock(static_cast<int>((t - std::chrono::floor<days>(t)).count()));
  return format_datetime(t);
}

}  // namespace

// 从 | 自 <now> 起 | 开始 | 以后: 从现在起, 从现在开始, 自现在起, 从现在以后: from now on.
// Avoids: 现在开始修改 (开始 a verb: with no 从 it starts nothing).
std::optional<Found> Grammar::since_now(std::size_t p) const {
  std::size_t q = p;
  if (auto pm = match(w_.prefix_mods, q); pm && *pm.value == Mod::since) q = spaces(q + pm.length);
  else if (at(q) == U'从' || at(q) == U'從') q = spaces(q + 1);
  else return std::nullopt;
  auto now = match(w_.now_words, q);
  if (!now || *now.value != "PRESENT_REF") return std::nullopt;
  const std::size_t r = spaces(q + now.length);
  auto sm = match(w_.suffix_mods, r);
  if (!sm || (*sm.value != Mod::since && *sm.value != Mod::after) || match(w_.not_after_since_qi, r + sm.length))
    return std::nullopt;
  Value::Map m;
  m.reserve(5);
  m.emplace_back("timex", "PRESENT_REF");
  m.emplace_back("Mod", mod_name(*sm.value));
  m.emplace_back("type", "datetimerange");
  m.emplace_back("sourceEntity", "datetimepoint");
  m.emplace_back("start", format_datetime(ref_));
  return Found{p, r + sm.length, "datetimerange", one(std::move(m))};
}

std::optional<Found> Grammar::modified(const std::optional<Bounded>& b) const {
  if (!b) return std::nullopt;
  const auto bounds = bounds_of(b->point, b->mod);
  if (!bounds) return std::nullopt;
  const auto& [type, list] = *bounds;
  const bool lower = b->mod == Mod::after || b->mod == Mod::since;
  const bool is_point = b->point.time ? b->point.time->clock.has_value() : point_kind(b->point.date->kind);
  Found f{b->start, b->end, type, {}};
  for (const Bound& bound : list) {
    Value::Map m;
    m.reserve(bound.lunar ? 6 : 5);
    m.emplace_back("timex", bound.timex);
    m.emplace_back("Mod", mod_name(b->mod));
    m.emplace_back("type", type);
    m.emplace_back("sourceEntity", is_point ? "datetimepoint" : "datetimerange");
    if (bound.lunar) m.emplace_back("isLunar", "True");
    m.emplace_back(lower ? "start" : "end", bound_text(type, bound.at));
    f.values.push_back(std::move(m));
  }
  return f;
}

// <lower bound> [且|并且|而且|，...] <upper bound>, either first: both bounds
// of one range, 2019年以后且2021年以前 (2020-01-01 to 2021-01-01), 3点以后5点以前,
// 周一以后，周五之前. Avoids: bounds of another kind (2019年以后三点以前) or
// that leave nothing between them (2021年以后且2019年以前): each stays its own.
std::optional<Found> Grammar::two_bounds(std::size_t p, const std::optional<Bounded>& first) const {
  if (!first || first->mod == Mod::none) return std::nullopt;
  std::size_t q = spaces(first->end);
  // 自1998年5月1日起至今: from a start said as a bound to today
  if (first->mod == Mod::since && first->point.date && !first->point.time)
    if (auto f = up_to_today(p, *first->point.date, q)) return f;
  const bool range_link = static_cast<bool>(match(w_.range_links, q));
  if (auto link = match(w_.bound_links, q)) q = spaces(q + link.length);
  const auto second = bounded_point(q);
  // 从1930年起至2029年, 自3月1日开始到3月10日: a start said as a bound, an end as a point
  if (range_link && first->mod == Mod::since && (!second || second->mod == Mod::none))
    if (auto end = point(q)) return join(p, first->point, end->value, end->end);
  if (!second || second->mod == Mod::none || second->start != q) return std::nullopt;
  const auto is_lower = [](Mod m) { return m == Mod::after || m == Mod::since; };
  if (is_lower(first->mod) == is_lower(second->mod)) return std::nullopt;
  Bounded lo = is_lower(first->mod) ? *first : *second;
  Bounded hi = is_lower(first->mod) ? *second : *first;
  // 明天8点以后并且10点以前: a clock said alone is on the other bound's day
  if (lo.point.date && lo.point.time && !hi.point.date && hi.point.time) hi.point.date = lo.point.date;
  if (hi.point.date && hi.point.time && !lo.point.date && lo.point.time) lo.point.date = hi.point.date;
  const auto lb = bounds_of(lo.point, lo.mod), hb = bounds_of(hi.point, hi.mod);
  if (!lb || !hb || lb->first != hb->first) return std::nullopt;
  const std::string& type = lb->first;
  // each reading of the lower bound with the first upper one after it:
  // 3点以后5点以前 is 3 to 5 and 15 to 17, 周一以后周五之前 this week's days
  std::vector<std::pair<const Bound*, const Bound*>> pairs;
  for (const Bound& l : lb->second) {
    const Bound* next = nullptr;
    for (const Bound& h : hb->second)
      if (h.at > l.at && (!next || h.at < next->at)) next = &h;
    if (next) pairs.emplace_back(&l, next);
  }
  Found f{first->start, second->end, type, {}};
  for (const auto& [l, h] : pairs) {
    std::string span;
    if (type == "daterange") {
      const Day s = std::chrono::floor<days>(l->at), e = std::chrono::floor<days>(h->at);
      const bool years = day_of(s) == 1 && month_of(s) == 1 && day_of(e) == 1 && month_of(e) == 1;
      const bool months = day_of(s) == 1 && day_of(e) == 1;
      span = span_timex(s, e, years ? Unit::year : months ? Unit::month : Unit::day);
    } else {
      span = clock_span_timex(h->at - l->at);
    }
    // an end that is a point keeps its own timex; one of a longer date is its day
    const auto end_timex = [&](const Bound& b) {
      if (b.point || type == "daterange") return b.point ? b.timex : bound_text(type, b.at);
      // the edge of a part of the day, as a clock is written: 明天上午以后 starts at 2020-01-16T12
      const Day d = std::chrono::floor<days>(b.at);
      const int sec = static_cast<int>((b.at - d).count());
      std::string clock = "T" + pad(sec / 3600, 2);
      if (sec % 3600) clock += ":" + pad(sec / 60 % 60, 2);
      if (sec % 60) clock += ":" + pad(sec % 60, 2);
      return type == "timerange" ? clock : format_date(d) + clock;
    };
    f.values.push_back(range_value("(" + end_timex(*l) + "," + end_timex(*h) + "," + span + ")", type,
                                   bound_text(type, l->at), bound_text(type, h->at)));
  }
  if (f.values.empty()) return std::nullopt;
  return f;
}

// Every rule that can start at `p`, the longest finding kept (the first of
// equal length). A point or a duration is resolved only when it would be
// kept: in text dense with dates most of them lose to a longer finding.
std::optional<Found> Grammar::longest_at(std::size_t p) const {
  std::optional<Found> best;
  const auto beats = [&](std::size_t end) { return !best || end > best->end; };
  const std::optional<Bounded> bound = bounded_point(p);
  keep_longest(best, modified(bound));
  keep_longest(best, two_bounds(p, bound));
  keep_longest(best, since_now(p));
  keep_longest(best, range(p));
  keep_longest(best, months_said_once(p));
  keep_longest(best, set(p));
  // 前一天 after a date is the day before it, not the day before today
  if (!may_be_anaphora(p) || (!anaphora_at(p, 'D') && !anaphora_at(p, 'Y'))) keep_longest(best, relative_to_now(p));
  keep_longest(best, now_word(p));
  if (const auto& pt = point(p); pt && beats(pt->end)) keep_longest(best, point_found(p, *pt));
  if (auto ap = match(w_.approx_prefixes, p)) {
    // 大约十点: the word of approximation is part of the text, and changes no value
    if (const auto& pt = point(p + ap.length); pt && pt->value.time && !pt->value.date && beats(pt->end))
      keep_longest(best, point_found(p, *pt));
  }
  if (auto d = duration(p); d && beats(d->end)) keep_longest(best, duration_found(p));
  keep_longest(best, approximate(p));
  return best;
}

// [大约] <point or duration> 左右|前后|上下, <clock> 许: 三点左右, 下午三点前后, 2010年前后, 9时许,
// 大约三个小时左右, 春节前后. The finding keeps the point's readings, each
// marked "approx". Avoids: 2010年上下半年 (上下 of the halves, not about).
std::optional<Found> Grammar::approximate(std::size_t p) const {
  std::size_t q = p;
  if (auto ap = match(w_.approx_prefixes, q)) q += ap.length;
  std::optional<Found> f;
  if (const auto& pt = point(q)) {
    const std::size_t r = spaces(pt->end);
    if (auto sx = match(w_.approx_suffixes, r); sx && at(r + sx.length) != U'半') {
      if ((f = point_found(p, *pt))) f->end = r + sx.length;
    } else if (auto ax = match(w_.approx_after_clock, pt->end);
               ax && pt->value.time && pt->value.time->clock && ax.value->find(at(pt->end + ax.length)) == npos) {
      // 9时许, 下午三点许: about the hour (not 三点许多人)
      if ((f = point_found(p, *pt))) f->end = pt->end + ax.length;
    }
  }
  if (auto d = duration(q)) {
    const std::size_t r = spaces(d->end);
    if (auto sx = match(w_.approx_suffixes, r); sx && (!f || r + sx.length > f->end))
      if ((f = duration_found(q))) {
        f->start = p;
        f->end = r + sx.length;
      }
  }
  if (!f) return std::nullopt;
  for (Value& v : f->values) {
    Value::Map m = *v.map();
    if (find_entry(m, "Mod")) m.erase(m.begin() + 1);  // 十几天左右: about, not more
    m.insert(m.begin() + 1, {"Mod", Value("approx")});
    v = Value(std::move(m));
  }
  return f;
}

std::vector<Found> Grammar::run() const {
  std::vector<Found> out;
  anchor_.reset();
  for (std::size_t p = 0; p < t_.size(); ++p) {
    const char32_t c = t_[p];
    if (c == U'《') {
      // A title (《明日之后》) names a work, not a day.
      const std::size_t close = t_.find(U'》', p);
      if (close != std::u32string_view::npos && close - p <= 64) p = close;
      continue;
    }
    // 日本年号, 成本月报: 本 that ends a word opens no 本年 or 本月
    if (c == U'本' && p > 0 && w_.words_ending_in_ben.find(t_[p - 1]) != std::u32string::npos) continue;
    if (auto blocked = match(w_.not_dates, p)) {
      p += blocked.length - 1;
      continue;
    }
    if (auto bc = match(w_.not_years_before, p)) {
      // 公元前500年: a year before the common era, which no resolution can name
      std::size_t q = p + bc.length;
      while (q < t_.size() && ((t_[q] >= U'0' && t_[q] <= U'9') || is_chinese_numeral(t_[q]))) ++q;
      if (at(q) == U'年') q = skip_before_common_era(q + 1);
      p = q - 1;
      continue;
    }
    // A digit that begins no number read here (the 2 of 12) begins no
    // finding: every rule reads a number through the numbers' table, and no
    // word of the grammar starts with a digit.
    if (c >= U'0' && c <= U'9' && !integer(p) && !ints_.decimal_at(p)) continue;
    // (where one date runs into the next: 2002年3月5日1点2003年)
    if (c >= U'0' && c <= U'9' && decimal_without_clock(p)) continue;
    // 年 月 中 begin a finding only as a part said on its own (年底, 月初,
    // 中旬): asked of the word there, not of the character, which is common.
    if (!w_.may_start(c) && !(c >= U'0' && c <= U'9') && !is_chinese_numeral(c) &&
        match(w_.month_parts, p).length < 2 && match(w_.year_parts, p).length < 2 &&
        calendar::era_prefix(t_.substr(p)) == 0 && calendar::holiday_prefix(t_.substr(p)) == 0)
      continue;
    if (auto f = longest_at(p)) {
      p = f->end - 1;
      out.push_back(std::move(*f));
      note_anchor(out.back());
    }
  }
  return out;
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

namespace {

// The months a season of a year said stands for, as the meteorological
// seasons count them (spring March to May, winter December to February of
// the next year), or the part of it (早春: March).
std::optional<std::pair<Day, Day>> season_months(const DateX& x) {
  if (!x.y || x.timex.size() < 2) return std::nullopt;
  const std::string code = x.timex.substr(x.timex.size() - 2);
  const int first = code == "SP" ? 3 : code == "SU" ? 6 : code == "FA" ? 9 : code == "WI" ? 12 : 0;
  if (!first || x.y < kFirstYear || x.y >= kLastYear) return std::nullopt;
  const Day s = Day{std::chrono::year{x.y} / first / 1};
  if (!x.part) return std::pair{s, add_months(s, 3)};
  return std::pair{add_months(s, x.part->from - 1), add_months(s, x.part->to - 1)};
}

}  // namespace

// 1930年冬到1931年春, 去年秋至今年春, 2018年春至2019年夏: from the first
// month of the first season to the end of the last, an end with no year
// taking the start's (the next where its season comes first: 2019年冬到春).
// Seasons of no year stay apart (not resolved, as each is).
std::optional<Found> Grammar::join_seasons(std::size_t start, const DateX& x, DateX y, std::size_t end) const {
  const auto a = season_months(x);
  if (!a) return std::nullopt;
  if (!y.y) {
    y.y = x.y;
    y.timex = pad(y.y, 4) + "-" + y.timex;
    if (auto b = season_months(y); b && b->first <= a->first) {
      ++y.y;
      y.timex = pad(y.y, 4) + y.timex.substr(4);
    }
  }
  const auto b = season_months(y);
  if (!b || b->second <= a->first) return std::nullopt;
  const Day s = a->first, e = b->second;
  return Found{start, end, "daterange",
               one(range_value("(" + format_date(s) + "," + format_date(e) + "," + span_timex(s, e, Unit::month) + ")",
                               "daterange", format_date(s), format_date(e)))};
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// 除夕午夜, 除夕夜零点, 跨年夜零时: the midnight after the eve of a year is the
// 00:00 of the new year's day (the lunar one after 除夕, 1 January after
// 12月31日's 跨年夜); 元旦零点, 新春午夜: the 00:00 of that day itself, where
// 午夜 alone is the night after it.
std::optional<Parsed<PointX>> Grammar::new_year_midnight(const Parsed<DateX>& d) const {
  using calendar::Holiday;
  if (d.value.kind != DateX::Kind::holiday || !d.value.holiday) return std::nullopt;
  const auto& h = *static_cast<const Holiday*>(d.value.holiday);
  const bool lunar_eve = h.rule == Holiday::Rule::lunar_new_year_eve;
  const bool eve = lunar_eve || (h.rule == Holiday::Rule::gregorian && h.month == 12 && h.day == 31);
  const bool first_day = (h.rule == Holiday::Rule::gregorian || h.rule == Holiday::Rule::lunar) && h.month == 1 && h.day == 1;
  if (!eve && !first_day) return std::nullopt;
  std::size_t r = d.end;
  if (at(r) == U'的') ++r;
  if (eve && at(r) == U'夜') ++r;
  else if (eve && word(r, U"之夜") != npos) r += 2;
  auto m = match(w_.midnight_words, r);
  if (!m) return std::nullopt;
  DateX x = d.value;
  if (eve) {
    const Holiday* next = calendar::find_holiday(lunar_eve ? std::u32string_view(U"春节") : std::u32string_view(U"元旦"));
    if (!next) return std::nullopt;
    x.holiday = next;
    x.lunar = lunar_eve;
    // 2025年除夕 leads into 2025's Spring Festival; 2025年跨年夜 into 2026
    if (x.y && !lunar_eve) ++x.y;
    if (x.y > kLastYear) return std::nullopt;
  }
  return Parsed<PointX>{PointX{x, TimeX{ClockX{0, -1, -1, false}, ""}}, r + m.length};
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// 从现在到明天, 现在至下周五, 从现在到年底: from now to a date is a range of
// days from today, as 从今天到明天 is (to a day: the day itself; to a month,
// a year or a part of one: its end, the first reading that ends after today).
std::optional<Found> Grammar::now_to_date(std::size_t p, const DateX& date, std::size_t end) const {
  if (date.kind == DateX::Kind::weekday) {
    DateX today;
    today.kind = DateX::Kind::day;
    today.concrete = true;
    today.s = today_;
    return join_dates(p, today, date, end);
  }
  if (date.kind == DateX::Kind::season) return std::nullopt;
  const bool is_point = point_kind(date.kind);
  // (a day of no year said: its next reading, 从现在到国庆节)
  for (const DateAlt& a : resolve(date)) {
    const std::optional<Day> e = is_point ? a.s : a.e;
    if (!e || *e < today_ || (!is_point && *e == today_)) continue;
    const std::string end_timex = is_point ? a.timex : format_date(*e);
    return Found{p, end, "daterange",
                 one(range_value("(" + format_date(today_) + "," + end_timex + "," + span_timex(today_, *e, Unit::day) + ")",
                                 "daterange", format_date(today_), format_date(*e)))};
  }
  return std::nullopt;
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// Whether a word of the numbers' own (数字, 编号, 第) ends just before `q`,
// past spaces and an opening quote, bracket or colon: 包含数字「2000 至 2009」
// holds numbers, where 2000至2009 alone may be years.
bool Grammar::numbers_said_before(std::size_t q) const {
  std::size_t p = q;
  while (p > 0 && std::u32string_view(U" \t「『“\"'(（:：").find(t_[p - 1]) != npos) --p;
  if (p == 0 || !w_.numbers_before_ends.contains(t_[p - 1])) return false;  // (asked of every four digits)
  for (const auto& [w, unused] : w_.numbers_before_years.words())
    if (p >= w.size() && t_.compare(p - w.size(), w.size(), w) == 0) return true;
  return false;
}

// Whether what two bare years name follows them, straight away or after a
// few characters of its name (1997至1998赛季, 1997至1998全国排球联赛).
bool Grammar::year_span_noun_ahead(std::size_t e) const {
  // (2000至2010名学生参加联赛: a count of something else)
  if (e < t_.size() && std::u32string_view(U"万萬亿億千百个個元块塊倍岁歲次人名家号號页頁期届屆位条條只台辆輛种種项項篇件张張本所").find(t_[e]) != npos)
    return false;
  for (std::size_t i = e; i < t_.size() && i < e + 10; ++i) {
    if (match(w_.year_span_nouns, i)) return true;
    const char32_t c = t_[i];
    if (c < 0x4E00 || c > 0x9FFF || is_chinese_numeral(c)) return false;
  }
  return false;
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// Moves a date to the next day, for a clock of 24 after it (今天24点,
// 3月5日24时: the 00:00 that ends that day). A weekday (whose readings are
// counted from today), a holiday or a lunar day is left as it is, and its
// 24点 read apart.
bool Grammar::to_next_day(DateX& d) const {
  using K = DateX::Kind;
  if (d.kind != K::day || d.lunar) return false;
  if (d.concrete) {
    if (!in_range(d.s + days{1})) return false;
    d.s += days{1};
    d.y = year_of(d.s);
    d.m = month_of(d.s);
    d.d = day_of(d.s);
    return true;
  }
  if (!d.m) return false;
  // (with no year, as a common year counts: 2月28日24点 is 3月1日)
  const std::chrono::year_month_day ymd{std::chrono::year{d.y ? d.y : 2001} / d.m / d.d};
  if (!ymd.ok() || (d.y && (d.y < kFirstYear || d.y >= kLastYear))) return false;
  const Day next = Day{ymd} + days{1};
  d.m = month_of(next);
  d.d = day_of(next);
  if (d.y) d.y = year_of(next);
  return true;
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// After a year before the common era (公元前221年), what belongs to it or
// follows it in the same era, none of which a resolution can name either:
// its month and day (公元前221年10月) and a later year of a range said with 前
// (公元前221年至前206年). Returns the position after them.
std::size_t Grammar::skip_before_common_era(std::size_t q) const {
  const auto numerals = [&](std::size_t r) {
    while (r < t_.size() && ((t_[r] >= U'0' && t_[r] <= U'9') || is_chinese_numeral(t_[r]))) ++r;
    return r;
  };
  for (char32_t unit : {U'月', U'日'}) {
    const std::size_t r = numerals(q);
    if (r > q && at(r) == unit) q = r + 1;
  }
  if (auto link = match(w_.range_links, q)) {
    std::size_t r = q + link.length;
    if (auto bc = match(w_.not_years_before, r)) r += bc.length;
    else if (at(r) == U'前') ++r;
    else return q;
    const std::size_t e = numerals(r);
    if (e > r && at(e) == U'年') return skip_before_common_era(e + 1);
  }
  return q;
}

}  // namespace tavin::zh::datetime

