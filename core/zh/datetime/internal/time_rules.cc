// Rules that accept times of day: clock readings (下午三点, 3点半, 三点一刻,
// 15:30, 2:00pm, 16时40分50秒) and parts of the day (上午, 晚上).
#include "core/zh/datetime/internal/grammar.h"

namespace tavin::zh::datetime {

namespace {

constexpr std::size_t npos = std::u32string_view::npos;

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

ClockX Grammar::with_part(ClockX c, const DayPart& part) {
  if (c.before > 0) {
    // the part reads the hour as written: 晚上差一刻八点 is 19:45, 晚上差五分十二点 23:55
    const ClockX hour = with_part(ClockX{c.h == 12 && c.ambiguous ? 1 : (c.h + 1) % 24, -1, -1, c.ambiguous}, part);
    c.h = (hour.h + 23) % 24;
    c.ambiguous = false;
    return c;
  }
  c.ambiguous = false;
  if (c.day_end) return c;  // 晚上24点: the end of the day whatever the part
  if (part.clock == "evening") {
    // 晚上八点 is 20:00, 晚上12点 midnight, 晚上两点 the small hours after it (傍晚四点 is 16:00: "pm")
    if (c.h >= 5 && c.h < 12) c.h += 12;
    else if (c.h == 12) c.h = 0;
  } else if (part.clock == "pm") {
    if (c.h < 12) c.h += 12;
  } else if (part.clock == "am") {
    if (c.h == 12) c.h = 0;
  } else if (part.clock == "noon") {
    if (c.h <= 4) c.h += 12;
  } else if (part.clock == "night") {
    if (c.h >= 6 && c.h < 12) c.h += 12;
    else if (c.h == 12) c.h = 0;
  }
  return c;
}

std::optional<Parsed<const DayPart*>> Grammar::day_part(std::size_t p) const {
  if (auto m = match(w_.day_parts, p)) return Parsed<const DayPart*>{m.value, p + m.length};
  return std::nullopt;
}

// <h>:<mm>[:<ss>] [am|pm|a.m.|p.m.] and <h>点|时 [半 | 一刻 | <m>分 | <m>] [<s>秒] [整]:
// 5:00, 11:30:10 p.m., 3点半, 三点一刻, 九点二十, 15时20分, 零点整.
// Avoids: 一点儿, 两点之间, 三点水 and 快一点 (a bare Chinese hour before or
// after words no clock stands with), 三点五 (a decimal), 25点, 10:75.
std::optional<Parsed<ClockX>> Grammar::clock(std::size_t p, bool qualified) const {
  if (auto sw = match(w_.short_of_hour, p)) {
    if (p > 0 && w_.words_ending_in_cha.find(t_[p - 1]) != std::u32string::npos) return std::nullopt;
    return clock_short_of(p + sw.length);
  }
  const auto h = small_number(p);
  if (!h || !starts_number(p) || h->value > 24) return std::nullopt;
  ClockX c;
  c.h = static_cast<int>(h->value);
  std::size_t q = h->end;
  if (at(q) == U':' && !h->chinese) {
    if (p > 0 && (t_[p - 1] == U':' || is_digit(t_[p - 1]))) return std::nullopt;
    const Integer* m = integer(q + 1);
    if (!m || m->chinese || m->digits != 2 || m->value > 59) return std::nullopt;
    c.mi = static_cast<int>(m->value);
    q = m->end;
    if (at(q) == U':') {
      const Integer* s = integer(q + 1);
      if (!s || s->chinese || s->digits != 2 || s->value > 59) return std::nullopt;
      c.s = static_cast<int>(s->value);
      q = s->end;
    }
    if (at(q) == U':' || is_digit(at(q))) return std::nullopt;
    // 24:00 ends the day; 24:30 is no time
    if (c.h == 24) {
      if (c.mi > 0 || c.s > 0) return std::nullopt;
      c.h = 0;
      c.day_end = true;
      return Parsed<ClockX>{c, q};
    }
    const std::size_t r = spaces(q);
    for (std::u32string_view am : {U"a.m.", U"am"})
      if (std::size_t e = word(r, am); e != npos && c.h <= 12) {
        if (c.h == 12) c.h = 0;
        return Parsed<ClockX>{c, e};
      }
    for (std::u32string_view pm : {U"p.m.", U"pm"})
      if (std::size_t e = word(r, pm); e != npos && c.h <= 12) {
        if (c.h < 12) c.h += 12;
        return Parsed<ClockX>{c, e};
      }
    c.ambiguous = c.h >= 1 && c.h <= 12;
    return Parsed<ClockX>{c, q};
  }
  const char32_t mark = at(q);
  if (!(mark == U'点' || mark == U'點' || mark == U'时' || mark == U'時')) return std::nullopt;
  const bool dian = mark == U'点' || mark == U'點';
  ++q;
  if (at(q) == U'钟' || at(q) == U'鐘') ++q;
  bool detailed = q > h->end + 1;
  // 三点差一刻, 两点差五分: minutes short of the hour, counted back below
  int short_by = 0;
  if (auto sw = match(w_.short_of_hour, q))
    if (auto mins = minutes_short(q + sw.length)) {
      short_by = mins->value;
      q = mins->end;
      detailed = true;
    }
  if (short_by > 0) {
  } else if (at(q) == U'半') {
    c.mi = 30;
    ++q;
    detailed = true;
  } else if (std::size_t e = word(q, U"一刻"); e != npos) {
    c.mi = 15;
    q = e;
    detailed = true;
  } else if (std::size_t e3 = word(q, U"三刻"); e3 != npos) {
    c.mi = 45;
    q = e3;
    detailed = true;
  } else if (const std::optional<Integer> five = dian ? small_number(q) : std::nullopt;
             five && (word(five->end, U"个字") != npos || word(five->end, U"個字") != npos)) {
    // 三點三個字: Cantonese counts minutes in fives, a 字 being one numeral of the dial
    if (five->value < 1 || five->value > 11) return std::nullopt;
    c.mi = static_cast<int>(5 * five->value);
    q = five->end + 2;
    detailed = true;
  } else if (match(w_.words_after_clock, q)) {
    // 8点一直到晚上, 三点一起走: a numeral that begins a word is no minutes, nor a decimal
  } else if (const Integer* m = integer(q); m && dian && !(m->value <= 59 && (!m->digits || m->digits <= 2))) {
    return std::nullopt;  // 一点零零零, 3点1415: a decimal, not a clock
  } else if (const std::optional<Integer> mm = m ? std::optional<Integer>(*m) : small_number(q);
             mm && mm->value <= 59 && (!mm->digits || mm->digits <= 2)) {
    // (the number scan leaves 十分 alone, a word of its own, "very": after an hour it is ten minutes)
    m = &*mm;
    std::size_t r = m->end;
    const bool fen = at(r) == U'分' && word(r, U"分之") == npos;
    if (fen || (dian && (m->value >= 10 || m->digits == 2) && !is_digit(at(r)) && at(r) != U'.')) {
      c.mi = static_cast<int>(m->value);
      q = fen ? r + 1 : r;
      if (fen && (at(q) == U'钟' || at(q) == U'鐘')) ++q;
      detailed = true;
      if (const auto s = small_number(q); s && s->value <= 59 && at(s->end) == U'秒') {
        c.s = static_cast<int>(s->value);
        q = s->end + 1;
      }
    } else if (dian && (is_digit(at(r)) || m->end > q)) {
      return std::nullopt;  // 三点五: a decimal, not a clock
    }
  }
  if (at(q) == U'整') {
    ++q;
    detailed = true;
  } else if (at(q) == U'多' && c.mi < 0 && short_by == 0 && dian && (qualified || !h->chinese) && !is_chinese_numeral(at(q + 1))) {
    // 下午三点多, 3点多: a little past the hour, read as the hour (一点多 alone is "a little more")
    ++q;
    detailed = true;
  }
  if (!dian && c.mi < 0 && !detailed) {
    // a bare <h>时 is a clock only as the hour of a day: 20时 but not 3时 of 3时期
    if (at(q) == U'期' || at(q) == U'候' || at(q) == U'间' || at(q) == U'間') return std::nullopt;
    // 一时 and 三时 in Chinese numerals are "for a moment" and "three
    // o'clock" alike: only a part of the day or a date before says the clock
    // (下午三时, 5日一时); 十二时 and 二十时 are clocks on their own.
    if (h->chinese && h->value < 10 && !qualified) return std::nullopt;
  }
  if (!detailed && h->chinese) {
    // (两点之间 is between two points; 九点到十点之间 and 三点与五点之间 end a range of hours)
    if (match(w_.not_clock_after_dian, q) &&
        !(p > 0 && (match(w_.range_links, p - 1).length == 1 || match(w_.and_words, p - 1).length == 1)))
      return std::nullopt;
    // (快一点, 早一点: "a little"; after a part of the day, 今晚七点, the hour)
    if (!qualified && p > 0 && match(w_.not_clock_before_number, p - 1).length == 1) return std::nullopt;
  }
  if (c.h == 24) {
    // 24点 ends the day (00:00 of the next); 24点30分 is no time
    if (c.mi > 0 || c.s > 0) return std::nullopt;
    c.h = 0;
    c.day_end = true;
  }
  c.ambiguous = c.h >= 1 && c.h <= 12;
  return Parsed<ClockX>{short_by > 0 ? short_of(c, short_by) : c, q};
}

// The minutes a clock is short of its hour: <m>分[钟] | 一刻 | 三刻 (差五分, 差一刻).
std::optional<Parsed<int>> Grammar::minutes_short(std::size_t q) const {
  if (std::size_t e = word(q, U"一刻"); e != npos) return Parsed<int>{15, e};
  if (std::size_t e = word(q, U"三刻"); e != npos) return Parsed<int>{45, e};
  const auto m = small_number(q);
  if (!m || m->value < 1 || m->value > 59 || at(m->end) != U'分' || word(m->end, U"分之") != npos) return std::nullopt;
  std::size_t e = m->end + 1;
  if (at(e) == U'钟' || at(e) == U'鐘') ++e;
  return Parsed<int>{static_cast<int>(m->value), e};
}

// An hour with the minutes it is short of: 三点差一刻 is 2:45, 差五分一点
// 12:55 or 0:55 (the hour before one o'clock keeps both halves of the day).
ClockX Grammar::short_of(ClockX c, int minutes) {
  const bool ambiguous = c.ambiguous;
  c.h = (c.h + 23) % 24;
  if (ambiguous && c.h == 0) c.h = 12;
  c.mi = 60 - minutes;
  c.ambiguous = ambiguous;
  c.before = minutes;
  return c;
}

// 差 <minutes> <hour>: 差五分三点, 差一刻八点, 下午差十分四点 (the part of the
// day before 差 reads the hour). Only an hour with 点 or 时 and nothing after
// it: 差五分三点半 and 差一点 ("nearly") are no clocks.
std::optional<Parsed<ClockX>> Grammar::clock_short_of(std::size_t q) const {
  const auto mins = minutes_short(q);
  if (!mins) return std::nullopt;
  const auto c = clock(mins->end, true);
  if (!c || c->value.mi >= 0 || c->value.s >= 0 || at(mins->end) == U'差') return std::nullopt;
  const char32_t mark = at(c->end - 1);
  if (!(mark == U'点' || mark == U'點' || mark == U'时' || mark == U'時' || mark == U'钟' || mark == U'鐘'))
    return std::nullopt;
  return Parsed<ClockX>{short_of(c->value, mins->value), c->end};
}

// 1点2003 (the 1 of 2002年3月5日1点2003年, where one date ends and the next
// begins): no clock, as no minutes have three digits, and no other rule
// reads a number with 点 after it but as a decimal, which the number scan did
// not find there. Text dense with dates ends every date so, and is spared a
// try of every rule at each.
bool Grammar::decimal_without_clock(std::size_t p) const {
  const Integer* n = integer(p);
  if (!n || !(at(n->end) == U'点' || at(n->end) == U'點')) return false;
  const Integer* m = integer(n->end + 1);
  return m && m->digits > 2 && !ints_.decimal_at(p);
}

// [<part of day>] <clock> | <part of day>: 下午5:00, 凌晨2点半, 晚上19:30, 上午.
std::optional<Parsed<TimeX>> Grammar::time(std::size_t p, bool after_date) const {
  if (auto part = day_part(p)) {
    const std::size_t q = spaces(part->end);
    if (auto c = clock(q, true)) return Parsed<TimeX>{TimeX{with_part(c->value, *part->value), ""}, c->end};
    if (part->value->code.empty()) return std::nullopt;
    return Parsed<TimeX>{TimeX{std::nullopt, part->value->code}, part->end};
  }
  if (auto c = clock(p, after_date)) return Parsed<TimeX>{TimeX{c->value, ""}, c->end};
  return short_part_clock(p);
}

// 早 | 晚 | 夜 <clock>: 晚7点, 早八点半, 周五晚7点, 夜11点 (the one-character
// parts of the day, which read a clock as 早上, 晚上 and 夜里 do). Avoids: 早一点 and 晚一点 ("a
// little earlier", "later"), 最晚8点 and 较早9点 (the latest, an earlier hour:
// no part of the day), 晚会 and 早餐 (no clock).
std::optional<Parsed<TimeX>> Grammar::short_part_clock(std::size_t p) const {
  auto part = match(w_.day_parts_after_date, p);
  if (!part) return std::nullopt;
  if (p > 0 && std::u32string_view(U"最较較更太很稍").find(t_[p - 1]) != npos) return std::nullopt;
  auto c = clock(p + part.length, true);
  if (!c) return std::nullopt;
  const std::size_t digits_end = p + part.length;
  if (is_chinese_numeral(at(digits_end)) && c->value.h == 1 && c->value.mi < 0 && c->end == digits_end + 2)
    return std::nullopt;
  // 早 reads a clock as 早上 does, 晚 as 晚上, 夜 as 夜里 (夜11点 is 23:00, 夜一点 01:00)
  const std::u32string_view full = *part.value == "EV" ? U"晚上" : *part.value == "NI" ? U"夜里" : U"早上";
  auto dp = w_.day_parts.match(full, 0);
  if (!dp || *part.value == "EM") return std::nullopt;
  return Parsed<TimeX>{TimeX{with_part(c->value, *dp.value), ""}, c->end};
}

}  // namespace tavin::zh::datetime
