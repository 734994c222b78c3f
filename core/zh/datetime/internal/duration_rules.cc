// Rules that accept lengths of time (三个小时, 一个半小时, 一年又一个月21天),
// what lies that far from now (三天后, 两周前, 前1周, 之后5分钟, 还剩5分钟),
// sets (每天, 每周一下午八点) and the words for now itself (现在, 马上).
#include <cmath>

#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

constexpr std::size_t npos = std::u32string_view::npos;
using std::chrono::days;
using std::chrono::seconds;

int unit_index(const std::string& u) {
  static constexpr const char* names[7] = {"Y", "M", "W", "D", "H", "MIN", "S"};
  for (int i = 0; i < 7; ++i)
    if (u == names[i]) return i;
  return -1;
}

bool whole(double v) { return v == std::floor(v); }
bool is_digit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }
bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

}  // namespace

// The smaller of a rough pair written with 两 at `p` (一两 1, 两三 2, 三两 2), or 0.
int Grammar::rough_pair_with_liang(std::size_t p) const {
  const char32_t c = at(p);
  if (c != U'一' && c != U'两' && c != U'兩' && c != U'三') return 0;
  for (auto [w, n] : {std::pair{U"一两", 1}, std::pair{U"一兩", 1}, std::pair{U"两三", 2}, std::pair{U"兩三", 2},
                      std::pair{U"三两", 2}, std::pair{U"三兩", 2}})
    if (word(p, w) != npos && !is_chinese_numeral(at(p + 2))) return n;
  return 0;
}

namespace {

// Returns `from` moved by whole months and days of `d` (a year is twelve
// months, a week seven days), or nullopt for a fraction or a day out of range.
std::optional<Day> shift_whole(Day from, const DurationX& d, int sign) {
  const double months = d.amount[0] * 12 + d.amount[1];
  const double day_count = d.amount[2] * 7 + d.amount[3];
  if (!whole(months) || !whole(day_count)) return std::nullopt;
  const Day moved = add_months(from, sign * static_cast<int>(months)) + days{sign * static_cast<long>(day_count)};
  return in_range(moved) ? std::optional<Day>(moved) : std::nullopt;
}

// Returns today moved by `d`, a fraction of a month counting thirty days (一个半月前).
std::optional<Day> shift_by(Day today, const DurationX& d, int sign) {
  double months = d.amount[0] * 12 + d.amount[1];
  double day_count = d.amount[2] * 7 + d.amount[3];
  if (!whole(months)) {
    day_count += (months - std::floor(months)) * 30;
    months = std::floor(months);
  }
  if (!whole(day_count) || std::abs(months) > 120000 || std::abs(day_count) > 4000000) return std::nullopt;
  const Day moved = add_months(today, sign * static_cast<int>(months)) + days{sign * static_cast<long>(day_count)};
  return in_range(moved) ? std::optional<Day>(moved) : std::nullopt;
}

}  // namespace

std::optional<Parsed<DurationX>> Grammar::duration(std::size_t p) const {
  if (duration_memo_.p != p) {
    duration_memo_.value = duration_at(p);
    duration_memo_.p = p;
  }
  return duration_memo_.value;
}

