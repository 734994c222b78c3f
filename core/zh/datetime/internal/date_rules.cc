// Rules that accept dates and spans of days: numeric dates, written dates
// (年 月 日), days and years named relative to today, weeks, halves,
// quarters, decades.
#include <algorithm>
#include <cctype>

#include "core/text/utf.h"
#include "core/zh/datetime/calendar/calendar.h"
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

// A Chinese character (the unified ideographs and their extensions).
bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

constexpr std::size_t npos = std::u32string_view::npos;
using std::chrono::days;

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

template <class T>
void keep_longest(std::optional<Parsed<T>>& best, std::optional<Parsed<T>> next) {
  if (next && (!best || next->end > best->end)) best = std::move(next);
}

template <class T>
void keep_longest(std::optional<Parsed<T>>& best, Parsed<T> next) {
  keep_longest(best, std::optional<Parsed<T>>(std::move(next)));
}

DateX span(Day s, Day e, std::string timex, Unit unit = Unit::day) {
  DateX x;
  x.kind = DateX::Kind::span;
  x.s = s;
  x.e = e;
  x.timex = std::move(timex);
  x.unit = unit;
  return x;
}

std::string interval_timex(Day s, Day e, Unit unit) {
  return "(" + format_date(s) + "," + format_date(e) + "," + span_timex(s, e, unit) + ")";
}

DateX concrete_day(Day d) {
  DateX x;
  x.kind = DateX::Kind::day;
  x.concrete = true;
  x.s = d;
  x.y = year_of(d);
  x.m = month_of(d);
  x.d = day_of(d);
  return x;
}

// The numbers of a numeric date, at most three, held in place: numeric_date
// is tried at every number, where a vector would be allocated and freed.
struct DateParts {
  const Integer* items[3] = {nullptr, nullptr, nullptr};
  std::size_t n = 0;
  std::size_t size() const { return n; }
  void push_back(const Integer* i) { items[n++] = i; }
  const Integer* operator[](std::size_t i) const { return items[i]; }
};

}  // namespace

int Grammar::two_digit_year(int yy) const {
  const int this_year = year_of(today_);
  return 2000 + yy <= this_year + 20 ? 2000 + yy : 1900 + yy;
}

std::optional<Parsed<DateX>> Grammar::date(std::size_t p) const {
  std::optional<Parsed<DateX>> best;
  if (may_be_anaphora(p)) keep_longest(best, anaphoric_date(p));
  keep_longest(best, numeric_date(p));
  keep_longest(best, written_date(p));
  keep_longest(best, relative_date(p));
  keep_longest(best, neighbouring_days(p));
  keep_longest(best, week_date(p));
  keep_longest(best, half_of_now(p));
  keep_longest(best, decade(p));
  keep_longest(best, holiday(p));
  keep_longest(best, part_of_now(p));
  keep_longest(best, season(p));
  if (near_season_char(p)) {
    keep_longest(best, season_part(p, 0));
    keep_longest(best, season_of_near_year(p));
  }
  keep_longest(best, working_day(p));
  return best;
}

// 下个工作日, 上一个工作日: the next or last day from Monday to Friday. A
// working day is a weekday: the make-up working days and the holidays the
// State Council moves each year are not modelled. Avoids: 工作日 alone (a
// kind of day), 三个工作日 (a count).
std::optional<Parsed<DateX>> Grammar::working_day(std::size_t p) const {
  int sign = 0;
  if (at(p) == U'下') sign = 1;
  else if (at(p) == U'上') sign = -1;
  else return std::nullopt;
  std::size_t q = p + 1;
  if (at(q) == U'一') ++q;
  if (at(q) == U'个' || at(q) == U'個') ++q;
  auto w = match(w_.working_day_words, q);
  if (!w) return std::nullopt;
  Day d = today_;
  do d += days{sign};
  while (iso_weekday(d) > 5);
  if (!in_range(d)) return std::nullopt;
  return Parsed<DateX>{concrete_day(d), q + w.length};
}

// After a month or a year: [的] 上旬 | 中旬 | 下旬 | 初 | 底 | 末 (of a month),
// 初 | 底 | 末 | 年初 | 年中 | 年底 (of a year): 3月下旬, 本月底, 这个月月底,
// 2024年底, 今年年初, 明年初. Avoids: 正月初一 and 八月初三 (初 before a
// numeral is a lunar day), 2024年中国 (a bare 中 after a year is no part of it).
std::optional<Parsed<DateX>> Grammar::part_of(std::size_t p, const DateX& base) const {
  std::size_t q = p;
  if (at(q) == U'的') q = spaces(q + 1);
  const bool of_decade = base.kind == DateX::Kind::decade;
  const bool of_year = base.kind == DateX::Kind::year;
  auto m = match(of_decade ? w_.decade_parts : of_year ? w_.year_parts : w_.month_parts, q);
  if (!m) return std::nullopt;
  const std::size_t end = q + m.length;
  if (t_[end - 1] == U'初' && (is_digit(at(end)) || is_chinese_numeral(at(end)))) return std::nullopt;
  if (of_decade && m.length == 1 && match(w_.not_after_decade_part, end)) return std::nullopt;
  DateX x = base;
  x.kind = DateX::Kind::part;
  x.of_decade = of_decade;
  x.unit = of_year || of_decade ? Unit::year : Unit::month;
  x.part = m.value;
  x.to_today = false;
  return Parsed<DateX>{x, end};
}

// 月初 月底 上旬 下旬 (of this month) and 年初 年底 (of this year). Avoids:
// 第一年初 and 三个月底 (the part of a counted year or month), 某个月中某一天
// and 一年中 (a bare 月中 or 年中 says "in a month", "in a year").
std::optional<Parsed<DateX>> Grammar::part_of_now(std::size_t p) const {
  const char32_t c = at(p);
  if (!(c == U'年' || c == U'月' || c == U'上' || c == U'中' || c == U'下')) return std::nullopt;
  if (p > 0) {
    const char32_t b = t_[p - 1];
    // (当月初, 当年底: of the month or year told of, not today's)
    if (is_digit(b) || is_chinese_numeral(b) || std::u32string_view(U"个個每某几幾整全半哪那这這第当當").find(b) != npos)
      return std::nullopt;
  }
  if (at(p + 1) == U'中' && (at(p) == U'年' || at(p) == U'月')) return std::nullopt;
  DateX base;
  base.concrete = true;
  base.y = year_of(today_);
  base.m = month_of(today_);
  if (at(p) == U'年') {
    base.kind = DateX::Kind::year;
  } else {
    base.kind = DateX::Kind::month;
  }
  auto r = part_of(p, base);
  if (!r || r->end - p < 2) return std::nullopt;  // a bare 初 or 底 is no part of anything
  return r;
}

// 春天 夏季 秋天 冬季 on their own: a season of no year said.
std::optional<Parsed<DateX>> Grammar::season(std::size_t p) const {
  auto s = match(w_.seasons, p);
  if (!s) return std::nullopt;
  DateX x;
  x.kind = DateX::Kind::season;
  x.timex = *s.value;
  return Parsed<DateX>{x, p + s.length};
}

