// The Chinese date-time grammar over one folded sentence: rules that accept
// dates, times, durations and sets (date_rules.cc, time_rules.cc,
// duration_rules.cc), rules that join them into date-times, ranges and
// modified spans (range_rules.cc), and the resolution of what they accept
// against the reference time (resolve.cc).
//
//   const Sentence sentence(U"明天下午5:00");
//   Integers ints(sentence);
//   Grammar g(sentence.text().grammar(), ints, reference);
//   for (const Found& f : g.run()) ...   // {0, 8, "datetime", [{"timex": "2016-11-08T17:00", ...}]}
//
// Each rule takes a position and returns what it accepted with the position
// after it, or nullopt; rules never look further back than one character, so
// the whole run is linear in the length of the sentence.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zh/datetime/internal/calendar_math.h"
#include "core/zh/datetime/internal/numbers.h"
#include "core/zh/datetime/internal/words.h"
#include "core/zh/resolution.h"

namespace tavin::zh::datetime {

template <class T>
struct Parsed {
  T value;
  std::size_t end = 0;  // one past the last accepted character
};

// A date or a span of days as written.
struct DateX {
  enum class Kind {
    day,            // 2016年11月7日, 10月12号, 29日, 明天
    weekday,        // 周三 with no week: XXXX-WXX-3
    month,          // 2018年10月, 3月, 上个月
    year,           // 2009年, 明年
    week,           // 下下周: 2017-W14
    weekend,        // 这周末: 2017-W12-WE
    span,           // an interval computed as it is read: 上半年, 前1周
    decade,         // 九十年代, 十九世纪七十年代
    season,         // 今年夏天 (not resolved)
    month_week,     // 十月的第一周: XXXX-10-W01
    month_weekday,  // 四月的最后一个星期一: XXXX-04-WXX-1-#5
    holiday,        // [<year>] 春节, 国庆节: dated by the calendar
    part,           // 3月下旬, 今年年底, 月初: days of a month or months of a year, with a Mod
  };
  Kind kind = Kind::day;
  int y = 0, m = 0, d = 0;  // as written, 0 where not written
  bool concrete = false;    // read against the reference (明天, 上周三): the timex is the date itself
  int wd = 0;               // weekday 1..7
  int nth = 0;              // month_week: 1..5; month_weekday: 1..5 or -1 for the last
  bool lunar = false;
  bool to_today = false;    // 今年 on its own stands for the year up to today
  Day s{}, e{};             // span: [s, e)
  std::string timex;        // span, season: the timex as it stands
  Unit unit = Unit::day;    // span: the unit its duration is spelled in
  int decade = 0, century = 0;  // decade: 0..9; century 1.. when written (十九世纪 is 19)
  const void* holiday = nullptr;  // holiday: the calendar's Holiday
  const PartOf* part = nullptr;   // part: which days or months; `unit` says of a month or of a year
  bool of_decade = false;         // part: of a decade or a century (`part` in its tenths)
};

// One reading of a date against the reference: its timex and its days.
struct DateAlt {
  std::string timex;
  std::optional<Day> s;  // nullopt: not resolved (2019年2月29日)
  std::optional<Day> e;  // the day after the last one
  bool lunar = false;
};

// A clock reading as written.
struct ClockX {
  int h = 0;
  int mi = -1, s = -1;     // -1 where not written
  bool ambiguous = false;  // 9点, 8:00: morning or evening
  int before = 0;          // minutes short of the hour written (差五分三点: h 2, mi 55, before 5)
  bool day_end = false;    // 24点, 24:00: the end of the day, held as 00:00 (a date before moves to the next day)
};

struct ClockAlt {
  std::string timex;  // "T17:00"
  int seconds = 0;    // since midnight
};

// What stands for the time of a day: a clock, or a part of the day (上午).
struct TimeX {
  std::optional<ClockX> clock;
  std::string part;  // day part code when there is no clock: "MO"
};

// A date, a time of day, or both.
struct PointX {
  std::optional<DateX> date;
  std::optional<TimeX> time;
  bool day_after_start = false;  // a range's end on the day after its start's (到次日凌晨两点)
};

// A length of time: amounts per unit, year to second.
struct DurationX {
  double amount[7] = {0, 0, 0, 0, 0, 0, 0};  // Unit order
  Unit largest = Unit::second;
  Unit smallest = Unit::year;
  // "more" for a count that says more than it (10多分钟, 十几天), "approx"
  // for a pair of counts (三四天: the smaller kept); nullptr for an exact one
  const char* mod = nullptr;
};

// A finding with its resolved values, ready to become a Result.
struct Found {
  std::size_t start = 0, end = 0;  // [start, end)
  std::string type;                // "date", "daterange", ...
  Value::List values;
};

class Grammar {
 public:
  Grammar(std::u32string_view folded, const Integers& ints, Instant reference);
  // Returns every finding of the sentence, left to right, none overlapping.
  std::vector<Found> run() const;