// <n>[个]<unit>[半] ([又|零|多|余] <n><unit>)*, and 半[个]<unit>: 两年, 6 天,
// 三年半, 一个半小时, 半个钟头, 8天20时, 一年多三个月又20天8小时余50分钟20秒.
// Avoids: 十分 (no unit: 十分重要), 18周岁 (an age), 2016年 (a year, not
// 2016 years), 3月 (a month: a count of months says 个月).
std::optional<Parsed<DurationX>> Grammar::duration_at(std::size_t p) const {
  // 第二天 is the next day, not a length of two days
  if (p > 0 && t_[p - 1] == U'第') return std::nullopt;
  // 几十年, 数十天, 上百年: tens or hundreds of them, no count of ten or a hundred
  if (p > 0 && std::u32string_view(U"十百千万萬").find(at(p)) != npos &&
      (std::u32string_view(U"几幾数數").find(t_[p - 1]) != npos ||
       (t_[p - 1] == U'上' && at(p) != U'十')))
    return std::nullopt;
  // 最后一天 is the last day (of what the text names), not a length of one day
  if (p > 1 && t_[p - 2] == U'最' && (t_[p - 1] == U'后' || t_[p - 1] == U'後')) return std::nullopt;
  DurationX d;
  std::size_t q = p, end = npos;
  bool first = true;
  for (;;) {
    double amount = 0;
    std::size_t r = q;
    bool half_first = false;
    if (at(r) == U'半') {
      amount = 0.5;
      half_first = true;
      ++r;
    } else if (const Decimal* dec = ints_.decimal_at(r); dec && (!first || starts_number(r))) {
      // 8.5小时, 三点五天, 三分之一小时: the number as the number scan read it
      amount = dec->value;
      r = spaces(dec->end);
    } else if (const int pair = first ? rough_pair_with_liang(r) : 0; pair && starts_number(r)) {
      // 一两天, 两三年, 三两个月: one or two, two or three; the smaller kept
      amount = pair;
      d.mod = "approx";
      r += 2;
    } else {
      const auto n = small_number(r);
      if (!n || (first && !starts_number(r))) break;
      amount = static_cast<double>(n->value);
      if (n->chinese && n->digits == 2) {
        // 三四天, 七八个月, 三五年: two neighbouring digits (and 三五, "three to
        // five") are a rough count, the smaller kept; other digits written one
        // by one count nothing
        const int a = static_cast<int>(n->value / 10), b = static_cast<int>(n->value % 10);
        if ((b != a + 1 || a == 0) && n->value != 35) break;
        amount = a;
        d.mod = "approx";
      }
      r = spaces(n->end);
      // 10多分钟, 十几天, 十余年: more than the number says
      if ((at(r) == U'多' || at(r) == U'几' || at(r) == U'幾' || at(r) == U'余' || at(r) == U'餘') && first) {
        d.mod = "more";
        r = r + 1;
      }
      // 三十来分钟, 20来天, 十来年: about a round number of them
      if ((at(r) == U'来' || at(r) == U'來') && first && n->value >= 10 && n->value % 10 == 0) {
        d.mod = "approx";
        r = r + 1;
      }
      if ((at(r) == U'个' || at(r) == U'個') && at(r + 1) == U'半') {
        amount += 0.5;
        r += 2;
        half_first = true;
      }
      if (n->digits == 4 || (n->digits == 2 && (t_[n->start] == U'0' || t_[n->start] == U'零'))) {
        if (at(r) == U'年') break;  // 2016年, 07年: years
      }
    }
    // 三个多月, 一个多小时, 半个多钟头: more than the count, 多 after its 个
    bool ge_more = false;
    if (first && !d.mod && (at(r) == U'个' || at(r) == U'個') && at(r + 1) == U'多') {
      ge_more = true;
      r += 2;
    }
    auto unit = match(w_.duration_units, r);
    if (!unit && !first) unit = match(w_.duration_units_in_chain, r);
    // 三个半月: after 个半 a bare 月 counts months
    static const std::string kMonths = "M";
    if (!unit && ((half_first && amount > 0.5) || ge_more) && at(r) == U'月') unit = {1, &kMonths};
    // 三个多礼拜, 两个半季度: after 个多 and 个半 any unit that 个 opens, without its 个
    if (!unit && ((half_first && amount > 0.5) || ge_more))
      for (const auto& [w, code] : w_.duration_units.words())
        if ((w[0] == U'个' || w[0] == U'個') && word(r, std::u32string_view(w).substr(1)) != npos) {
          unit = {w.size() - 1, &code};
          break;
        }
    if (ge_more && unit) d.mod = "more";
    // 八分二十秒: 分 opens a length only where seconds follow (十分 alone is "very")
    if (!unit && first && at(r) == U'分' && word(r, U"分之") == npos)
      if (const auto sec = small_number(spaces(r + 1)); sec && at(spaces(sec->end)) == U'秒')
        unit = match(w_.duration_units_in_chain, r);
    if (!unit) break;
    const std::size_t after = r + unit.length;
    if (auto blocked = match(w_.not_after_duration_unit, r); blocked && blocked.length == unit.length) {
      bool stop = false;
      for (const auto& w : *blocked.value)
        if (t_.compare(after, w.size(), w) == 0) stop = true;
      // 两天下来, 一天下來: over the days counted (天下 alone is "the world")
      if (t_.compare(after, 1, U"下") == 0 && (at(after + 1) == U'来' || at(after + 1) == U'來')) stop = false;
      if (stop) break;
    }
    // 一刻钟, 三刻钟: quarters of an hour; 两个季度: quarters of a year, three months each
    const bool quarter = *unit.value == "QUARTER";
    if (quarter) amount *= 15;
    int i = quarter ? unit_index("MIN") : unit_index(*unit.value);
    if (*unit.value == "QUARTER_YEAR") amount *= 3, i = unit_index("M");
    // 0年 is no length of time; 99999年 no count of years anyone writes
    if (i < 0 || d.amount[i] || amount <= 0 || amount > 9999) break;
    d.amount[i] = amount;
    q = after;
    // (一年半载 is "a year or so", no year and a half)
    // (十天半个月: ten days or half a month, a second length)
    if (at(q) == U'半' && whole(amount) && !half_first && std::u32string_view(U"载載个個").find(at(q + 1)) == npos) {
      d.amount[i] += 0.5;
      ++q;
    }
    d.largest = std::min(d.largest, static_cast<Unit>(i));
    d.smallest = std::max(d.smallest, static_cast<Unit>(i));
    end = q;
    first = false;
    if (auto j = match(w_.duration_joiners, q)) q += j.length;
  }
  if (end == npos) return std::nullopt;
  // 一年多, 两天多: more than the length, 多 after its unit (not where 多
  // begins a word: 一天多少钱, 两天多云, 五年多次)
  if (!d.mod && at(end) == U'多' && !match(w_.more_begins_word, end + 1)) {
    d.mod = "more";
    ++end;
  }
  return Parsed<DurationX>{d, end};
}