// 2016-11-07, 2016/11/07, 2016.11.07, 12-11-10 (year first); 1/2/2020 (day,
// month, year); 12/1 (month, day). Avoids: 888-000-9999 and 192.168.255.255
// (no year of two or four digits, no month 1..12), 5.3 and 3.15元 (a dot
// needs a year), and a date read out of the middle of a longer number.
std::optional<Parsed<DateX>> Grammar::numeric_date(std::size_t p) const {
  if (!starts_number(p)) return std::nullopt;
  // (a colon after a word is a label's: 日期:2008.02.23; after a digit it joins a clock)
  if (p > 0 && (t_[p - 1] == U'.' || t_[p - 1] == U'/' || (t_[p - 1] == U':' && p > 1 && is_digit(t_[p - 2]))))
    return std::nullopt;
  // -0001-12-31: a minus before the year, a year before the common era (after a digit, - joins a range)
  if (p > 0 && t_[p - 1] == U'-' && (p == 1 || !is_digit(t_[p - 2]))) return std::nullopt;
  DateParts parts;
  char32_t sep = 0;
  std::size_t q = p;
  while (parts.size() < 3) {
    const Integer* n = integer(q);
    if (!n || n->chinese || n->digits == 0) break;
    parts.push_back(n);
    q = n->end;
    const char32_t c = at(q);
    // 2019 07 05: spaces part a date only after a year of four digits
    const bool space = c == U' ' && parts.size() < 3 && parts[0]->digits == 4 && (!sep || sep == U' ') &&
                       is_digit(at(q + 1)) && integer(q + 1) && integer(q + 1)->digits == 2;
    if (parts.size() == 3 || !(c == U'-' || c == U'/' || c == U'.' || space) || (sep && c != sep) ||
        !is_digit(at(q + 1)))
      break;
    sep = c;
    ++q;
  }
  if (sep == U' ' && parts.size() < 3) return std::nullopt;
  if (parts.size() < 2 || is_digit(at(q)) || at(q) == U':' || (at(q) == sep && is_digit(at(q + 1))))
    return std::nullopt;
  // 4/5G, 3.5mm, 2/3a: a number of a name or a measure, not a date
  const auto letter = [](char32_t c) { return c < 0x80 && std::isalpha(static_cast<unsigned char>(c)); };
  if (letter(at(q)) || (p > 0 && letter(t_[p - 1]))) return std::nullopt;
  DateX x;
  const auto fits = [](const Integer* n, int lo, int hi) { return n->digits <= 2 && n->value >= lo && n->value <= hi; };
  if (parts.size() == 3) {
    // The orders: year first (2016-11-07, 2016/11/7, 2016.11.07, 2016 11 07,
    // and with two digits each, 12-11-10 and 07.05.19); four-digit year last,
    // day first (3-7-2019, 07.05.2019, 1/2/2020), or month first where the
    // day-first reading cannot be a date (12/25/2019).
    const Integer *a = parts[0], *b = parts[1], *c = parts[2];
    if (a->digits == 4 && fits(b, 1, 12) && fits(c, 1, 31)) {
      x.y = static_cast<int>(a->value);
    } else if (a->digits == 2 && sep != U' ' && fits(b, 1, 12) && fits(c, 1, 31)) {
      x.y = two_digit_year(static_cast<int>(a->value));
    } else if (c->digits == 4 && fits(a, 1, 31) && fits(b, 1, 12)) {
      x.y = static_cast<int>(c->value);
      x.m = static_cast<int>(b->value);
      x.d = static_cast<int>(a->value);
      if (x.y < kFirstYear) return std::nullopt;
      return Parsed<DateX>{x, q};
    } else if (c->digits == 4 && fits(a, 1, 12) && fits(b, 13, 31)) {
      x.y = static_cast<int>(c->value);
      x.m = static_cast<int>(a->value);
      x.d = static_cast<int>(b->value);
      if (x.y < kFirstYear) return std::nullopt;
      return Parsed<DateX>{x, q};
    } else if (sep == U'/' && c->digits == 2 &&
               ((fits(a, 1, 31) && fits(b, 1, 12)) || (fits(a, 1, 12) && fits(b, 13, 31)))) {
      // 1/1/99, 07/20/54: a two-digit year last where it cannot come first,
      // read as a four-digit one last is (day first, else month first)
      const bool day_first = fits(b, 1, 12);
      x.y = two_digit_year(static_cast<int>(c->value));
      x.m = static_cast<int>(day_first ? b->value : a->value);
      x.d = static_cast<int>(day_first ? a->value : b->value);
      return Parsed<DateX>{x, q};
    } else {
      return std::nullopt;
    }
    if (x.y < kFirstYear) return std::nullopt;
    x.m = static_cast<int>(b->value);
    x.d = static_cast<int>(c->value);
    return Parsed<DateX>{x, q};
  }
  // 3.1日 and 3.15号: a dot between month and day where 日 says it is a date
  const bool dot_day = sep == U'.' && (at(q) == U'日' || at(q) == U'号' || at(q) == U'號') &&
                       !(at(q + 1) == U'志' || at(q + 1) == U'记' || at(q + 1) == U'記' || at(q + 1) == U'元');
  if ((sep != U'/' && !dot_day) || !fits(parts[0], 1, 12) || !fits(parts[1], 1, 31)) return std::nullopt;
  // 3/4英寸, 1/2杯: a fraction before a measure
  if (sep == U'/' && match(w_.measures_after_fraction, q)) return std::nullopt;
  x.m = static_cast<int>(parts[0]->value);
  x.d = static_cast<int>(parts[1]->value);
  return Parsed<DateX>{x, dot_day ? q + 1 : q};
}

std::optional<Parsed<int>> Grammar::year(std::size_t p) const {
  if (year_memo_.p != p) {
    year_memo_.value = year_at(p);
    year_memo_.p = p;
  }
  return year_memo_.value;
}

// <year>年: 2016年, 二〇一六年, 2008 年; two digits with a leading zero or
// before a month (07年, 18年10月); an era year (康熙三年, 民国元年). Avoids:
// 10年 and 十年 (ten years: a count), 99999年 and 0年, 公元前500年.
std::optional<Parsed<int>> Grammar::year_at(std::size_t p) const {
  if (may_be_anaphora(p))
    if (auto y = anaphoric_year(p)) return y;
  for (const auto& [w, unused] : w_.not_years_before.words())
    if (p >= w.size() && t_.compare(p - w.size(), w.size(), w) == 0) return std::nullopt;
  if (const std::size_t len = calendar::era_prefix(t_.substr(p)); len > 0) {
    if (const calendar::Era* era = calendar::find_era(t_.substr(p, len))) {
      std::size_t q = p + len;
      int n = 0;
      if (at(q) == U'元') {
        n = 1;
        ++q;
      } else if (auto k = small_number(q)) {
        n = static_cast<int>(k->value);
        q = k->end;
      }
      if (n >= 1 && at(q) == U'年') {
        const int y = era->first_year + n - 1;
        if (y >= kFirstYear && y <= kLastYear) return Parsed<int>{y, q + 1};
      }
    }
  }
  // 公元1年, 公元2021年: any year of the common era
  if (std::size_t e = word(p, U"公元"); e != npos) {
    const Integer* n = integer(spaces(e));
    if (n && n->value >= kFirstYear && n->value <= kLastYear && at(spaces(n->end)) == U'年')
      return Parsed<int>{static_cast<int>(n->value), spaces(n->end) + 1};
    return std::nullopt;
  }
  const Integer* n = integer(p);
  if (!n || !starts_number(p)) return std::nullopt;
  const std::size_t q = spaces(n->end);
  if (at(q) != U'年') return std::nullopt;
  if (n->digits == 4 && n->value >= kFirstYear) return Parsed<int>{static_cast<int>(n->value), q + 1};
  // 两千零九年, 二千零一十年: a year in Chinese numerals with their scales, the 零 saying it is one
  if (n->chinese && n->digits == 0 && n->value >= 1000 && n->value <= 2999 &&
      t_.substr(p, n->end - p).find_first_of(U"零〇") != std::u32string_view::npos)
    return Parsed<int>{static_cast<int>(n->value), q + 1};
  if (n->digits == 2) {
    const bool leading_zero = t_[p] == U'0' || t_[p] == U'零' || t_[p] == U'〇';
    const int y = two_digit_year(static_cast<int>(n->value));
    bool lunar = false;
    // (实行了13年的, 经过20年的: a count after a verb, whatever follows it)
    const bool after_verb = p > 0 && std::u32string_view(U"了过過这這那近约約达達满滿共历歷逾长長整足").find(t_[p - 1]) != npos;
    if (leading_zero || month(spaces(q + 1), &lunar) || (!after_verb && two_digit_year_context(q + 1, y)))
      return Parsed<int>{y, q + 1};
    // 九八年, 二〇年, 一九年: Chinese digits written one by one count nothing,
    // so they name a year; two neighbouring ones and 三五 are a rough count
    // (三四年, 八九年, 三五年)
    const int a = static_cast<int>(n->value / 10), b = static_cast<int>(n->value % 10);
    if (n->chinese && b != a + 1 && n->value != 35) return Parsed<int>{y, q + 1};
  }
  return std::nullopt;
}