  // range_rules.cc
  std::optional<Found> longest_at(std::size_t p) const;

 private:
  // Primitives.
  char32_t at(std::size_t p) const { return p < t_.size() ? t_[p] : U'\0'; }
  // The primitives are asked at nearly every step of every rule: inline.
  std::size_t word(std::size_t p, std::u32string_view w) const {  // the end, or npos
    if (w.empty()) return p;
    if (p >= t_.size() || t_[p] != w[0]) return std::u32string_view::npos;  // most words fail at the first character
    return t_.compare(p, w.size(), w) == 0 ? p + w.size() : std::u32string_view::npos;
  }
  std::size_t spaces(std::size_t p) const {
    while (p < t_.size() && (t_[p] == U' ' || t_[p] == U'\t')) ++p;
    return p;
  }
  const Integer* integer(std::size_t p) const { return ints_.at(p); }
  std::optional<Integer> small_number(std::size_t p) const {  // a number, or a small Chinese one
    if (const Integer* n = integer(p)) return *n;
    if (p < t_.size() && is_chinese_numeral(t_[p])) return ints_.small_chinese_number(p);
    return std::nullopt;
  }
  template <class T>
  typename WordTable<T>::Match match(const WordTable<T>& table, std::size_t p) const {
    return table.match(t_, p);
  }
  bool starts_number(std::size_t p) const {  // whether `p` begins a number rather than continues one
    if (p >= t_.size() || p == 0) return p < t_.size();
    const char32_t before = t_[p - 1];
    if (before >= U'0' && before <= U'9') return false;
    return !(is_chinese_numeral(t_[p]) && is_chinese_numeral(before));
  }

  // date_rules.cc
  std::optional<Parsed<DateX>> date(std::size_t p) const;
  std::optional<Parsed<DateX>> numeric_date(std::size_t p) const;
  std::optional<Parsed<DateX>> written_date(std::size_t p) const;
  std::optional<Parsed<int>> year(std::size_t p) const;  // remembered: year_at() reads
  std::optional<Parsed<int>> year_at(std::size_t p) const;
  std::optional<Parsed<int>> month(std::size_t p, bool* lunar) const;
  std::optional<Parsed<int>> day_of_month(std::size_t p, bool after_month, bool* lunar) const;
  std::optional<Parsed<DateX>> relative_date(std::size_t p) const;
  std::optional<Parsed<DateX>> neighbouring_days(std::size_t p) const;
  std::optional<Parsed<DateX>> week_date(std::size_t p) const;
  std::optional<Parsed<DateX>> half_of_now(std::size_t p) const;
  std::optional<Parsed<DateX>> decade(std::size_t p) const;
  std::optional<Parsed<DateX>> holiday(std::size_t p) const;
  std::optional<Parsed<DateX>> working_day(std::size_t p) const;
  std::optional<Parsed<DateX>> holiday_period(const DateX& holiday, std::size_t q) const;
  std::optional<Parsed<DateX>> year_part(std::size_t p, int y) const;
  std::optional<Parsed<DateX>> year_ordinal_part(std::size_t q, int y) const;
  std::optional<Parsed<DateX>> year_edge_part(std::size_t q, int y) const;
  std::optional<Parsed<DateX>> month_part(std::size_t p, const DateX& month) const;
  std::optional<Parsed<DateX>> part_of(std::size_t p, const DateX& base) const;
  std::optional<Parsed<DateX>> part_of_now(std::size_t p) const;
  std::optional<Parsed<DateX>> season(std::size_t p) const;
  std::optional<Parsed<int>> weekday_name(std::size_t p) const;  // 周三 -> 3
  int two_digit_year(int yy) const;
  bool two_digit_year_context(std::size_t q, int y) const;

  // resolve.cc
  std::vector<DateAlt> resolve(const DateX& d) const;
  std::vector<ClockAlt> clock_alts(const ClockX& c) const;

  // time_rules.cc
  // `qualified`: a part of the day or a date comes before (下午三时)
  std::optional<Parsed<ClockX>> clock(std::size_t p, bool qualified = false) const;
  std::optional<Parsed<TimeX>> time(std::size_t p, bool after_date = false) const;
  std::optional<Parsed<const DayPart*>> day_part(std::size_t p) const;
  std::optional<Parsed<TimeX>> short_part_clock(std::size_t p) const;
  // Whether the digits at `p` are an hour with 点 and three or more digits
  // after it (1点2003), which no rule reads: see run().
  bool decimal_without_clock(std::size_t p) const;
  static ClockX with_part(ClockX c, const DayPart& part);
  std::optional<Parsed<int>> minutes_short(std::size_t q) const;
  std::optional<Parsed<ClockX>> clock_short_of(std::size_t q) const;
  static ClockX short_of(ClockX c, int minutes);