// 几[个]<unit>: a few units, an unknown count read as three, as the
// library's models read "a few" and "several" (past few days: the three days
// up to today). Only where a window or a shift from now frames it (过去几天,
// 几天前): 几天 alone says how long, not which days, and names no length.
// Avoids: 这几天, 第几天, and 几 after a number (十几天: a count, read by duration).
std::optional<Parsed<DurationX>> Grammar::few_units(std::size_t p) const {
  if (at(p) != U'几' && at(p) != U'幾') return std::nullopt;
  if (p > 0 && (is_digit(t_[p - 1]) || is_chinese_numeral(t_[p - 1]) ||
                std::u32string_view(U"第这這那哪").find(t_[p - 1]) != npos))
    return std::nullopt;
  const auto unit = match(w_.duration_units, p + 1);
  if (!unit || *unit.value == "QUARTER") return std::nullopt;
  const int i = unit_index(*unit.value);
  if (i < 0) return std::nullopt;
  DurationX d;
  d.amount[i] = 3;
  d.largest = d.smallest = static_cast<Unit>(i);
  return Parsed<DurationX>{d, p + 1 + unit.length};
}

std::optional<Found> Grammar::duration_found(std::size_t p) const {
  auto d = duration(p);
  if (!d) return std::nullopt;
  const double s = duration_seconds(d->value);
  Value::Map m = point_value(duration_timex(d->value), "duration", number_text(s));
  if (d->value.mod) m.insert(m.begin() + 1, {"Mod", Value(d->value.mod)});
  return Found{p, d->end, "duration", one(std::move(m))};
}

// <duration>前|后: 5年前, 三天后, 2分钟前, 2小时后; 前|过去|最近 <duration>
// and 后|未来 <duration>: 前1周, 过去十年, 后1年; 之后|之前|还剩 <duration>
// of hours or less: 之后5分钟, 之前3小时, 还剩5 分钟; 上个小时.
std::optional<Found> Grammar::relative_to_now(std::size_t p) const {
  // 上个小时, 下个小时
  for (auto [w, sign] : {std::pair{U"上个小时", -1}, std::pair{U"上個小時", -1}, std::pair{U"下个小时", 1},
                         std::pair{U"下個小時", 1}})
    if (std::size_t e = word(p, w); e != npos) {
      DurationX one;
      one.amount[4] = 1;
      one.largest = one.smallest = Unit::hour;
      return window_from_now(p, Parsed<DurationX>{one, e}, sign, true);
    }
  if (auto rw = match(w_.remaining_words, p)) {
    const std::u32string_view w = t_.substr(p, rw.length);
    const int sign = (w == U"之前") ? -1 : 1;
    if (auto d = duration(spaces(p + rw.length)); d && d->value.largest >= Unit::hour)
      return window_from_now(p, *d, sign, true);
  }
  // (最后一天, 最近 aside: 最后 is "the last", no window after now)
  // (楼下两天: 上 and 下 that end a word of place)
  if (auto ww = match(w_.window_words, p);
      // (将近一年, 接近三天: nearly so long; 前后三个月: so long in all)
      ww && !(p > 0 && (t_[p - 1] == U'最' ||
                        (ww.length == 1 && t_[p] == U'近' && std::u32string_view(U"将將接").find(t_[p - 1]) != npos) ||
                        (ww.length == 1 && (t_[p] == U'后' || t_[p] == U'後') && t_[p - 1] == U'前') ||
                        (ww.length == 1 && (t_[p] == U'上' || t_[p] == U'下') &&
                         w_.place_before_up_down.find(t_[p - 1]) != std::u32string::npos))) &&
      // (上半年, 下半月: halves of this year, this month)
      !(ww.length == 1 && (t_[p] == U'上' || t_[p] == U'下') && at(p + 1) == U'半')) {
    const bool up_down = ww.length == 1 && (t_[p] == U'上' || t_[p] == U'下');
    const int sign = *ww.value;
    // (前两个季度: the year's first quarters, read by half_of_now)
    if (t_[p] == U'前')
      if (auto part = year_edge_part(p, year_of(today_)); part && t_[part->end - 1] == U'度') return std::nullopt;
    std::size_t from = spaces(p + ww.length);
    // 未来的三天, 过去的两个月, 接下来的两周: a window word of two characters and 的
    if (ww.length >= 2 && at(from) == U'的') from = spaces(from + 1);
    auto d = duration(from);
    if (d && up_down && at(p + 1) == U'一' && d->value.largest == d->value.smallest && !d->value.mod)
      return calendar_neighbour(p, *d, sign);
    // 过去几天, 前几年, 近几个月 (not after 上 and 下: 等上几天, 睡上几个小时 are verbs' complements)
    if (!d && !up_down) d = few_units(from);
    // (用上7个小时: 上 and 下 with hours are verbs' complements, no window)
    if (d && up_down && d->value.smallest >= Unit::hour) return std::nullopt;
    if (d) return window_from_now(p, *d, sign, false);
  }
  if (auto f = passing_from_now(p)) return f;
  return duration_from_now(p);
}