// After <NN>年: what makes two digits a year rather than a count of years:
// a part of the year (21年上半年, 98年底, 21年第一季度, 21年Q1), a holiday
// (21年春节), or 的 and a thing of that year (21年的销量, 98年的冬天), for a
// year no later than next year. Avoids: 10年的经验 and 30年的历史 (a length
// of time: the nouns that a count of years qualifies are listed in the data),
// 工期10年 (no context).
bool Grammar::two_digit_year_context(std::size_t q, int y) const {
  if (y > year_of(today_) + 1 || y < year_of(today_) - 40) return false;
  if (calendar::holiday_prefix(t_.substr(q)) > 0) return true;
  if (at(q) == U'的') {
    const std::size_t r = spaces(q + 1);
    if (match(w_.seasons, r)) return true;
    if (r >= t_.size() || match(w_.counted_year_nouns, r)) return false;
    const char32_t c = t_[r];
    // 21年的 and then a noun, not a number or a word of time (10年的3倍, 10年的时间)
    return !(is_digit(c) || is_chinese_numeral(c) || w_.may_anchor(c) || c < 0x80);
  }
  for (std::u32string_view w : {U"上半年", U"下半年", U"前半年", U"后半年", U"年底", U"年初", U"年末", U"年中", U"底", U"初", U"末"})
    if (word(q, w) != npos) return true;
  if (at(q) == U'第' || at(q) == U'q') return year_part(q, y).has_value();
  return false;
}

// <1..12>月: 11月, 十一月, 12 月份; 正月 and 腊月 (lunar). Avoids: 13月, 两个月 (a count).
std::optional<Parsed<int>> Grammar::month(std::size_t p, bool* lunar) const {
  if (auto m = match(w_.lunar_months, p)) {
    *lunar = true;
    return Parsed<int>{*m.value, p + m.length};
  }
  const auto n = small_number(p);
  if (!n || n->value < 1 || n->value > 12 || (n->digits > 2)) return std::nullopt;
  // 两 counts and names no month: 两月有余 is two months, February is 二月
  if (at(p) == U'两' || at(p) == U'兩') return std::nullopt;
  std::size_t q = spaces(n->end);
  if (at(q) != U'月') return std::nullopt;
  ++q;
  if (at(q) == U'份') ++q;
  return Parsed<int>{static_cast<int>(n->value), q};
}

// <1..31>日 or 号: 7日, 十二号; after a month also 初一 (lunar) and a bare
// Chinese day (八月十五). Avoids: a bare 12号 with no month (a number plate,
// a size), 5日元 (yen), 三月五十 (no such day).
std::optional<Parsed<int>> Grammar::day_of_month(std::size_t p, bool after_month, bool* lunar) const {
  if (after_month && at(p) == U'初') {
    const auto n = small_number(p + 1);
    if (n && n->value >= 1 && n->value <= 10) {
      *lunar = true;
      return Parsed<int>{static_cast<int>(n->value), n->end};
    }
    return std::nullopt;
  }
  if (after_month && at(p) == U' ') {
    // 2001 年 12 月 1 日: a spaced day needs its 日
    const std::size_t q = spaces(p);
    const Integer* n = integer(q);
    if (!n || n->chinese) return std::nullopt;
    const char32_t c = at(spaces(n->end));
    if (!(c == U'日' || c == U'号' || c == U'號')) return std::nullopt;
    p = q;
  }
  // (三十二日, 四十号: no day, nor is the end of the number one)
  if (!starts_number(p)) return std::nullopt;
  const auto n = small_number(p);
  if (!n || n->value < 1 || n->value > 31 || n->digits > 2) return std::nullopt;
  // 两 counts and names no day: 两日 is two days, the 2nd is 二日
  if (at(p) == U'两' || at(p) == U'兩') return std::nullopt;
  // (2001 年 12 月 1 日: spaces between the numbers and their words, as some texts set them)
  const std::size_t mark = after_month && !n->chinese ? spaces(n->end) : n->end;
  const char32_t c = at(mark);
  if (c == U'日' || c == U'号' || c == U'號') {
    // a bare 12号 is a number (a plate, a size, a shirt) unless a time of that day follows: 20号晚上7点, 5号凌晨, 5号夜
    const bool night = at(mark + 1) == U'夜' && !w_.short_part_begins_word(t_, mark + 1);
    // 二十号见, 十五号开会, 三十号。: a day in Chinese numerals where no noun it numbers
    // follows, nor a quote that ends a name (天字一号”)
    const bool chinese_day = n->chinese && n->digits < 2 && c != U'日' &&
                             (mark + 1 >= t_.size() || std::u32string_view(U"，。；！？、,.;!? ").find(at(mark + 1)) != npos ||
                              match(w_.after_bare_chinese_day, mark + 1));
    if (!after_month && c != U'日' && !time(mark + 1, true) && match(w_.day_parts_after_date, mark + 1).length < 2 &&
        !night && !chinese_day)
      return std::nullopt;
    // 5日元 (yen), 日期, 日志 and 日记 (a log, a diary)
    if (c == U'日' && std::u32string_view(U"元期志记記誌").find(at(mark + 1)) != npos) return std::nullopt;
    // 三日游 (a three-day tour), 七日年化收益率 (a seven-day yield): a count of days,
    // where no month is said (5月1日游行 is a day)
    if (c == U'日' && !after_month &&
        (at(mark + 1) == U'游' || at(mark + 1) == U'遊' || word(mark + 1, U"年化") != npos))
      return std::nullopt;
    return Parsed<int>{static_cast<int>(n->value), mark + 1};
  }
  if (after_month && !n->chinese) {
    // 3月15发布: a day of one or two digits after a month, where what follows
    // cannot continue the number. Avoids: 3月15万 and 3月15个 (a count), 3月1.5.
    static constexpr std::u32string_view kContinues =
        U"万萬亿億千百个個元块塊%倍岁歲次人名家号號日天周週年月点點时時分秒小斤米克吨噸件张張本页頁期届屆位条條只台辆輛种種项項篇.:/-~,，";
    const char32_t next = at(n->end);
    if (kContinues.find(next) == npos && !(next < 0x80 && std::isalnum(static_cast<unsigned char>(next))))
      return Parsed<int>{static_cast<int>(n->value), n->end};
    // 5月1-3日: the first day of a range whose second one says 日
    if (next == U'-' || next == U'~') {
      std::size_t e = n->end + 1;
      while (is_digit(at(e)) && e - n->end <= 2) ++e;
      if (e > n->end + 1 && (at(e) == U'日' || at(e) == U'号' || at(e) == U'號'))
        return Parsed<int>{static_cast<int>(n->value), n->end};
    }
    return std::nullopt;
  }
  if (after_month && n->chinese && n->value <= 30) {
    // 八月十五 but not 三月五十万 or 五月三个
    if (is_chinese_numeral(c) || c == U'万' || c == U'个' || c == U'個' || c == U'岁' || c == U'元') return std::nullopt;
    return Parsed<int>{static_cast<int>(n->value), n->end};
  }
  return std::nullopt;
}

// [农历] [<year>] [<month> [<day>]] | <day>日: 2016年11月7日, 十一月七号,
// 二〇一六年, 农历八月十五, 29日; a year or a month followed by what names a
// part of it (2017年上半年, 十月的第一周).
std::optional<Parsed<DateX>> Grammar::written_date(std::size_t p) const {
  std::size_t q = p;
  bool lunar = false;
  if (auto m = match(w_.lunar_markers, q)) {
    lunar = true;
    q = spaces(q + m.length);
  }
  DateX x;
  std::optional<Parsed<DateX>> best;
  if (auto y = year(q)) {
    x.kind = DateX::Kind::year;
    x.y = y->value;
    x.lunar = lunar;
    best = Parsed<DateX>{x, y->end};
    q = spaces(y->end);
    keep_longest(best, year_part(q, x.y));
    // 2025年农历八月十五, 2024年的农历正月初一: the year is the lunar year named
    if (std::size_t r = at(q) == U'的' ? spaces(q + 1) : q; match(w_.lunar_markers, r)) {
      lunar = true;
      q = spaces(r + match(w_.lunar_markers, r).length);
    }
    if (auto ld = match(w_.lunar_days, q)) {
      x.kind = DateX::Kind::day;
      x.m = ld.value->first;
      x.d = ld.value->second;
      x.lunar = true;
      keep_longest(best, Parsed<DateX>{x, q + ld.length});
      return best;
    }
  } else if (lunar) {
    if (auto ld = match(w_.lunar_days, q)) {
      x.kind = DateX::Kind::day;
      x.m = ld.value->first;
      x.d = ld.value->second;
      x.lunar = true;
      return Parsed<DateX>{x, q + ld.length};
    }
  }
  bool month_lunar = lunar;
  if (auto m = month(q, &month_lunar)) {
    x.kind = DateX::Kind::month;
    x.m = m->value;
    x.lunar = month_lunar;
    keep_longest(best, Parsed<DateX>{x, m->end});
    keep_longest(best, month_part(m->end, x));
    keep_longest(best, part_of(m->end, x));
    bool day_lunar = month_lunar;
    if (auto d = day_of_month(m->end, true, &day_lunar)) {
      x.kind = DateX::Kind::day;
      x.d = d->value;
      x.lunar = day_lunar;
      keep_longest(best, Parsed<DateX>{x, d->end});
    }
    return best;
  }
  if (best || lunar) return best;
  bool day_lunar = false;
  if (auto d = day_of_month(q, false, &day_lunar)) {
    x.kind = DateX::Kind::day;
    x.d = d->value;
    return Parsed<DateX>{x, d->end};
  }
  return std::nullopt;
}

