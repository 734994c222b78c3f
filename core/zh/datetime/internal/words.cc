/*
 * Builds the word tables of the date-time grammar from JSON text embedded in the program, once for
 * the process. Words::get calls load_words on first use. That fills the tables list by list,
 * through read_set and read_map for plain lists and through loops of its own for values with
 * several parts, then derives character sets from the filled tables, among them those behind
 * may_anchor and may_start. The derived sets do not follow later changes to a table, so whatever
 * feeds them has to be loaded first. Words::get hands out the result by const reference, and
 * hours_of only reads it.
 */
#include "core/zh/datetime/internal/words.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "tavin/embedded/zh_datetime_words.h"

namespace tavin::zh::datetime {

namespace {

using nlohmann::json;

// The tables count in code points, not bytes: 明天 has length 2 here though it takes 6 bytes in
// UTF-8, so a match length can be added straight to a position in the text.
std::u32string u32(const std::string& s) { return text::from_utf8(s); }

// The value true carries no information: membership shows in the match length, which is 0 when no
// word fits. Empty strings are dropped by add.
void read_set(const json& j, WordSet& out) {
  for (const auto& w : j) out.add(u32(w.get<std::string>()), true);
}

// The order of the keys has no effect on matching: add keeps longer words first, and two different
// words of one length cannot both match at the same position. A string where T is a number throws
// in get.
template <class T>
void read_map(const json& j, WordTable<T>& out) {
  for (const auto& [k, v] : j.items()) out.add(u32(k), v.template get<T>());
}

// Mod::none has no name here, so an entry of suffix_mods or prefix_mods always carries a real
// bound, and a misspelt name stops the load.
Mod mod_of(const std::string& name) {
  if (name == "before") return Mod::before;
  if (name == "after") return Mod::after;
  if (name == "since") return Mod::since;
  if (name == "until") return Mod::until;
  throw std::runtime_error("datetime_words.json: unknown modifier " + name);
}

}  // namespace

// Each list is fetched with at(), which throws when the key is missing, so a list added here must
// be in the JSON too or no words load at all. It is a friend of Words because it writes the
// private anchors_ and starters_.
Words load_words() {
  const json j = json::parse(embedded::zh_datetime_words);
  Words w;
  read_map(j.at("relative_days"), w.relative_days);
  read_map(j.at("relative_years"), w.relative_years);
  read_map(j.at("relative_months"), w.relative_months);
  read_map(j.at("relative_quarters"), w.relative_quarters);
  read_map(j.at("week_offsets"), w.week_offsets);
  read_map(j.at("weekday_names"), w.weekday_names);
  for (const auto& [k, v] : j.at("relative_day_parts").items())
    w.relative_day_parts.add(u32(k), RelativeDayPart{v.at(0).get<int>(), v.at(1).get<std::string>()});
  read_set(j.at("week_words"), w.week_words);
  // Only the first code point is kept, and an empty string throws.
  w.weekend_word = u32(j.at("weekend_word").get<std::string>()).at(0);
  // A missing code becomes "", the mark of a part that only qualifies a clock, while a missing
  // clock throws.
  for (const auto& [k, v] : j.at("day_parts").items())
    w.day_parts.add(u32(k), DayPart{v.value("code", ""), v.at("clock").get<std::string>()});
  read_map(j.at("day_parts_after_date"), w.day_parts_after_date);
  // Keyed by a day part code, not by a word of the text, so k stays UTF-8 and hours_of can compare
  // it directly.
  for (const auto& [k, v] : j.at("day_part_hours").items())
    w.day_part_hours.emplace_back(k, std::pair{v.at(0).get<int>(), v.at(1).get<int>()});
  read_map(j.at("seasons"), w.seasons);
  read_map(j.at("seasons_after_year"), w.seasons_after_year);
  read_set(j.at("after_bare_season"), w.after_bare_season);
  read_map(j.at("duration_units"), w.duration_units);
  read_map(j.at("duration_units_in_chain"), w.duration_units_in_chain);
  read_map(j.at("set_units"), w.set_units);
  read_map(j.at("now_words"), w.now_words);
  read_set(j.at("duration_joiners"), w.duration_joiners);
  read_set(j.at("remaining_words"), w.remaining_words);
  read_set(j.at("approx_prefixes"), w.approx_prefixes);
  read_set(j.at("approx_suffixes"), w.approx_suffixes);
  for (const auto& [k, v] : j.at("approx_after_clock").items())
    w.approx_after_clock.add(u32(k), u32(v.get<std::string>()));
  read_set(j.at("short_of_hour"), w.short_of_hour);
  w.words_ending_in_cha = u32(j.at("words_ending_in_cha").get<std::string>());
  read_set(j.at("words_after_point"), w.words_after_point);
  read_set(j.at("words_after_clock"), w.words_after_clock);
  read_set(j.at("next_day_words"), w.next_day_words);
  read_set(j.at("within_words"), w.within_words);
  read_set(j.at("since_words"), w.since_words);
  read_set(j.at("given_name_chars"), w.given_name_chars);
  read_set(j.at("counted_year_nouns"), w.counted_year_nouns);
  read_set(j.at("holiday_period_words"), w.holiday_period_words);
  read_set(j.at("not_after_holiday"), w.not_after_holiday);
  read_set(j.at("holiday_day_words"), w.holiday_day_words);
  for (const auto& [k, v] : j.at("neighbouring_days").items())
    w.neighbouring_days.add(u32(k), std::pair{v.at(0).get<int>(), v.at(1).get<int>()});
  for (const auto& [k, v] : j.at("holidays_before_period").items())
    w.holidays_before_period.add(u32(k), u32(v.get<std::string>()));
  read_set(j.at("working_day_words"), w.working_day_words);
  read_set(j.at("up_to_now"), w.up_to_now);
  read_set(j.at("ways_of_going"), w.ways_of_going);
  read_set(j.at("measures_after_fraction"), w.measures_after_fraction);
  w.place_before_up_down = u32(j.at("place_before_up_down").get<std::string>());
  w.words_ending_in_ben = u32(j.at("words_ending_in_ben").get<std::string>());
  w.begin_after_dang = u32(j.at("begin_after_dang").get<std::string>());
  w.words_ending_in_ci = u32(j.at("words_ending_in_ci").get<std::string>());
  w.words_beginning_with_ke = u32(j.at("words_beginning_with_ke").get<std::string>());
  for (const auto& [k, v] : j.at("season_parts").items())
    w.season_parts.add(u32(k), Words::SeasonPart{v.at(0).get<std::string>(),
                                                 PartOf{v.at(1).get<int>(), v.at(2).get<int>(), v.at(3).get<std::string>()}});
  read_map(j.at("season_days"), w.season_days);
  read_map(j.at("season_year_words"), w.season_year_words);
  read_set(j.at("midnight_words"), w.midnight_words);
  read_set(j.at("numbers_before_years"), w.numbers_before_years);
  // Must follow the load of numbers_before_years, or the set stays empty. Calling back() is valid
  // because add drops empty words.
  for (const auto& e : w.numbers_before_years.words()) w.numbers_before_ends.insert(e.first.back());
  read_set(j.at("after_season_day"), w.after_season_day);
  // The unit is the first character of its string, so an empty string throws. The third element
  // may be left out: ["D", 1] gives unit 'D', offset 1 and part "".
  for (const auto& [k, v] : j.at("anaphora_words").items())
    w.anaphora_words.add(u32(k), Anaphora{v.at(0).get<std::string>().at(0), v.at(1).get<int>(),
                                          v.size() > 2 ? v.at(2).get<std::string>() : std::string()});
  for (const auto& e : w.anaphora_words.words()) w.anaphora_firsts.insert(e.first[0]);
  read_set(j.at("not_before_anaphora"), w.not_before_anaphora);
  for (const auto& [k, v] : j.at("anaphora_word_ends").items())
    w.anaphora_word_ends.add(u32(k), u32(v.get<std::string>()));
  // The characters of the value count singly: with 早 mapped to a string that holds 餐,
  // short_part_begins_word is true at 早餐. Keys must be one character long, since that method looks
  // at p + 1 whatever the length of the match.
  for (const auto& [k, v] : j.at("short_part_word_starts").items())
    w.short_part_word_starts.add(u32(k), u32(v.get<std::string>()));
  read_set(j.at("not_after_since_qi"), w.not_after_since_qi);
  read_set(j.at("not_after_until_zhi"), w.not_after_until_zhi);
  read_set(j.at("not_after_century"), w.not_after_century);
  read_map(j.at("century_words"), w.century_words);
  read_set(j.at("not_after_decade_part"), w.not_after_decade_part);
  read_set(j.at("start_verbs"), w.start_verbs);
  // The key is a const char*, hence the string_view: == on bare pointers would compare addresses,
  // not text. The conditional yields the table itself, so add changes w and not a copy.
  for (const auto* key : {"month_parts", "year_parts", "decade_parts"})
    for (const auto& [k, v] : j.at(key).items())
      (std::string_view(key) == "month_parts"  ? w.month_parts
       : std::string_view(key) == "year_parts" ? w.year_parts
                                               : w.decade_parts)
          .add(u32(k), PartOf{v.at(0).get<int>(), v.at(1).get<int>(), v.at(2).get<std::string>()});
  read_set(j.at("range_links"), w.range_links);
  read_set(j.at("between_words"), w.between_words);
  read_set(j.at("and_words"), w.and_words);
  read_set(j.at("bound_links"), w.bound_links);
  read_set(j.at("holiday_set_words"), w.holiday_set_words);
  read_set(j.at("year_span_nouns"), w.year_span_nouns);
  read_set(j.at("lunar_markers"), w.lunar_markers);
  read_set(j.at("not_dates"), w.not_dates);
  // Idioms join the same set, so a lookup cannot tell which list a word came from. A word in both
  // lists is stored twice, with no effect on the match.
  read_set(j.at("idioms"), w.not_dates);
  read_set(j.at("not_clock_after_dian"), w.not_clock_after_dian);
  read_set(j.at("not_clock_before_number"), w.not_clock_before_number);
  read_set(j.at("not_years_before"), w.not_years_before);
  read_set(j.at("more_begins_word"), w.more_begins_word);
  read_set(j.at("after_bare_chinese_day"), w.after_bare_chinese_day);
  read_set(j.at("passing_words"), w.passing_words);
  for (const auto& [k, v] : j.at("not_after_duration_unit").items()) {
    std::vector<std::u32string> after;
    for (const auto& a : v) after.push_back(u32(a.get<std::string>()));
    w.not_after_duration_unit.add(u32(k), std::move(after));
  }
  read_map(j.at("ago_words"), w.ago_words);
  read_map(j.at("window_words"), w.window_words);
  read_map(j.at("lunar_months"), w.lunar_months);
  for (const auto& [k, v] : j.at("lunar_days").items())
    w.lunar_days.add(u32(k), std::pair{v.at(0).get<int>(), v.at(1).get<int>()});
  for (const auto& [k, v] : j.at("suffix_mods").items()) w.suffix_mods.add(u32(k), mod_of(v.get<std::string>()));
  for (const auto& [k, v] : j.at("prefix_mods").items()) w.prefix_mods.add(u32(k), mod_of(v.get<std::string>()));

  // Anchors: the characters a date or time hinges on. A number alone is
  // none: digit dates hinge on their separators (2016-11-07, 5:00).
  const auto add_first = [&](const auto& table) {
    for (const auto& e : table.words()) w.anchors_.insert(e.first[0]);
  };
  add_first(w.relative_days);
  add_first(w.relative_day_parts);
  add_first(w.relative_years);
  add_first(w.relative_months);
  add_first(w.relative_quarters);
  add_first(w.week_words);
  add_first(w.day_parts);
  add_first(w.now_words);
  add_first(w.lunar_markers);
  add_first(w.lunar_months);
  add_first(w.lunar_days);
  add_first(w.window_words);
  add_first(w.remaining_words);
  // Units go in by their last character: a unit spelled 小时 adds 时, and 小 becomes an anchor only if
  // something else brings it in.
  for (const auto& e : w.duration_units.words()) w.anchors_.insert(e.first.back());
  // 十一长假: a holiday named by a number hinges on the word of its period
  for (const auto& e : w.holiday_period_words.words()) w.anchors_.insert(e.first.back());
  for (const auto& e : w.duration_units_in_chain.words()) w.anchors_.insert(e.first.back());
  for (const auto& e : w.seasons.words()) w.anchors_.insert(e.first[0]);  // (and so of 早春, 冬日: their second)
  for (char32_t c : std::u32string(U"年月日号號点點时時分秒周週:/-.–—~～每半初上下旬世纪紀代季节節qQ")) w.anchors_.insert(c);
  // Full-width forms of the ASCII anchors (２０１６／１１, １２：００) fold to them.
  for (char32_t c : std::u32string(U":/-.~")) w.anchors_.insert(c + 0xFEE0);
  // Not the same list as the anchors: week_offsets, prefix_mods and neighbouring_days, for
  // instance, are entered only here. If a table is left out, may_start is false for its words
  // unless their first character comes in some other way.
  const auto add_start = [&](const auto& table) {
    for (const auto& e : table.words()) w.starters_.insert(e.first[0]);
  };
  add_start(w.relative_days);
  add_start(w.neighbouring_days);
  add_start(w.relative_day_parts);
  add_start(w.relative_years);
  add_start(w.relative_months);
  add_start(w.relative_quarters);
  add_start(w.week_offsets);
  add_start(w.week_words);
  add_start(w.day_parts);
  add_start(w.day_parts_after_date);
  add_start(w.now_words);
  add_start(w.lunar_markers);
  add_start(w.lunar_months);
  add_start(w.lunar_days);
  add_start(w.window_words);
  add_start(w.remaining_words);
  add_start(w.passing_words);
  add_start(w.prefix_mods);
  add_start(w.approx_prefixes);
  add_start(w.short_of_hour);
  add_start(w.not_years_before);
  add_start(w.not_dates);
  add_start(w.seasons);
  add_start(w.century_words);
  add_start(w.season_days);
  add_start(w.season_parts);
  add_start(w.anaphora_words);
  w.starters_.insert(U'公');  // 公元2021年
  // 几天前: a few units shifted from now (few_units)
  for (char32_t c : std::u32string(U"从從每半初第q几幾")) w.starters_.insert(c);
  return w;
}

// Initialising a function-local static is thread-safe, and if load_words throws, the next call
// tries again. Keep the reference rather than a copy: the four CharSets alone take 8 KB each.
const Words& Words::get() {
  static const Words* words = new Words(load_words());  // kept for the process (see Engine::chinese)
  return *words;
}

// Codes are compared exactly, by a linear search. An unknown code gives {0, 0}, an empty span
// since the end hour is exclusive, so callers must not take it for midnight.
std::pair<int, int> Words::hours_of(std::string_view code) const {
  for (const auto& [c, h] : day_part_hours)
    if (c == code) return h;
  return {0, 0};
}

}  // namespace tavin::zh::datetime