// 上一周, 下一个月, 上一年: one week, month or year said that way is the
// calendar's one before or after (`sign`); other lengths after 上一 are windows.
std::optional<Found> Grammar::calendar_neighbour(std::size_t p, const Parsed<DurationX>& d, int sign) const {
  DateX x;
  x.concrete = true;
  if (d.value.largest == Unit::week && d.value.amount[2] == 1) {
    const Day monday = monday_of(today_) + days{7 * sign};
    if (!in_range(monday) || !in_range(monday + days{7})) return std::nullopt;
    const auto [wy, wn] = iso_week_of(monday);
    x.kind = DateX::Kind::span;
    x.s = monday;
    x.e = monday + days{7};
    x.timex = pad(wy, 4) + "-W" + pad(wn, 2);
    x.unit = Unit::week;
  } else if (d.value.largest == Unit::month && d.value.amount[1] == 1) {
    const Day first = add_months(today_ - days{day_of(today_) - 1}, sign);
    x.kind = DateX::Kind::month;
    x.y = year_of(first);
    x.m = month_of(first);
  } else if (d.value.largest == Unit::year && d.value.amount[0] == 1) {
    x.kind = DateX::Kind::year;
    x.y = year_of(today_) + sign;
    if (x.y < kFirstYear || x.y > kLastYear) return std::nullopt;
  } else {
    return window_from_now(p, d, sign, false);
  }
  return point_found(p, Parsed<PointX>{PointX{x, std::nullopt}, d.end});
}

// <duration> 以来 | 之内 | 前 | 后: 三年以来 (the three years up to today),
// 三天之内 (from now on), 两周前, 5分钟后; 几天前 with a few units.
std::optional<Found> Grammar::duration_from_now(std::size_t p) const {
  auto d = duration(p);
  if (!d) d = few_units(p);  // 几天前, 几年后, 几个小时以前
  if (!d) d = days_within(p);
  if (!d) return std::nullopt;
  const std::size_t q = spaces(d->end);
  if (auto since = match(w_.since_words, q)) {
    auto f = window_from_now(p, *d, -1, true);
    if (f) f->end = q + since.length;
    return f;
  }
  // (a lone 内 may begin a word: 两天内容, 三年内部)
  if (auto within = match(w_.within_words, q);
      within && !(within.length == 1 && std::u32string_view(U"容部存地外在心科阁閣侧側").find(at(q + 1)) != npos)) {
    if (within_is_a_length(p, q + within.length)) return std::nullopt;
    auto f = window_from_now(p, *d, 1, true);
    if (f) f->end = q + within.length;
    return f;
  }
  auto ago = match(w_.ago_words, q);
  if (!ago || spent_before(p)) return std::nullopt;
  return point_from_now(p, d->value, *ago.value, q + ago.length);
}

// A length after 了 (等了半个多小时之后, 开了大概两个小时后) is time spent
// before what follows, not so long from now: the length is read alone.
bool Grammar::spent_before(std::size_t p) const {
  for (const auto& [w, unused] : w_.approx_prefixes.words())
    if (p >= w.size() && t_.compare(p - w.size(), w.size(), w) == 0) {
      p -= w.size();
      break;
    }
  return p > 0 && t_[p - 1] == U'了';
}