// 今天 明天 大后天 昨日; 今年 明年 去年 (and what follows: 明年3月,
// 去年上半年); 本月 上个月 (本月十日).
std::optional<Parsed<DateX>> Grammar::relative_date(std::size_t p) const {
  if (auto m = match(w_.relative_days, p)) {
    const Day d = today_ + days{*m.value};
    if (!in_range(d)) return std::nullopt;
    return Parsed<DateX>{concrete_day(d), p + m.length};
  }
  if (auto m = match(w_.relative_years, p)) {
    DateX x;
    x.kind = DateX::Kind::year;
    x.concrete = true;
    x.y = year_of(today_) + *m.value;
    if (x.y < kFirstYear || x.y > kLastYear) return std::nullopt;
    std::size_t q = p + m.length;
    std::optional<Parsed<DateX>> best;
    keep_longest(best, year_part(q, x.y));
    bool lunar = false;
    // 今年农历八月十五, 明年的农历正月初一
    if (std::size_t r = at(q) == U'的' ? spaces(q + 1) : q; match(w_.lunar_markers, r)) {
      lunar = true;
      q = spaces(r + match(w_.lunar_markers, r).length);
      if (auto ld = match(w_.lunar_days, q)) {
        DateX d = x;
        d.kind = DateX::Kind::day;
        d.concrete = false;
        d.m = ld.value->first;
        d.d = ld.value->second;
        d.lunar = true;
        return Parsed<DateX>{d, q + ld.length};
      }
    }
    if (auto mo = month(q, &lunar)) {
      DateX md = x;
      md.kind = DateX::Kind::month;
      md.m = mo->value;
      md.lunar = lunar;
      keep_longest(best, Parsed<DateX>{md, mo->end});
      keep_longest(best, part_of(mo->end, md));
      if (auto d = day_of_month(mo->end, true, &lunar)) {
        // a day as written in the year named (明年3月5日), not a day already computed
        md.kind = DateX::Kind::day;
        md.concrete = false;
        md.d = d->value;
        md.lunar = lunar;
        keep_longest(best, Parsed<DateX>{md, d->end});
      }
    }
    if (best) return best;
    // 今年 alone is the year so far, as the reference library reads it;
    // 本年, 本年度 and 这一年 name the whole year.
    x.to_today = *m.value == 0 && t_[p] == U'今';
    return Parsed<DateX>{x, p + m.length};
  }
  // 本季度, 这一季, 上个季度: today's quarter, or the one before or after it
  if (auto m = match(w_.relative_quarters, p)) {
    const Day this_quarter = Day{std::chrono::year{year_of(today_)} / ((month_of(today_) - 1) / 3 * 3 + 1) / 1};
    const Day s = add_months(this_quarter, 3 * *m.value), e = add_months(s, 3);
    if (!in_range(s) || !in_range(e)) return std::nullopt;
    return Parsed<DateX>{span(s, e, interval_timex(s, e, Unit::month), Unit::month), p + m.length};
  }
  if (auto m = match(w_.relative_months, p)) {
    const Day first = add_months(today_ - days{day_of(today_) - 1}, *m.value);
    DateX x;
    x.kind = DateX::Kind::month;
    x.concrete = true;
    x.y = year_of(first);
    x.m = month_of(first);
    const std::size_t q = p + m.length;
    bool lunar = false;
    if (auto d = day_of_month(q, true, &lunar)) {
      x.kind = DateX::Kind::day;
      x.d = d->value;
      x.concrete = false;
      return Parsed<DateX>{x, d->end};
    }
    if (auto part = part_of(q, x)) return part;
    if (auto part = month_part(q, x)) return part;  // 本月第三周, 下个月的最后一个周五
    return Parsed<DateX>{x, q};
  }
  return std::nullopt;
}

// 今明两天, 明后天, 明后两日, 今明后三天; 今明两年, 明后年: neighbouring days
// or years named at once, from the first to the end of the last. The count,
// where said, is theirs (今明三天 is no such span). Avoids: 今明 alone.
std::optional<Parsed<DateX>> Grammar::neighbouring_days(std::size_t p) const {
  auto m = match(w_.neighbouring_days, p);
  if (!m) return std::nullopt;
  const auto [first, last] = *m.value;
  std::size_t q = p + m.length;
  if (auto n = small_number(q)) {
    if (n->value != last - first + 1) return std::nullopt;
    q = n->end;
  }
  const char32_t unit = at(q);
  if (unit == U'天' || unit == U'日') {
    const Day s = today_ + days{first}, e = today_ + days{last + 1};
    if (!in_range(s) || !in_range(e)) return std::nullopt;
    return Parsed<DateX>{span(s, e, interval_timex(s, e, Unit::day)), q + 1};
  }
  if (unit == U'年') {
    const int y = year_of(today_);
    const auto s = make_date(y + first, 1, 1), e = make_date(y + last + 1, 1, 1);
    if (!s || !e || !in_range(*s) || !in_range(*e)) return std::nullopt;
    return Parsed<DateX>{span(*s, *e, interval_timex(*s, *e, Unit::year), Unit::year), q + 1};
  }
  return std::nullopt;
}

// 周三 星期天 礼拜日. Avoids: 周一民 (周 the surname: a given-name character
// after the numeral, with no week word before it).
std::optional<Parsed<int>> Grammar::weekday_name(std::size_t p) const {
  auto ww = match(w_.week_words, p);
  if (!ww) return std::nullopt;
  auto name = match(w_.weekday_names, p + ww.length);
  if (!name) return std::nullopt;
  if (ww.length == 1 && match(w_.given_name_chars, p + ww.length + name.length) &&
      !(p > 0 && (match(w_.week_offsets, p - 1) || t_[p - 1] == U'每')))
    return std::nullopt;
  return Parsed<int>{*name.value, p + ww.length + name.length};
}

// 周三 礼拜天 週三 (no week: XXXX-WXX-3); 上周一 下下周日 上上個週三; 下下周
// 本周 这周末 上上個週末. Avoids: 上午 (no week word), 18周岁 (no weekday).
std::optional<Parsed<DateX>> Grammar::week_date(std::size_t p) const {
  if (auto wd = weekday_name(p)) {
    DateX x;
    x.kind = DateX::Kind::weekday;
    x.wd = wd->value;
    return Parsed<DateX>{x, wd->end};
  }
  // 周末 and 週末 with no week said: XXXX-WXX-WE, the one past and the one to come
  if ((at(p) == U'周' || at(p) == U'週') && at(p + 1) == w_.weekend_word) {
    DateX x;
    x.kind = DateX::Kind::weekend;
    x.timex = "XXXX-WXX-WE";
    return Parsed<DateX>{x, p + 2};
  }
  auto off = match(w_.week_offsets, p);
  if (!off) return std::nullopt;
  const std::size_t q = p + off.length;
  const Day monday = monday_of(today_) + days{7 * *off.value};
  if (!in_range(monday) || !in_range(monday + days{7})) return std::nullopt;
  if (auto wd = weekday_name(q)) return Parsed<DateX>{concrete_day(monday + days{wd->value - 1}), wd->end};
  auto ww = match(w_.week_words, q);
  if (!ww) return std::nullopt;
  const std::size_t r = q + ww.length;
  const auto [wy, wn] = iso_week_of(monday);
  const std::string week = pad(wy, 4) + "-W" + pad(wn, 2);
  if (at(r) == w_.weekend_word) {
    DateX x = span(monday + days{5}, monday + days{7}, week + "-WE");
    x.kind = DateX::Kind::weekend;
    x.concrete = true;
    return Parsed<DateX>{x, r + 1};
  }
  // 上半周 下半周 are halves of this week, read by half_of_now.
  return Parsed<DateX>{span(monday, monday + days{7}, week, Unit::week), r};
}

