// The words of the date-time grammar, loaded once from data/zh/datetime_words.json.
//
//   const Words& w = Words::get();
//   w.relative_days.match(U"明天见", 0);    // {length 2, value 1}
//   w.may_start(U'明');                      // true: some rule starts with it
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavin::zh::datetime {

// A set of code points with a constant-time test: a bit per character of
// the Basic Multilingual Plane, a hash set beyond it.
class CharSet {
 public:
  void insert(char32_t c) {
    if (c < kPlane) bits_[c] = true;
    else others_.insert(c);
  }
  bool contains(char32_t c) const { return c < kPlane ? bits_[c] : others_.contains(c); }

 private:
  static constexpr char32_t kPlane = 0x10000;
  std::bitset<kPlane> bits_;
  std::unordered_set<char32_t> others_;
};

// Words with a value each, matched longest first at a position.
//
// The grammar asks dozens of tables at every position it tries, most of them
// for a character none of their words begins with: that answer comes from a
// 256-bit filter of the first characters (32 bytes a table, where a bitset of
// the plane took 8 KB, so that the tables stay in the first-level cache),
// and a match compares only the words with the right first character, found
// in a contiguous array of them.
template <class T>
class WordTable {
 public:
  struct Match {
    std::size_t length = 0;  // 0: no word matched
    const T* value = nullptr;
    explicit operator bool() const { return length > 0; }
  };

  void add(std::u32string word, T value) {
    if (word.empty()) return;
    filter_[(word[0] & 0xFF) >> 6] |= std::uint64_t{1} << (word[0] & 63);
    auto at = std::find_if(words_.begin(), words_.end(), [&](const auto& e) { return e.first.size() < word.size(); });
    firsts_.insert(firsts_.begin() + (at - words_.begin()), word[0]);
    words_.emplace(at, std::move(word), std::move(value));
  }
  // Returns the longest word of the table that starts `text` at `pos`.
  Match match(std::u32string_view text, std::size_t pos) const {
    if (pos >= text.size()) return {};
    const char32_t c = text[pos];
    if (!(filter_[(c & 0xFF) >> 6] >> (c & 63) & 1)) return {};
    for (std::size_t i = 0; i < firsts_.size(); ++i) {
      if (firsts_[i] != c) continue;
      const std::u32string& w = words_[i].first;
      if (text.compare(pos, w.size(), w) == 0) return {w.size(), &words_[i].second};
    }
    return {};
  }
  const std::vector<std::pair<std::u32string, T>>& words() const { return words_; }

 private:
  std::vector<std::pair<std::u32string, T>> words_;  // longest first
  std::vector<char32_t> firsts_;                     // the first character of each word, in the same order
  std::uint64_t filter_[4] = {0, 0, 0, 0};           // bit (c mod 256) of each first character c
};

using WordSet = WordTable<bool>;

// A part of the day: the code of its timex (MO, AF, EV, NI, MI) where it
// stands for a span of its own, and how it reads the hour of a clock after it.
struct DayPart {
  std::string code;   // "" for 凌晨, which only qualifies a clock
  std::string clock;  // "am", "pm", "noon", "night"
};

struct RelativeDayPart {
  int offset = 0;
  std::string code;
};

// A part of a month or a year: 上旬, 月底, 年初. `from` and `to` count days
// of a month or months of a year from 1; `to` is one past the last (0: the end).
struct PartOf {
  int from = 1, to = 0;
  std::string mod;  // "start", "mid", "end"
};

enum class Mod { none, before, after, since, until };

// A word that points back to a date the text has named: 次日 (the day after
// it), 同年 (its year), 当晚 (its evening).
struct Anaphora {
  char unit = 'D';   // 'D', 'M' or 'Y': what it counts in
  int offset = 0;
  std::string part;  // the part of the day: "EV" for 当晚, "" for none
};

struct Words {
  WordTable<int> relative_days, relative_years, relative_months, relative_quarters, week_offsets, weekday_names;
  WordTable<RelativeDayPart> relative_day_parts;
  WordSet week_words;
  char32_t weekend_word = U'末';
  WordTable<DayPart> day_parts;
  WordTable<std::string> day_parts_after_date, seasons, seasons_after_year, duration_units, duration_units_in_chain, set_units,
      now_words;
  std::vector<std::pair<std::string, std::pair<int, int>>> day_part_hours;
  WordSet duration_joiners, remaining_words, approx_prefixes, approx_suffixes, within_words, since_words, range_links, between_words, and_words, bound_links, holiday_set_words, year_span_nouns,
      lunar_markers, not_dates, not_clock_after_dian, not_clock_before_number, not_years_before, more_begins_word, after_bare_chinese_day, passing_words;
  // 差五分三点 (five to three): minutes short of the hour
  WordSet short_of_hour;
  std::u32string words_ending_in_cha;  // 相差, 时差, 落差: 差 that ends a word is no clock's
  // 前往, 后来: words that begin with a bound's 前 or 后 (明天前往北京 bounds nothing)
  WordSet words_after_point;
  // 一直, 一起: words that begin with a numeral, after a clock's 点 (8点一直到) no minutes
  WordSet words_after_clock;
  // 次日, 第二天: the day after a range's start, at its end (晚上十点到次日凌晨两点)
  WordSet next_day_words;
  // 三时许 (about three): a word after a clock, with the characters after
  // it that make it begin another word (三点许多人)
  WordTable<std::u32string> approx_after_clock;
  WordTable<std::vector<std::u32string>> not_after_duration_unit;
  WordTable<int> ago_words, window_words, lunar_months;
  WordTable<std::pair<int, int>> lunar_days;
  WordTable<Mod> suffix_mods, prefix_mods;
  WordTable<PartOf> month_parts, year_parts, decade_parts;
  WordTable<int> century_words;
  std::u32string place_before_up_down, words_ending_in_ben;
  std::u32string begin_after_dang;
  std::u32string words_ending_in_ci, words_beginning_with_ke;  // 如此刻骨: no 此刻
  WordSet not_after_holiday, holiday_day_words;
  WordTable<std::u32string> holidays_before_period;
  WordTable<std::pair<int, int>> neighbouring_days;  // 今明 明后: the first and the last, from today  // 当下载: 当 ("when") and a word in 下
  WordTable<std::u32string> short_part_word_starts;
  WordSet holiday_period_words, working_day_words, up_to_now, ways_of_going, given_name_chars, counted_year_nouns, measures_after_fraction, not_after_since_qi, not_after_until_zhi, not_after_century, not_after_decade_part, start_verbs, after_bare_season;

  struct SeasonPart {
    std::string code;  // "SP"
    PartOf part;       // months of the season, 1..3
  };
  WordTable<SeasonPart> season_parts;
  WordTable<std::string> season_days;
  WordTable<int> season_year_words;
  WordSet after_season_day;
  WordSet midnight_words, numbers_before_years;
  WordTable<Anaphora> anaphora_words;
  CharSet anaphora_firsts;      // the first characters of anaphora_words
  CharSet numbers_before_ends;  // the last characters of numbers_before_years
  WordSet not_before_anaphora;
  WordTable<std::u32string> anaphora_word_ends;

  // Returns the words of the process, loaded on first use.
  static const Words& get();
  // Returns true when the one-character part of the day at `p` (早 晚 夜)
  // begins a word with what follows it: 晚会, 早餐, 夜店.
  bool short_part_begins_word(std::u32string_view text, std::size_t p) const {
    auto m = short_part_word_starts.match(text, p);
    return m && p + 1 < text.size() && m.value->find(text[p + 1]) != std::u32string::npos;
  }
  // Returns the [start, end) hours of a day part code.
  std::pair<int, int> hours_of(std::string_view code) const;
  // Returns true when some rule may start at, or hinge on, `c`: a sentence
  // with none of these characters holds no date or time.
  bool may_anchor(char32_t c) const { return anchors_.contains(c); }
  // Returns true when some word a rule starts with begins with `c` (numbers aside).
  bool may_start(char32_t c) const { return starters_.contains(c); }

 private:
  CharSet anchors_, starters_;
  friend Words load_words();
};

}  // namespace tavin::zh::datetime