// The point `d` after (`sign` > 0) or before now, found over [p, end): the
// instant for hours and less, the day for days and more; a fraction of a day
// or a week is the day its instant falls on (2.5天后, 半天前).
std::optional<Found> Grammar::point_from_now(std::size_t p, const DurationX& d, int sign, std::size_t end) const {
  const bool part_day = d.largest >= Unit::week && d.smallest <= Unit::day && d.amount[0] == 0 && d.amount[1] == 0 &&
                        !whole(d.amount[2] * 7 + d.amount[3]);
  if (d.smallest >= Unit::hour || part_day) {
    const seconds len{static_cast<long long>(duration_seconds(d))};
    const Instant t = sign < 0 ? ref_ - len : ref_ + len;
    if (!in_range(t)) return std::nullopt;
    const std::string day = format_date(std::chrono::floor<days>(t));
    if (part_day) return Found{p, end, "date", one(point_value(day, "date", day))};
    return Found{p, end, "datetime", one(point_value(day, "datetime", format_datetime(t)))};
  }
  if (d.largest < Unit::hour) {
    auto day = shift_by(today_, d, sign);
    if (!day) return std::nullopt;
    // 两天后的早上八点, 三天后下午三点: a time of that day
    const std::size_t q = at(end) == U'的' ? end + 1 : end;
    if (auto t = time(q, true)) {
      DateX x;
      x.kind = DateX::Kind::day;
      x.concrete = true;
      x.s = *day;
      x.y = year_of(*day);
      x.m = month_of(*day);
      x.d = day_of(*day);
      if (auto f = point_found(p, Parsed<PointX>{PointX{x, t->value}, t->end})) return f;
    }
    // 五年前的今天, 一个月后的今天: that same day
    std::size_t e = end;
    for (std::u32string_view w : {U"的今天", U"的今日"})
      if (std::size_t r = word(end, w); r != npos) {
        e = r;
        break;
      }
    return Found{p, e, "date", one(point_value(format_date(*day), "date", format_date(*day)))};
  }
  return std::nullopt;
}

// 过两天, 再过三个月, 再過十分鐘: so long from now, as <length>后 says it. 过
// alone only where a clause begins (超过三天, 经过两年, 度过五年 are lengths).
std::optional<Found> Grammar::passing_from_now(std::size_t p) const {
  const auto pw = match(w_.passing_words, p);
  if (!pw || (pw.length == 1 && p > 0 && (is_han(t_[p - 1]) || is_digit(t_[p - 1])))) return std::nullopt;
  const std::size_t q = p + pw.length;
  // (过去 opens a window before now)
  if (at(q) == U'去') return std::nullopt;
  auto d = duration(spaces(q));
  if (!d) d = few_units(spaces(q));
  if (!d) return std::nullopt;
  return point_from_now(p, d->value, 1, d->end);
}

// <n>日 before 内 | 以内 | 之内: 三日内, 十五日以内 count days, as 天 does (the
// written 日 of 3日 names a day of the month elsewhere: 3日前, 5日以后).
std::optional<Parsed<DurationX>> Grammar::days_within(std::size_t p) const {
  if (!starts_number(p)) return std::nullopt;
  const auto n = small_number(p);
  // (a count past any calendar, 99999999日内, is no window: its end would name no day)
  if (!n || n->value < 1 || n->value > 3660000 || at(n->end) != U'日' || !match(w_.within_words, spaces(n->end + 1)))
    return std::nullopt;
  DurationX d;
  d.amount[3] = static_cast<double>(n->value);
  d.largest = d.smallest = Unit::day;
  return Parsed<DurationX>{d, n->end + 1};
}

// The stretch of `d` before (`sign` < 0) or after now: hours and less from the
// reference instant, days and more from today, or from tomorrow where the
// window is the days to come (下三天) rather than a length from now (三天之内).
std::optional<Found> Grammar::window_from_now(std::size_t start, const Parsed<DurationX>& d, int sign,
                                              bool from_now) const {
  const DurationX& dur = d.value;
  const std::string span = duration_timex(dur);
  if (dur.largest >= Unit::hour) {
    const seconds len{static_cast<long long>(duration_seconds(dur))};
    const Instant a = sign < 0 ? ref_ - len : ref_, b = sign < 0 ? ref_ : ref_ + len;
    if (!in_range(a) || !in_range(b)) return std::nullopt;
    const auto iso = [](Instant t) {
      std::string s = format_datetime(t);
      s[10] = 'T';
      return s;
    };
    return Found{start, d.end, "datetimerange",
                 one(range_value("(" + iso(a) + "," + iso(b) + "," + span + ")", "datetimerange", format_datetime(a),
                                 format_datetime(b)))};
  }
  if (dur.smallest >= Unit::hour) return std::nullopt;
  const Day base = sign < 0 || from_now ? today_ : today_ + days{1};
  if (!in_range(base)) return std::nullopt;
  auto other = shift_whole(base, dur, sign);
  // 过去半个月, 未来一个半月: a fraction of a month counts thirty days
  if (!other) other = shift_by(base, dur, sign);
  if (!other) return std::nullopt;
  const Day a = sign < 0 ? *other : base, b = sign < 0 ? base : *other;
  return Found{start, d.end, "daterange",
               one(range_value("(" + format_date(a) + "," + format_date(b) + "," + span + ")", "daterange",
                               format_date(a), format_date(b)))};
}