// 上半年 下半年 前半年 后半年 Q1 (this year), 上个半年 (the half before this
// one), 上半月 下半月, 上半周 下半周, 第一季度 一季度.
std::optional<Parsed<DateX>> Grammar::half_of_now(std::size_t p) const {
  const char32_t c = at(p);
  if (!(c == U'上' || c == U'下' || c == U'前' || c == U'后' || c == U'後' || c == U'第' || c == U'q' ||
        is_chinese_numeral(c)))
    return std::nullopt;
  const int y = year_of(today_);
  // Q1财报: this year's quarter. Avoids: hq1, mq4 (letters of a name or a code).
  if (c == U'q') {
    if (p > 0 && t_[p - 1] < 0x80 && std::isalnum(static_cast<unsigned char>(t_[p - 1]))) return std::nullopt;
    auto part = year_part(p, y);
    if (part && part->value.kind == DateX::Kind::span) return part;
    return std::nullopt;
  }
  const Day month_start = today_ - days{day_of(today_) - 1};
  const Day monday = monday_of(today_);
  struct Half {
    std::u32string_view word;
    int which;  // 0: first half, 1: second half
    char unit;  // 'y', 'm', 'w'; 'p' and 'n' for the half before and after this one
  };
  static constexpr Half halves[] = {
      {U"上半年", 0, 'y'}, {U"前半年", 0, 'y'}, {U"下半年", 1, 'y'}, {U"后半年", 1, 'y'}, {U"後半年", 1, 'y'},
      {U"上个半年", 0, 'p'}, {U"上個半年", 0, 'p'}, {U"下个半年", 0, 'n'}, {U"下個半年", 0, 'n'},
      {U"上半月", 0, 'm'}, {U"下半月", 1, 'm'}, {U"上半个月", 0, 'm'}, {U"下半个月", 1, 'm'}, {U"上半個月", 0, 'm'},
      {U"下半個月", 1, 'm'}, {U"上半周", 0, 'w'}, {U"下半周", 1, 'w'}, {U"上半週", 0, 'w'},
      {U"下半週", 1, 'w'},
  };
  for (const Half& h : halves) {
    const std::size_t q = word(p, h.word);
    if (q == npos) continue;
    Day s, e;
    Unit unit = Unit::month;
    switch (h.unit) {
      case 'y': return year_part(p, y);
      case 'p':
      case 'n': {
        const Day this_half = Day{std::chrono::year{y} / (month_of(today_) <= 6 ? 1 : 7) / 1};
        s = add_months(this_half, h.unit == 'p' ? -6 : 6);
        e = add_months(s, 6);
        break;
      }
      case 'm': {
        const Day next = add_months(month_start, 1);
        s = h.which == 0 ? month_start : month_start + days{15};
        e = h.which == 0 ? month_start + days{15} : next;
        unit = Unit::day;
        break;
      }
      default:
        s = h.which == 0 ? monday : monday + days{3};
        e = h.which == 0 ? monday + days{3} : monday + days{7};
        unit = Unit::day;
    }
    if (!in_range(s) || !in_range(e)) return std::nullopt;
    return Parsed<DateX>{span(s, e, interval_timex(s, e, unit), unit), q};
  }
  if (auto part = year_part(p, y); part && part->value.kind == DateX::Kind::span &&
                                   (at(p) == U'第' || is_chinese_numeral(at(p))) && t_[part->end - 1] == U'度')
    return part;
  // 前三季度, 前两个季度: this year's first quarters, as reports count them
  if (c == U'前')
    if (auto part = year_edge_part(p, y); part && t_[part->end - 1] == U'度') return part;
  return std::nullopt;
}

// After a year: [的] 上半年 | 第N季度 | 第N周 | 第N个月 | 前N周 | 最后N个月 |
// 夏天: 2017年上半年, 2021年的第一周, 明年第九个月, 今年的最後 3 週.
std::optional<Parsed<DateX>> Grammar::year_part(std::size_t p, int y) const {
  // (9999年下半年 is read, and not resolved where it ends past the last year)
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  std::size_t q = p;
  if (at(q) == U'的') q = spaces(q + 1);
  const Day jan1 = Day{std::chrono::year{y} / 1 / 1};
  const Day next_jan1 = Day{std::chrono::year{y + 1} / 1 / 1};
  for (std::u32string_view w : {U"上半年", U"前半年"})
    if (std::size_t r = word(q, w); r != npos) {
      const Day e = add_months(jan1, 6);
      return Parsed<DateX>{span(jan1, e, interval_timex(jan1, e, Unit::month), Unit::month), r};
    }
  for (std::u32string_view w : {U"下半年", U"后半年", U"後半年"})
    if (std::size_t r = word(q, w); r != npos) {
      const Day s = add_months(jan1, 6);
      return Parsed<DateX>{span(s, next_jan1, interval_timex(s, next_jan1, Unit::month), Unit::month), r};
    }
  // (今年初夏 is early summer, not the start of the year and a 夏)
  if (near_season_char(q))
    if (auto sp = season_part(q, y)) return sp;
  {
    DateX year;
    year.kind = DateX::Kind::year;
    year.y = y;
    if (auto part = part_of(q, year)) return part;
  }
  // 2024年Q1, 明年Q3: a quarter written the business way (folded to lower case)
  if (at(q) == U'q' && at(q + 1) >= U'1' && at(q + 1) <= U'4' && !is_digit(at(q + 2))) {
    const Day s = add_months(jan1, 3 * static_cast<int>(at(q + 1) - U'1'));
    const Day end = add_months(s, 3);
    return Parsed<DateX>{span(s, end, interval_timex(s, end, Unit::month), Unit::month), q + 2};
  }
  auto season = match(w_.seasons, q);
  // 1930年冬, 去年秋: one character where nothing but a mark or a joining word follows
  if (!season)
    if (auto bare = match(w_.seasons_after_year, q);
        bare && (!is_han(at(q + 1)) || match(w_.after_bare_season, q + 1)))
      season = bare;
  if (season) {
    DateX x;
    x.kind = DateX::Kind::season;
    x.y = y;
    x.timex = pad(y, 4) + "-" + *season.value;
    return Parsed<DateX>{x, q + season.length};
  }
  if (auto part = year_ordinal_part(q, y)) return part;
  return year_edge_part(q, y);
}

// 第N季度, 第N周, 第N个月 of year `y`, from `q`: 第一季度, 第9周, 第九个月; 一季度
// (a quarter needs 第 or 度: 三季 alone is no quarter).
std::optional<Parsed<DateX>> Grammar::year_ordinal_part(std::size_t q, int y) const {
  const Day jan1 = Day{std::chrono::year{y} / 1 / 1};
  const bool ordinal = at(q) == U'第';
  std::size_t r = spaces(ordinal ? q + 1 : q);
  const auto n = small_number(r);
  if (n && n->value >= 1) {
    r = spaces(n->end);
    // 第三个季度: the ordinal may count its quarter with 个
    if (ordinal && (at(r) == U'个' || at(r) == U'個') && at(r + 1) == U'季') ++r;
    if (at(r) == U'季') {
      std::size_t e = r + 1;
      if (at(e) == U'度') ++e;
      if (n->value > 4 || (!ordinal && at(e - 1) != U'度')) return std::nullopt;
      const Day s = add_months(jan1, 3 * static_cast<int>(n->value - 1));
      const Day end = add_months(s, 3);
      return Parsed<DateX>{span(s, end, interval_timex(s, end, Unit::month), Unit::month), e};
    }
    if (ordinal) {
      if (auto unit = match(w_.duration_units, r)) {
        const std::string& u = *unit.value;
        const std::size_t e = r + unit.length;
        if (u == "W" && n->value <= 53) {
          const Day s = iso_year_start(y) + days{7 * (n->value - 1)};
          DateX x = span(s, s + days{7}, pad(y, 4) + "-W" + pad(static_cast<int>(n->value), 2), Unit::week);
          return Parsed<DateX>{x, e};
        }
        if (u == "M" && n->value <= 12 && t_[r] != U'月') {
          DateX x;
          x.kind = DateX::Kind::month;
          x.y = y;
          x.m = static_cast<int>(n->value);
          x.concrete = true;
          return Parsed<DateX>{x, e};
        }
      }
    }
  }
  return std::nullopt;
}