  // duration_rules.cc
  std::optional<Parsed<DurationX>> duration(std::size_t p) const;  // remembered: duration_at() reads
  std::optional<Parsed<DurationX>> duration_at(std::size_t p) const;
  std::optional<Parsed<DurationX>> few_units(std::size_t p) const;
  int rough_pair_with_liang(std::size_t p) const;
  std::optional<Parsed<DurationX>> days_within(std::size_t p) const;
  std::optional<Found> day_part_range(std::size_t p, std::size_t q) const;
  std::optional<Found> duration_found(std::size_t p) const;
  std::optional<Found> relative_to_now(std::size_t p) const;
  std::optional<Found> calendar_neighbour(std::size_t p, const Parsed<DurationX>& d, int sign) const;
  std::optional<Found> duration_from_now(std::size_t p) const;
  bool spent_before(std::size_t p) const;
  std::optional<Found> point_from_now(std::size_t p, const DurationX& d, int sign, std::size_t end) const;
  std::optional<Found> passing_from_now(std::size_t p) const;
  std::optional<Found> window_from_now(std::size_t start, const Parsed<DurationX>& d, int sign, bool from_now) const;
  bool within_is_a_length(std::size_t p, std::size_t e) const;
  std::optional<Found> daily_range(std::size_t p, std::size_t q) const;
  std::optional<Found> set(std::size_t p) const;
  std::optional<Found> holiday_set(std::size_t p) const;
  std::optional<Found> dates_of_every(std::size_t p) const;
  std::optional<Found> now_word(std::size_t p) const;