// Whether <length>内 at [p, e) is a length rather than the time from now:
// after a way of going (步行10分钟之内: a distance), or in a clause told as
// done (一年内实现了, 半小时内就将其抓获归案: the clause ends in 了 or 归案
// within a few characters). Looks at most a clause's first characters on.
bool Grammar::within_is_a_length(std::size_t p, std::size_t e) const {
  for (const auto& [w, unused] : w_.ways_of_going.words())
    if (p >= w.size() && t_.compare(p - w.size(), w.size(), w) == 0) return true;
  for (std::size_t i = e; i < t_.size() && i < e + 12; ++i) {
    const char32_t c = t_[i];
    if (c == U'了') return true;
    if (c == U'，' || c == U',' || c == U'。' || c == U'；' || c == U';' || c == U'！' || c == U'？') break;
  }
  return false;
}

// 每个除夕, 每年春节, 每年的国庆节, 每逢中秋 [<time>]: that holiday of every year, as
// its day is written with no year (XXXX-10-01; a lunar one in lunar months,
// 除夕 the 30th of the twelfth). Holidays that move in both calendars (清明 by
// the sun, Easter) have no such form and stay dates. Avoids: 每年春节假期 (a
// period, not the day), 每个春节 read as 每 and 个.
std::optional<Found> Grammar::holiday_set(std::size_t p) const {
  auto lead = match(w_.holiday_set_words, p);
  if (!lead) return std::nullopt;
  // 每年夏天, 每到冬季, 每逢春天: a season of every year
  if (auto season = match(w_.seasons, spaces(p + lead.length)))
    return Found{p, spaces(p + lead.length) + season.length, "set",
                 one(point_value("XXXX-" + *season.value, "set", "not resolved"))};
  auto h = holiday(spaces(p + lead.length));
  if (!h || h->value.kind != DateX::Kind::holiday || h->value.y) return std::nullopt;
  const auto& day = *static_cast<const calendar::Holiday*>(h->value.holiday);
  using R = calendar::Holiday::Rule;
  std::string timex;
  switch (day.rule) {
    case R::gregorian:
    case R::lunar: timex = "XXXX-" + pad(static_cast<int>(day.month), 2) + "-" + pad(static_cast<int>(day.day), 2); break;
    case R::lunar_new_year_eve: timex = "XXXX-12-30"; break;
    case R::nth_weekday:
      timex = "XXXX-" + pad(static_cast<int>(day.month), 2) + "-WXX-" + std::to_string(day.weekday ? day.weekday : 7) +
              "-#" + std::to_string(day.nth < 0 ? 5 : day.nth);
      break;
    default: return std::nullopt;
  }
  std::size_t end = h->end;
  // 每个除夕夜, 每年中秋节晚上八点: a time of that day of every year
  if (auto pt = point(spaces(p + lead.length)); pt && pt->end > end && pt->value.time) {
    const TimeX& t = *pt->value.time;
    if (t.clock || t.part != "EM") {
      timex += t.clock ? clock_alts(*t.clock).front().timex : "T" + t.part;
      end = pt->end;
    }
  }
  return Found{p, end, "set", one(point_value(timex, "set", "not resolved", h->value.lunar))};
}

namespace {

// The string `key` of a resolved value, or "".
std::string str_of(const Value& v, const char* key) {
  const Value* e = v.map() ? find_entry(*v.map(), key) : nullptr;
  return e && e->string() ? *e->string() : "";
}

}  // namespace

// 每年 | 每月 | 每个月 [的] <date or range of dates with that unit open> [<time>]:
// 每年的3月1日 (XXXX-03-01), 每年农历正月初一 (lunar), 每个月的15号晚上,
// 每月1日至5日 ((XXXX-XX-01,XXXX-XX-05,P4D)), 每年3月至5月. The date must
// leave open what 每 ranges over: 每年 a month or a day of one (not 每年15号),
// 每月 a day (not 每月3月5日).
std::optional<Found> Grammar::dates_of_every(std::size_t p) const {
  std::size_t q = p + 1;
  const char* open = nullptr;
  if (at(q) == U'年') open = "XXXX-", ++q;
  else if (at(q) == U'月') open = "XXXX-XX-", ++q;
  else if (std::size_t r = word(q, U"个月"); r != npos) open = "XXXX-XX-", q = r;
  else if (std::size_t r = word(q, U"個月"); r != npos) open = "XXXX-XX-", q = r;
  if (!open) return std::nullopt;
  if (at(q) == U'的') ++q;
  std::optional<Found> f = range(q);
  if (auto pt = point(q); pt && pt->value.date && (!f || pt->end > f->end)) {
    // 每年母亲节: a holiday of every year is holiday_set's, written as its rule
    if (pt->value.date->kind == DateX::Kind::holiday) return std::nullopt;
    f = point_found(q, *pt);
  }
  if (!f || f->values.empty()) return std::nullopt;
  const Value& first = f->values.front();
  std::string timex = str_of(first, "timex");
  const std::string_view t = timex;
  const std::string_view o = open;
  const bool opens = t.substr(0, o.size()) == o || (t.size() > o.size() && t[0] == '(' && t.substr(1, o.size()) == o);
  // 每年 takes a month written (XXXX-03, XXXX-03-01), not a day of no month (XXXX-XX-15)
  if (!opens || (o == "XXXX-" && t.find("XXXX-XX") != std::string_view::npos) || str_of(first, "Mod") != "")
    return std::nullopt;
  return Found{p, f->end, "set", one(point_value(std::move(timex), "set", "not resolved", str_of(first, "isLunar") == "True"))};
}