// 前N周 / 最后N个月 of year `y`, from `q`: the first or last weeks, months or
// days of the year (前两周, 最后三个月, 最後 3 週).
std::optional<Parsed<DateX>> Grammar::year_edge_part(std::size_t q, int y) const {
  const Day jan1 = Day{std::chrono::year{y} / 1 / 1};
  const Day next_jan1 = Day{std::chrono::year{y + 1} / 1 / 1};
  int edge = 0;
  std::size_t s = npos;
  // (头三个月, 頭兩週: the first ones, as 前 says)
  if ((s = word(q, U"前")) != npos || (s = word(q, U"头")) != npos || (s = word(q, U"頭")) != npos) edge = 1;
  else if ((s = word(q, U"最后")) != npos || (s = word(q, U"最後")) != npos) edge = -1;
  if (!edge) return std::nullopt;
  s = spaces(s);
  const auto k = small_number(s);
  if (!k || k->value < 1 || k->value > 366) return std::nullopt;
  s = spaces(k->end);
  const int count = static_cast<int>(k->value);
  // 前三季度, 前两个季度, 最后一个季度: the year's first or last quarters
  {
    std::size_t r = s;
    if (at(r) == U'个' || at(r) == U'個') ++r;
    if (std::size_t e = word(r, U"季度"); e != npos && count <= 4) {
      const Day from = edge > 0 ? jan1 : add_months(next_jan1, -3 * count);
      const Day to = edge > 0 ? add_months(jan1, 3 * count) : next_jan1;
      return Parsed<DateX>{span(from, to, interval_timex(from, to, Unit::month), Unit::month), e};
    }
  }
  auto unit = match(w_.duration_units, s);
  if (!unit) return std::nullopt;
  const std::string& u = *unit.value;
  Day from, to;
  Unit spelled;
  if (u == "W") {
    spelled = Unit::week;
    if (edge > 0) from = iso_year_start(y), to = from + days{7 * count};
    else to = iso_year_start(y + 1), from = to - days{7 * count};
  } else if (u == "M" && t_[s] != U'月' && count <= 12) {
    spelled = Unit::month;
    if (edge > 0) from = jan1, to = add_months(jan1, count);
    else to = next_jan1, from = add_months(next_jan1, -count);
  } else if (u == "D") {
    spelled = Unit::day;
    if (edge > 0) from = jan1, to = jan1 + days{count};
    else to = next_jan1, from = next_jan1 - days{count};
  } else {
    return std::nullopt;
  }
  if (!in_range(from) || !in_range(to)) return std::nullopt;
  const std::string timex = "(" + format_date(from) + "," + format_date(to) + ",P" + std::to_string(count) +
                            (spelled == Unit::week ? "W" : spelled == Unit::month ? "M" : "D") + ")";
  return Parsed<DateX>{span(from, to, timex, spelled), s + unit.length};
}

// After a month: [的] 第N周 | 最后一个<weekday> | 第N个<weekday>:
// 十月的第一周, 四月的最后一个星期一.
std::optional<Parsed<DateX>> Grammar::month_part(std::size_t p, const DateX& month) const {
  std::size_t q = p;
  if (at(q) == U'的') q = q + 1;
  DateX x = month;
  std::size_t r;
  if ((r = word(q, U"最后")) != npos || (r = word(q, U"最後")) != npos) {
    x.nth = -1;
    if (at(r) == U'一') ++r;
  } else if (at(q) == U'第') {
    const auto n = small_number(q + 1);
    if (!n || n->value < 1 || n->value > 5) return std::nullopt;
    x.nth = static_cast<int>(n->value);
    r = n->end;
  } else {
    return std::nullopt;
  }
  if (at(r) == U'个' || at(r) == U'個') {
    if (auto wd = weekday_name(r + 1)) {
      x.kind = DateX::Kind::month_weekday;
      x.wd = wd->value;
      return Parsed<DateX>{x, wd->end};
    }
    ++r;
  }
  if (x.nth > 0)
    if (auto ww = match(w_.week_words, r); ww && !match(w_.weekday_names, r + ww.length)) {
      x.kind = DateX::Kind::month_week;
      return Parsed<DateX>{x, r + ww.length};
    }
  return std::nullopt;
}

// [<year> | 今年 | 明年 ...] [的] <holiday>: 春节, 2023年中秋节, 国庆, 明年的端午节
// (the names and their dates are the calendar's, data/zh/holidays.json). A
// year before the name picks that year's holiday: 今年中秋节 is one date,
// not the year and then a holiday read both ways.
std::optional<Parsed<DateX>> Grammar::holiday(std::size_t p) const {
  DateX x;
  std::size_t q = p;
  if (auto y = year(p)) {
    x.y = y->value;
    q = spaces(y->end);
  } else if (auto ry = match(w_.relative_years, p)) {
    x.y = year_of(today_) + *ry.value;
    if (x.y < kFirstYear || x.y > kLastYear) return std::nullopt;
    q = p + ry.length;
  }
  if (x.y && at(q) == U'的') q = spaces(q + 1);
  std::size_t len = calendar::holiday_prefix(t_.substr(q));
  const calendar::Holiday* h = len ? calendar::find_holiday(t_.substr(q, len)) : nullptr;
  const bool alone = h != nullptr;  // the name alone is the holiday
  if (!h) {
    // 十一假期, 十一黄金周, 大年初二: a name that is something else alone names
    // the holiday only before the words of its period, or the lunar new
    // year's before its days
    auto b = match(w_.holidays_before_period, q);
    if (!b || (q > 0 && t_[q - 1] == U'第')) return std::nullopt;
    h = calendar::find_holiday(*b.value);
    len = b.length;
    if (!h) return std::nullopt;
    const bool new_year = h->rule == calendar::Holiday::Rule::lunar && h->month == 1 && h->day == 1;
    if (!match(w_.holiday_period_words, q + len) && !(new_year && at(q + len) == U'初')) return std::nullopt;
  }
  // 国庆路, 五一广场, 中秋大桥: the name of a place or an institution
  if (match(w_.not_after_holiday, q + len)) return std::nullopt;
  // A name written only in numerals (五一) is a number among numbers: in
  // 三、五一、六 or 3,五一 it is no holiday.
  bool numerals = true;
  for (std::size_t i = q; i < q + len; ++i) numerals = numerals && is_chinese_numeral(t_[i]);
  if (numerals) {
    const auto listed = [&](char32_t c) {
      return is_digit(c) || is_chinese_numeral(c) || c == U'、' || c == U',' || c == U'，' || c == U'.' ||
             c == U'-' || c == U'/' || c == U'个' || c == U'個';
    };
    if ((q > 0 && listed(t_[q - 1])) || listed(at(q + len))) return std::nullopt;
  }
  x.kind = DateX::Kind::holiday;
  x.holiday = h;
  x.lunar = h->rule == calendar::Holiday::Rule::lunar || h->rule == calendar::Holiday::Rule::lunar_new_year_eve;
  if (auto period = holiday_period(x, q + len)) return period;
  if (!alone) return std::nullopt;  // 大年初中: no day of it after all
  // 中秋当天, 春节那天: the holiday itself
  if (auto d = match(w_.holiday_day_words, q + len)) return Parsed<DateX>{x, q + len + d.length};
  return Parsed<DateX>{x, q + len};
}