  // range_rules.cc
  // Remembered: point_at() reads. The answer lives in the memo, valid until
  // point() reads a position it does not hold; a caller that asks again
  // for another position while it still reads this one takes a copy.
  const std::optional<Parsed<PointX>>& point(std::size_t p) const;
  std::optional<Parsed<PointX>> point_at(std::size_t p) const;
  std::optional<Found> point_found(std::size_t start, const Parsed<PointX>& pt) const;
  bool evening_midnight(std::size_t p, const Parsed<TimeX>& t) const;
  const DayPart* tail_part(std::size_t p, const Parsed<PointX>& point) const;
  std::optional<Found> range(std::size_t p) const;
  std::optional<Found> months_said_once(std::size_t p) const;  // date_rules.cc
  std::optional<Parsed<PointX>> bare_year(std::size_t p, bool after_year) const;
  std::optional<Found> up_to_today(std::size_t p, const DateX& date, std::size_t q) const;
  // A point with the word that makes it a bound: 2018年以前, 自去年以来.
  struct Bounded {
    std::size_t start = 0, end = 0;
    Mod mod = Mod::none;
    PointX point;
  };
  // One bound of a range, for one reading of its point.
  struct Bound {
    std::string timex;  // the point's
    Instant at;         // a clock alone counts from the epoch's day
    bool lunar = false;
    bool point = true;  // false: the bound is the start or the end of a longer date (2019年以后)
  };
  std::optional<Bounded> bounded_point(std::size_t p) const;
  std::optional<std::pair<std::string, std::vector<Bound>>> bounds_of(const PointX& x, Mod mod) const;
  std::optional<std::pair<std::string, std::vector<Bound>>> part_bounds(const PointX& x, Mod mod) const;
  std::optional<Found> modified(const std::optional<Bounded>& b) const;
  std::optional<Found> two_bounds(std::size_t p, const std::optional<Bounded>& first) const;
  std::optional<Found> since_now(std::size_t p) const;
  std::optional<Found> approximate(std::size_t p) const;
  std::optional<Found> join(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const;
  std::optional<Found> join_dates(std::size_t start, DateX x, DateX y, std::size_t end) const;
  std::optional<Found> join_decades(std::size_t start, DateX x, const DateX& y, std::size_t end) const;
  std::optional<Found> join_spans(std::size_t start, const DateX& x, DateX y, std::size_t end) const;
  std::optional<Found> join_calendar_dates(std::size_t start, const DateX& x, const DateX& y, std::size_t end) const;
  std::optional<Found> join_clocks(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const;
  std::optional<DateAlt> end_day_of(const PointX& a, const DateX& b, const DateAlt& da) const;
  DateX start_day_of(const PointX& a) const;
  std::optional<DateAlt> end_day_for(const PointX& a, const PointX& b, const DateAlt& da) const;
  std::optional<Parsed<PointX>> range_end(std::size_t s, const Parsed<PointX>& first) const;
  std::optional<Found> range_around_verb(std::size_t p, const PointX& a, std::size_t r) const;
  std::optional<Found> join_parts(std::size_t start, const PointX& a, const PointX& b, std::size_t end) const;
  std::optional<Found> range_from_now(std::size_t p, std::size_t q) const;
  std::optional<Found> range_from_now_to_part(std::size_t p, const Parsed<PointX>& b) const;
  std::optional<Found> decade_range(std::size_t p, std::size_t q, int century) const;
  std::optional<Found> weekday_range(std::size_t start, const DateX& x, const DateX& y, std::size_t end) const;

  // seasons (date_rules.cc, range_rules.cc): 早春 深秋 冬日 alone or after
  // a year `y` (0: none said), and ranges of seasons (1930年冬到1931年春)
  std::optional<Parsed<DateX>> season_part(std::size_t p, int y) const;
  std::optional<Parsed<DateX>> season_of_near_year(std::size_t p) const;  // 今冬, 明春
  // Every word of those two has a season's character first or second (冬日, 早春, 今冬):
  // a test cheaper than their tables, asked first at every position.
  bool near_season_char(std::size_t p) const {
    const auto season = [](char32_t c) { return c == U'春' || c == U'夏' || c == U'秋' || c == U'冬'; };
    return season(at(p)) || season(at(p + 1));
  }
  std::optional<Found> join_seasons(std::size_t start, const DateX& x, DateX y, std::size_t end) const;

  // range_rules.cc: 公元前221年10月, 公元前221年至前206年: what run() passes over
  std::size_t skip_before_common_era(std::size_t q) const;
  // range_rules.cc: 今天24点 is 明天00:00; false where the date cannot move a day (a holiday)
  bool to_next_day(DateX& d) const;
  // range_rules.cc: years with no 年 before a noun (1997至1998全国排球联赛), numbers after 数字
  bool numbers_said_before(std::size_t q) const;
  bool year_span_noun_ahead(std::size_t e) const;
  // range_rules.cc: 从现在到明天, 现在至年底: from today to a date
  std::optional<Found> now_to_date(std::size_t p, const DateX& date, std::size_t end) const;
  // range_rules.cc: 除夕午夜, 元旦零点: the 00:00 that opens a year
  std::optional<Parsed<PointX>> new_year_midnight(const Parsed<DateX>& d) const;

  // anaphora (date_rules.cc): the date the text has named last, which 次日,
  // 同年 and 当月 count from. run() sets it after each finding that names
  // one; 0 where the date leaves that unit open (3月5日: no year).
  struct Anchor {
    int y = 0, m = 0, d = 0;
  };
  std::optional<Parsed<const Anaphora*>> anaphora_at(std::size_t p, char unit) const;
  std::optional<Parsed<DateX>> anaphoric_date(std::size_t p) const;
  std::optional<Parsed<int>> anaphoric_year(std::size_t p) const;
  std::optional<Parsed<PointX>> anaphoric_day_part(std::size_t p) const;
  void note_anchor(const Found& f) const;
  // Whether an anaphoric word may begin at `p`: asked first, inline, at every position
  bool may_be_anaphora(std::size_t p) const { return anchor_ && w_.anaphora_firsts.contains(at(p)); }
  mutable std::optional<Anchor> anchor_;

  std::u32string_view t_;
  const Integers& ints_;
  const Words& w_;
  Instant ref_;
  Day today_;

  // Several rules read the point, the duration or the year at the same
  // position (the point itself, its modifier, a range starting there, what
  // lies that far from now, a holiday after a year); the last few answers
  // are kept so each is read once. A
  // Grammar serves one sentence on one thread.
  template <class T>
  struct Memo {
    std::size_t p = static_cast<std::size_t>(-1);
    std::optional<Parsed<T>> value;
  };
  mutable std::array<Memo<PointX>, 4> point_memo_{};
  mutable std::size_t point_next_ = 0;
  mutable Memo<DurationX> duration_memo_{};
  mutable Memo<int> year_memo_{};
};

// Returns the timex and seconds of `d` as durations print them: "P1Y3M", 41071820.
std::string duration_timex(const DurationX& d);
double duration_seconds(const DurationX& d);
// Returns a number in the shortest form that reads back: 3.5 -> "3.5", 2 -> "2".
std::string number_text(double v);

// Returns the list of the one value `m`, moved in (a braced list would copy it).
inline Value::List one(Value::Map m) {
  Value::List l;
  l.reserve(1);
  l.emplace_back(std::move(m));
  return l;
}

// Map entries in the order resolutions list them.
Value::Map point_value(std::string timex, std::string type, std::string value, bool lunar = false);
Value::Map range_value(std::string timex, std::string type, std::string start, std::string end);

}  // namespace tavin::zh::datetime