// 每<unit>: 每天 每周 每个月 每年; 每<weekday> [<time>]: 每周一, 每周一下午八点;
// 每天 <time>: 每天下午三点; 每隔两天, 每月1号, 每年3月1日. Avoids: 每 on its
// own (每人, 每次), 每隔一段时间 (no unit of time).
std::optional<Found> Grammar::set(std::size_t p) const {
  if (at(p) != U'每') return std::nullopt;
  std::size_t q = p + 1;
  // 每个周三, 每个周末; 每逢周五, 每到周末, 每当星期天: every such day
  if (std::u32string_view(U"个個逢到当當").find(at(q)) != npos &&
      (weekday_name(q + 1) || word(q + 1, U"周末") != npos || word(q + 1, U"週末") != npos))
    q = q + 1;
  if (auto wd = weekday_name(q)) {
    std::string timex = "XXXX-WXX-" + std::to_string(wd->value);
    std::size_t end = wd->end;
    // 每周一至周五, 每周一至五: every week, those days (not 每周一至五天, a count of days)
    if (auto link = match(w_.range_links, end)) {
      const std::size_t r = end + link.length;
      auto last = weekday_name(r);
      if (!last)
        if (auto bare = match(w_.weekday_names, r); bare && at(r) != U'天' &&
                                                     std::u32string_view(U"天日次个個号號遍回").find(at(r + 1)) == npos)
          last = Parsed<int>{*bare.value, r + bare.length};
      if (last && last->value > wd->value)
        return Found{p, last->end, "set",
                     one(point_value("(" + timex + ",XXXX-WXX-" + std::to_string(last->value) + ",P" +
                                         std::to_string(last->value - wd->value) + "D)",
                                     "set", "not resolved"))};
    }
    if (auto t = time(end); t && t->value.clock) {
      timex += clock_alts(*t->value.clock).front().timex;
      end = t->end;
    } else if (auto pt = point(q); pt && pt->end > end && pt->value.time) {
      // 每周五晚上, 每周六凌晨: a part of that day of every week
      if (auto f = point_found(q, *pt); f && !f->values.empty())
        return Found{p, f->end, "set", one(point_value(str_of(f->values.front(), "timex"), "set", "not resolved"))};
    }
    return Found{p, end, "set", one(point_value(timex, "set", "not resolved"))};
  }
  // 每周末, 每个周末
  if (auto pt = point(q); pt && pt->value.date && !pt->value.time && pt->value.date->kind == DateX::Kind::weekend &&
                          !pt->value.date->concrete)
    return Found{p, pt->end, "set", one(point_value(pt->value.date->timex, "set", "not resolved"))};
  if (auto f = dates_of_every(p)) return f;
  if (auto f = holiday_set(p)) return f;
  // 每晚, 每天晚上, 每天早上: a part of every day
  {
    std::size_t r = q;
    if (at(r) == U'天' || at(r) == U'日') r = at(r + 1) == U'的' ? r + 2 : r + 1;
    auto part = day_part(r);
    auto short_part = r == q ? match(w_.day_parts_after_date, q) : decltype(match(w_.day_parts_after_date, q)){};
    if (short_part && short_part.length > 1) short_part = {};  // 每晚, not 每当晚上
    if (part || (short_part && *short_part.value != "EM")) {
      // 每天下午三点到五点, 每晚七点至九点: that span of every day
      if (auto f = daily_range(p, r)) return f;
      // 每晚八点, 每天晚上八点: that time of every day
      if (auto t = time(r); t && t->value.clock)
        return Found{p, t->end, "set", one(point_value(clock_alts(*t->value.clock).front().timex, "set", "not resolved"))};
      if (part && !part->value->code.empty())
        return Found{p, part->end, "set", one(point_value("T" + part->value->code, "set", "not resolved"))};
      if (short_part)
        return Found{p, q + short_part.length, "set", one(point_value("T" + *short_part.value, "set", "not resolved"))};
    }
  }
  // 每个工作日下午三点: a time on every weekday (a working day alone is a
  // kind of day, no set: 每个工作日都要打卡)
  if (auto w = match(w_.working_day_words, (at(q) == U'个' || at(q) == U'個') ? q + 1 : q))
    if (auto t = time(spaces((at(q) == U'个' || at(q) == U'個' ? q + 1 : q) + w.length)); t && t->value.clock)
      return Found{p, t->end, "set",
                   one(point_value("XXXX-WXX-WD" + clock_alts(*t->value.clock).front().timex, "set", "not resolved"))};
  // 每月1号, 每月15日, 每个月的15号: that day of every month
  if (word(q, U"月") != npos || word(q, U"个月") != npos || word(q, U"個月") != npos) {
    std::size_t r = q + (at(q) == U'月' ? 1 : 2);
    if (at(r) == U'的') ++r;
    bool lunar = false;
    if (auto d = day_of_month(r, true, &lunar); d && !lunar)
      return Found{p, d->end, "set", one(point_value("XXXX-XX-" + pad(d->value, 2), "set", "not resolved"))};
  }
  // 每年3月1日: that day of every year
  if (at(q) == U'年') {
    bool lunar = false;
    if (auto m = month(q + 1, &lunar); m && !lunar)
      if (auto d = day_of_month(m->end, true, &lunar); d && !lunar)
        return Found{p, d->end, "set",
                     one(point_value("XXXX-" + pad(m->value, 2) + "-" + pad(d->value, 2), "set", "not resolved"))};
  }
  // 每隔两天 says every two days as 每两天 does; 每季度 every three months,
  // 每半年 every six (the unit's data says how many of its own it spans)
  std::size_t r = at(p + 1) == U'隔' ? p + 2 : p + 1;
  long long count = 1;
  if (auto n = small_number(r); n && n->value >= 1) {
    count = n->value;
    r = spaces(n->end);
  }
  auto unit = match(w_.set_units, r);
  if (!unit) return std::nullopt;
  // "P<k><U>" or "PT<k><U>": k of the unit once, times the count said
  const std::string& per = *unit.value;
  const std::size_t digits = per.find_first_of("0123456789");
  const std::size_t letter = per.find_first_not_of("0123456789", digits);
  std::string timex = per.substr(0, digits) + std::to_string(count * std::stoll(per.substr(digits, letter - digits))) +
                      per.substr(letter);
  std::size_t end = r + unit.length;
  if (timex == "P1D") {
    if (auto f = daily_range(p, end)) return f;
    if (auto t = time(end); t && t->value.clock) {
      return Found{p, t->end, "set", one(point_value(clock_alts(*t->value.clock).front().timex, "set", "not resolved"))};
    }
  }
  return Found{p, end, "set", one(point_value(timex, "set", "not resolved"))};
}