// <holiday> 假期 | 长假 | 期间 | 黄金周 [第N天] and <holiday> 第N天: 国庆假期,
// 五一假期, 春节期间, 国庆假期第二天, 国庆节第三天 (the holiday's statutory
// period, data/zh/holidays.json, and a day of it). A holiday with no year
// names the period that holds today, else the next one.
std::optional<Parsed<DateX>> Grammar::holiday_period(const DateX& x, std::size_t q) const {
  const auto& h = *static_cast<const calendar::Holiday*>(x.holiday);
  std::size_t end = q;
  bool period = false;
  if (auto w = match(w_.holiday_period_words, q)) {
    end = q + w.length;
    period = true;
  }
  int nth = 0, last = 0;
  if (at(end) == U'第')
    if (auto n = small_number(end + 1); n && n->value >= 1 && n->value <= h.period_days && at(n->end) == U'天') {
      nth = static_cast<int>(n->value);
      end = n->end + 1;
    }
  // 春节初二, 农历新年初五: the days of the first lunar month are counted from
  // the new year's day, 初一 being that day itself
  if (!nth && !period && h.rule == calendar::Holiday::Rule::lunar && h.month == 1 && h.day == 1 && at(end) == U'初')
    if (auto n = small_number(end + 1); n && n->value >= 1 && n->value <= 10 && n->end == end + 2) {
      nth = static_cast<int>(n->value);
      end = n->end;
      // 春节初一到初四: a later day of the same count closes a range of them
      if (auto link = match(w_.range_links, end); link && at(end + link.length) == U'初')
        if (auto m = small_number(end + link.length + 1);
            m && m->value > nth && m->value <= 10 && m->end == end + link.length + 2) {
          last = static_cast<int>(m->value);
          end = m->end;
        }
    }
  // 圣诞节前一天, 春节的后一天: the day before or after it (only one: 春节前三天
  // is as often its first three days as the three days before it)
  int shift = 0;
  if (!period && !nth) {
    std::size_t r = at(end) == U'的' ? end + 1 : end;
    const int sign = at(r) == U'前' ? -1 : (at(r) == U'后' || at(r) == U'後') ? 1 : 0;
    if (sign && (at(r + 1) == U'一' || (at(r + 1) == U'1' && !is_digit(at(r + 2)))) && at(r + 2) == U'天') {
      shift = sign;
      end = r + 3;
    } else if (match(w_.relative_days, r).length == 2 && *match(w_.relative_days, r).value == 1 &&
               (at(r) == U'翌' || at(r) == U'次')) {
      // 中秋节翌日, 圣诞节次日: the day after it
      shift = 1;
      end = r + 2;
    }
  }
  if (!period && !nth && !shift) return std::nullopt;
  const std::vector<DateAlt> alts = resolve(x);
  std::optional<Day> first;
  for (const DateAlt& a : alts) {
    if (!a.s) continue;
    first = a.s;
    if (*a.s <= today_ && today_ < *a.s + days{h.period_days}) break;  // the period of today
    if (*a.s >= today_) break;                                          // else the next
  }
  if (!first) return std::nullopt;
  if (shift) {
    const Day d = *first + days{shift};
    if (!in_range(d)) return std::nullopt;
    return Parsed<DateX>{concrete_day(d), end};
  }
  if (last) {
    const Day s = *first + days{nth - 1}, e = *first + days{last - 1};
    if (!in_range(s) || !in_range(e)) return std::nullopt;
    return Parsed<DateX>{span(s, e, interval_timex(s, e, Unit::day)), end};
  }
  if (nth) {
    const Day d = *first + days{nth - 1};
    if (!in_range(d)) return std::nullopt;
    return Parsed<DateX>{concrete_day(d), end};
  }
  const Day e = *first + days{h.period_days};
  if (!in_range(e)) return std::nullopt;
  return Parsed<DateX>{span(*first, e, interval_timex(*first, e, Unit::day)), end};
}

// [<century>世纪 | 上世纪 | 本世纪] <N>十年代 | <NN>年代, and a century on its
// own: 九十年代, 十九世纪七十年代, 90年代, 上世纪八十年代, 二十世纪, 21世纪.
// Avoids: 十年 (a count), 三个世纪 (a length: no number straight before 世纪).
std::optional<Parsed<DateX>> Grammar::decade(std::size_t p) const {
  DateX x;
  x.kind = DateX::Kind::decade;
  std::size_t q = p;
  if (auto cw = match(w_.century_words, p)) {
    x.century = year_of(today_) / 100 + 1 + *cw.value;
    q = p + cw.length;
  } else if (const auto c = small_number(p); c && c->value >= 1 && c->value <= 99 && starts_number(p) &&
                                             (at(c->end) == U'世') &&
                                             (at(c->end + 1) == U'纪' || at(c->end + 1) == U'紀')) {
    x.century = static_cast<int>(c->value);
    q = c->end + 2;
  }
  if (x.century && (x.century - 1) * 100 < kFirstYear - 99) return std::nullopt;
  const auto n = small_number(q);
  if (!n || n->value % 10 != 0 || n->value > 90 || n->value < 0 || (n->digits != 0 && n->digits != 2) ||
      word(n->end, U"年代") == npos) {
    if (!x.century || (x.century - 1) * 100 < kFirstYear || x.century * 100 > kLastYear) return std::nullopt;
    x.decade = -1;  // the whole century
    // 21世纪出版社, 新世纪广场: a name that begins with a century
    if (match(w_.not_after_century, q)) return std::nullopt;
    // 21世纪中期, 二十世纪初: a part of that century
    if (auto part = part_of(q, x)) return part;
    return Parsed<DateX>{x, q};
  }
  if (x.century && (x.century - 1) * 100 + n->value < kFirstYear) return std::nullopt;
  x.decade = static_cast<int>(n->value / 10);
  // 80年代初, 九十年代末期: a part of that decade
  if (auto part = part_of(n->end + 2, x)) return part;
  return Parsed<DateX>{x, n->end + 2};
}


// [<year>] <m>-<n>月: months with 月 said once (2020年1-6月, 今年1至3月,
// 3~5月份), read as 1月至6月 reads. Avoids: 1-3个月 (a length), 13-15月 (no
// months), 5-3月 (an end before its start), 10-12月 after a digit (2010-12月).
std::optional<Found> Grammar::months_said_once(std::size_t p) const {
  if (!starts_number(p) && !(p > 0 && t_[p - 1] == U'年')) return std::nullopt;
  DateX x;
  x.kind = DateX::Kind::month;
  std::size_t q = p;
  if (auto y = year(p)) {
    x.y = y->value;
    q = spaces(y->end);
  } else if (auto m = match(w_.relative_years, p)) {
    x.y = year_of(today_) + *m.value;
    x.concrete = true;
    q = p + m.length;
  }
  const auto a = small_number(q);
  if (!a || a->value < 1 || a->value > 11 || a->digits > 2 || (q == p && !starts_number(q))) return std::nullopt;
  auto link = match(w_.range_links, spaces(a->end));
  if (!link) return std::nullopt;
  bool lunar = false;
  const std::size_t r = spaces(spaces(a->end) + link.length);
  const auto b = month(r, &lunar);
  if (!b || lunar || b->value <= a->value) return std::nullopt;
  x.m = static_cast<int>(a->value);
  DateX y;
  y.kind = DateX::Kind::month;
  y.m = b->value;
  return join_dates(p, x, y, b->end);
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// Anaphora: 次日, 同年, 当月 and the like, counted from the date the text
// named last (2019年3月5日开幕，次日闭幕: 2019-03-06). A word reads so only
// where that date has its unit (a month names no day for 次日 to follow) and
// where the word is not part of others (想当年, 当天空变暗).
std::optional<Parsed<const Anaphora*>> Grammar::anaphora_at(std::size_t p, char unit) const {
  if (!anchor_) return std::nullopt;
  auto m = match(w_.anaphora_words, p);
  if (!m || m.value->unit != unit) return std::nullopt;
  const Anchor& a = *anchor_;
  if ((unit == 'D' && !a.d) || (unit == 'M' && !a.m) || (unit == 'Y' && !a.y)) return std::nullopt;
  if (p > 0 && match(w_.not_before_anaphora, p - 1)) return std::nullopt;
  const std::size_t end = p + m.length;
  if (auto ends = match(w_.anaphora_word_ends, end - 1); ends && end < t_.size() && ends.value->find(t_[end]) != npos)
    return std::nullopt;
  return Parsed<const Anaphora*>{m.value, end};
}

// 次日, 当天, 前一天 (a day of the date named), 当月, 次月 [<day>] (its month).
std::optional<Parsed<DateX>> Grammar::anaphoric_date(std::size_t p) const {
  if (auto ap = anaphora_at(p, 'D'); ap && ap->value->part.empty()) {
    const Anchor& a = *anchor_;
    // with no year told, the day as a calendar day (one that has no 29 February unless it was named)
    const Day d = Day{std::chrono::year{a.y ? a.y : (a.m == 2 && a.d == 29 ? 2000 : 2001)} / a.m / a.d} +
                  days{ap->value->offset};
    if (!std::chrono::year_month_day{Day{std::chrono::year{a.y ? a.y : 2000} / a.m / a.d}}.ok()) return std::nullopt;
    if (a.y) {
      if (!in_range(d)) return std::nullopt;
      return Parsed<DateX>{concrete_day(d), ap->end};
    }
    DateX x;
    x.kind = DateX::Kind::day;
    x.m = month_of(d);
    x.d = day_of(d);
    return Parsed<DateX>{x, ap->end};
  }
  if (auto ap = anaphora_at(p, 'M')) {
    const Anchor& a = *anchor_;
    DateX x;
    x.kind = DateX::Kind::month;
    const int n = (a.y ? a.y : 2001) * 12 + (a.m - 1) + ap->value->offset;
    x.m = n % 12 + 1;
    if (a.y) {
      x.y = n / 12;
      x.concrete = true;
      if (x.y < kFirstYear || x.y > kLastYear) return std::nullopt;
    }
    bool lunar = false;
    // 当月15日: a day of that month
    if (auto d = day_of_month(ap->end, true, &lunar); d && !lunar) {
      x.kind = DateX::Kind::day;
      x.d = d->value;
      x.concrete = false;
      return Parsed<DateX>{x, d->end};
    }
    return Parsed<DateX>{x, ap->end};
  }
  return std::nullopt;
}

// 次年, 同年, 当年: the year of the date named, or one next to it, read as a
// year is (同年9月, 次年春天, 次年春节).
std::optional<Parsed<int>> Grammar::anaphoric_year(std::size_t p) const {
  auto ap = anaphora_at(p, 'Y');
  if (!ap) return std::nullopt;
  const int y = anchor_->y + ap->value->offset;
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  return Parsed<int>{y, ap->end};
}

// 当晚, 当夜, 次日晚 [<clock>]: a part of the day named, and a clock in it (当晚8点).
std::optional<Parsed<PointX>> Grammar::anaphoric_day_part(std::size_t p) const {
  auto ap = anaphora_at(p, 'D');
  if (!ap || ap->value->part.empty()) return std::nullopt;
  const Anchor& a = *anchor_;
  if (!std::chrono::year_month_day{Day{std::chrono::year{a.y ? a.y : 2000} / a.m / a.d}}.ok()) return std::nullopt;
  const Day d = Day{std::chrono::year{a.y ? a.y : (a.m == 2 && a.d == 29 ? 2000 : 2001)} / a.m / a.d} +
                days{ap->value->offset};
  DateX x;
  x.kind = DateX::Kind::day;
  if (a.y) {
    if (!in_range(d)) return std::nullopt;
    x = concrete_day(d);
  } else {
    x.m = month_of(d);
    x.d = day_of(d);
  }
  const std::u32string_view full = ap->value->part == "EV" ? U"晚上" : ap->value->part == "NI" ? U"夜里" : U"早上";
  PointX pt{x, TimeX{std::nullopt, ap->value->part}};
  std::size_t end = ap->end;
  if (auto c = clock(spaces(end), true)) {
    const auto part = w_.day_parts.match(full, 0);
    pt.time = TimeX{part ? with_part(c->value, *part.value) : c->value, ""};
    end = c->end;
  }
  return Parsed<PointX>{pt, end};
}

// Sets the date 次日 and 同年 count from to the one `f` names, if it names
// one: a day, a month or a year written or read from today (3月5日,
// 1998年7月, 2015年, 昨天下午), not a range or a bound, whose days need a
// calendar other than the Gregorian (农历正月初一) or a week.
void Grammar::note_anchor(const Found& f) const {
  if (f.values.empty() || !(f.type == "date" || f.type == "datetime" || f.type == "daterange" || f.type == "datetimerange"))
    return;
  const Value::Map* m = f.values.front().map();
  if (!m) return;
  const Value* tv = find_entry(*m, "timex");
  const std::string* timex = tv ? tv->string() : nullptr;
  if (!timex) return;
  std::optional<Anchor> next;
  const Value* mod = find_entry(*m, "Mod");
  const std::string* mod_name = mod ? mod->string() : nullptr;
  const bool bound = mod_name && (*mod_name == "before" || *mod_name == "after" || *mod_name == "since" || *mod_name == "until");
  const std::string& t = *timex;
  const auto digits = [&](std::size_t at, std::size_t n) {
    int v = 0;
    if (at + n > t.size()) return -1;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  if (!bound && !find_entry(*m, "isLunar") && !t.empty() && t[0] != '(') {
    Anchor a;
    const int y = t.compare(0, 4, "XXXX") == 0 ? 0 : digits(0, 4);
    if (y >= 0 && (t.size() == 4 || t[4] == '-')) {
      a.y = y;
      if (t.size() > 4) {
        const int mo = digits(5, 2);
        if (mo >= 1 && mo <= 12 && (t.size() == 7 || t[7] == '-' || t[7] == 'T')) {
          a.m = mo;
          if (t.size() > 7 && t[7] == '-') {
            const int d = digits(8, 2);
            if (d >= 1 && d <= 31 && (t.size() == 10 || t[10] == 'T')) a.d = d;
            else a.m = 0;
          }
        }
      }
      // 2017-W14 names a week, 2019-SP a season: their year only
      if (a.y || a.m) next = a;
    }
  }
  if (next && next->m == 0 && next->y == 0) next.reset();
  anchor_ = next;
  // what was read at a later position counted from the date before, where
  // an anaphoric word begins it (the only place a reading depends on the anchor)
  const auto stale = [&](std::size_t p) { return p < t_.size() && w_.anaphora_firsts.contains(t_[p]); };
  for (Memo<PointX>& memo : point_memo_)
    if (stale(memo.p)) memo.p = static_cast<std::size_t>(-1);
  if (stale(year_memo_.p)) year_memo_.p = static_cast<std::size_t>(-1);
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// 早春, 深秋, 盛夏 (a part of a season, `part` its months and Mod) and 春日
// 冬日 (the season, where a time is meant: 冬日里, 今年冬日; not 夏日饮品),
// of year `y` or of none.
std::optional<Parsed<DateX>> Grammar::season_part(std::size_t p, int y) const {
  const auto sp = match(w_.season_parts, p);
  const auto sd = sp ? decltype(match(w_.season_days, p)){} : match(w_.season_days, p);
  if (!sp && !sd) return std::nullopt;  // (asked at every date: fail before building one)
  DateX x;
  x.kind = DateX::Kind::season;
  x.y = y;
  std::size_t end = npos;
  const std::string* code = nullptr;
  if (sp) {
    code = &sp.value->code;
    x.part = &sp.value->part;
    end = p + sp.length;
  } else {
    end = p + sd.length;
    if (!y && is_han(at(end)) && !match(w_.after_bare_season, end) && !match(w_.after_season_day, end))
      return std::nullopt;
    // 乌兰、夏日（蒙古族）: a name in a list
    if (!y && ((p > 0 && t_[p - 1] == U'、') || at(end) == U'、' || at(end) == U'（' || at(end) == U'('))
      return std::nullopt;
    code = sd.value;
  }
  x.timex = (y ? pad(y, 4) + "-" : std::string()) + *code;
  return Parsed<DateX>{x, end};
}

}  // namespace tavin::zh::datetime

namespace tavin::zh::datetime {

// 今冬, 明春, 去冬今春: this, next or last year's season, each character a
// word; where another character follows, only one that joins (今冬以来), or
// the next such pair (今冬明春). Avoids: 今春节 (the festival), 明夏天 is read
// as 明 and 夏天 no more than as a season.
std::optional<Parsed<DateX>> Grammar::season_of_near_year(std::size_t p) const {
  const auto pair_at = [&](std::size_t q) -> std::optional<std::pair<int, const std::string*>> {
    auto y = match(w_.season_year_words, q);
    if (!y) return std::nullopt;
    auto s = match(w_.seasons_after_year, q + 1);
    if (!s) return std::nullopt;
    return std::pair{*y.value, s.value};
  };
  const auto pr = pair_at(p);
  if (!pr) return std::nullopt;
  const std::size_t end = p + 2;
  if (is_han(at(end)) && !match(w_.after_bare_season, end) && !pair_at(end)) return std::nullopt;
  DateX x;
  x.kind = DateX::Kind::season;
  x.y = year_of(today_) + pr->first;
  if (x.y < kFirstYear || x.y > kLastYear) return std::nullopt;
  x.timex = pad(x.y, 4) + "-" + *pr->second;
  return Parsed<DateX>{x, end};
}

}  // namespace tavin::zh::datetime