// A range of clock times at q after 每天 or 每晚 (started at p) is that span of
// every day: (T15,T17,PT2H). A range that names a date (每天三点到明天五点) is no
// span of every day.
std::optional<Found> Grammar::daily_range(std::size_t p, std::size_t q) const {
  auto f = range(at(q) == U'的' ? q + 1 : spaces(q));
  if (!f || f->type != "timerange" || f->values.empty()) return std::nullopt;
  return Found{p, f->end, "set", one(point_value(str_of(f->values.front(), "timex"), "set", "not resolved"))};
}

// 现在, 眼下, 马上, 刚刚: the reference itself.
// 眼下 is also "below the eye": not where 眼 closes a word for an eye (左眼下,
// 双眼下有黑眼圈, 眯眼下看) nor before 方 (眼下方).
// 马上 and 立刻 are adverbs ("at once": 马上出发) and stand for a time only
// before one (马上一年了, 马上就三点): what follows them decides.
std::optional<Found> Grammar::now_word(std::size_t p) const {
  auto m = match(w_.now_words, p);
  if (!m) return std::nullopt;
  if (t_.compare(p, 2, U"眼下") == 0 &&
      ((p > 0 && std::u32string_view(U"左右双雙两兩单單独獨肉睁睜闭閉眯瞇").find(t_[p - 1]) != npos) || at(p + 2) == U'方'))
    return std::nullopt;
  // 当下 is also 当 ("when") before a word that begins with 下: 当下载完成,
  // 当下雨时, 当下一个, 当下午三点.
  if ((t_[p] == U'当' || t_[p] == U'當') && at(p + 1) == U'下' &&
      w_.begin_after_dang.find(at(p + 2)) != std::u32string::npos)
    return std::nullopt;
  // 此刻 is also 此 ending a word and 刻 beginning the next: 如此刻骨铭心, 因此刻意.
  if (t_[p] == U'此' && at(p + 1) == U'刻' &&
      ((p > 0 && w_.words_ending_in_ci.find(t_[p - 1]) != std::u32string::npos) ||
       w_.words_beginning_with_ke.find(at(p + 2)) != std::u32string::npos))
    return std::nullopt;
  if (*m.value == "FUTURE_REF") {
    std::size_t q = p + m.length;
    while (q < t_.size() && std::u32string_view(U"就要又到是快").find(t_[q]) != npos) ++q;
    if (!duration(q) && !point(q)) return std::nullopt;
  }
  return Found{p, p + m.length, "datetime", one(point_value(*m.value, "datetime", format_datetime(ref_)))};
}

}  // namespace tavin::zh::datetime
