// Holidays and reign eras: the lexicons data/zh/holidays.json and
// data/zh/eras.json, read once, and the rules that date a holiday.
#include "core/zh/datetime/calendar/calendar.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "tavin/embedded/zh_eras.h"
#include "tavin/embedded/zh_holidays.h"

namespace tavin::zh::datetime::calendar {
namespace {

// With is_transparent and std::equal_to<>, the containers below accept a view as a key, so a
// lookup builds no string. Strings and views of equal content hash alike, by the standard.
struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::u32string_view s) const { return std::hash<std::u32string_view>{}(s); }
};

// The written forms of a lexicon's entries, for exact and longest-prefix
// lookup. A scanner asks at every position, and most positions start no name:
// a bit per first character answers those without hashing anything, and the
// set of every form's prefixes stops the walk where no name can go on (中选
// after 中 of 中秋 ends it at two characters).
class NameIndex {
 public:
  // Registers one written form for the entry at index `entry`. A form may belong to one entry
  // only, and a repeat throws even within the same entry.
  void add(std::u32string form, std::size_t entry) {
    if (form.empty()) throw std::invalid_argument("calendar lexicon: empty form");
    if (!entries_.emplace(form, entry).second)
      throw std::invalid_argument("calendar lexicon: form listed twice: " + text::to_utf8(form));
    if (form.front() < kPlane) first_bits_[form.front()] = true;
    else first_chars_.insert(form.front());
    // Starts at 2 because the first-character test covers length 1, and stops short of the full
    // form. 中秋节 adds only 中秋; a two-character form adds nothing.
    for (std::size_t n = 2; n < form.size(); ++n) prefixes_.insert(form.substr(0, n));
    longest_ = std::max(longest_, form.size());
  }

  // Returns the entry of `name`, or -1.
  std::ptrdiff_t find(std::u32string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }

  // Returns the length in characters of the longest form that `text` starts with, or 0. With forms
  // 中秋 and 中秋节, the text 中秋节快乐 sets best to 2, goes on because 中秋 is also a prefix, sets it to 3
  // and stops.
  std::size_t longest_prefix(std::u32string_view text) const {
    if (text.empty()) return 0;
    const char32_t c = text.front();
    // The range test must come first, as the bitset has no bit for characters from kPlane up.
    if (c < kPlane ? !first_bits_[c] : !first_chars_.contains(c)) return 0;
    // A set bit says only that some form begins with c, so whether c is a form by itself is asked
    // separately.
    std::size_t best = entries_.contains(text.substr(0, 1)) ? 1 : 0;
    for (std::size_t n = 2; n <= std::min(longest_, text.size()); ++n) {
      const std::u32string_view head = text.substr(0, n);
      // Recorded before the break below, since a complete form is often the prefix of no other.
      if (entries_.contains(head)) best = n;
      if (!prefixes_.contains(head)) break;  // no longer form begins with these n characters
    }
    return best;
  }

 private:
  static constexpr char32_t kPlane = 0x10000;
  std::unordered_map<std::u32string, std::size_t, ViewHash, std::equal_to<>> entries_;
  std::unordered_set<std::u32string, ViewHash, std::equal_to<>> prefixes_;  // proper prefixes of two or more characters
  std::bitset<kPlane> first_bits_;
  std::unordered_set<char32_t> first_chars_;  // first characters beyond the Basic Multilingual Plane
  std::size_t longest_ = 0;
};

// The identifiers data/zh/holidays.json names solar terms by, in SolarTerm's order.
constexpr std::array<std::string_view, 24> kSolarTermIds = {
    "xiaohan", "dahan",  "lichun",  "yushui",  "jingzhe", "chunfen", "qingming", "guyu",
    "lixia",   "xiaoman", "mangzhong", "xiazhi", "xiaoshu", "dashu",  "liqiu",    "chushu",
    "bailu",   "qiufen", "hanlu",   "shuangjiang", "lidong", "xiaoxue", "daxue", "dongzhi",
};

// The position in the table becomes the enumerator's value, "chunfen" giving 5, so the table and
// SolarTerm must be kept in step. An unknown id throws, which makes loading the lexicon fail.
SolarTerm solar_term_by_id(std::string_view id) {
  const auto it = std::find(kSolarTermIds.begin(), kSolarTermIds.end(), id);
  if (it == kSolarTermIds.end()) throw std::invalid_argument("holidays.json: unknown solar term " + std::string(id));
  return static_cast<SolarTerm>(it - kSolarTermIds.begin());
}

Holiday::Rule rule_by_id(std::string_view id) {
  using Rule = Holiday::Rule;
  static constexpr std::pair<std::string_view, Rule> kRules[] = {
      {"gregorian", Rule::gregorian},   {"lunar", Rule::lunar},
      {"lunar_new_year_eve", Rule::lunar_new_year_eve}, {"solar_term", Rule::solar_term},
      {"nth_weekday", Rule::nth_weekday},           {"easter", Rule::easter},
  };
  for (const auto& [name, rule] : kRules)
    if (name == id) return rule;
  throw std::invalid_argument("holidays.json: unknown rule " + std::string(id));
}

// `names` maps each written form to an index into `entries`; several forms may share one index.
struct Holidays {
  std::vector<Holiday> entries;
  NameIndex names;
};

// Parses the embedded JSON on the first call. If that throws, the static stays unset and the next
// call tries again. The entries never change afterwards, so pointers to them stay valid.
const Holidays& holidays() {
  // kept for the process (see Engine::chinese)
  static const Holidays* loaded = new Holidays([] {
    Holidays out;
    const auto json = nlohmann::json::parse(embedded::zh_holidays);
    for (const auto& h : json.at("holidays")) {
      Holiday holiday;
      holiday.name = h.at("name").get<std::string>();
      holiday.timex_name = h.at("key").get<std::string>();
      holiday.rule = rule_by_id(h.at("rule").get<std::string>());
      // Fields a rule does not use may be absent and take these defaults, while at() throws for
      // the required ones.
      holiday.month = h.value("month", 0u);
      holiday.day = h.value("day", 0u);
      if (h.contains("term")) holiday.term = solar_term_by_id(h.at("term").get<std::string>());
      holiday.weekday = h.value("weekday", 0u);
      holiday.nth = h.value("nth", 0);
      holiday.offset = h.value("offset", 0);
      holiday.period_days = h.value("period_days", 1);
      // entries.size() is the index this holiday will get from the push_back below, so the forms
      // must be added first.
      for (const auto& form : h.at("forms")) out.names.add(text::from_utf8(form.get<std::string>()), out.entries.size());
      out.entries.push_back(std::move(holiday));
    }
    return out;
  }());
  return *loaded;
}

struct Eras {
  std::vector<Era> entries;
  NameIndex names;
};

const Eras& eras() {
  // kept for the process (see Engine::chinese)
  static const Eras* loaded = new Eras([] {
    Eras out;
    const auto json = nlohmann::json::parse(embedded::zh_eras);
    for (const auto& e : json.at("eras")) {
      // As for holidays, the size before the push_back is the index of the era being read.
      for (const auto& form : e.at("forms")) out.names.add(text::from_utf8(form.get<std::string>()), out.entries.size());
      out.entries.push_back(Era{e.at("name").get<std::string>(), e.at("first_year").get<int>(),
                                e.at("last_year").get<int>()});
    }
    return out;
  }());
  return *loaded;
}

// Turns a date that does not exist, such as 29 February 2023, into nullopt.
std::optional<std::chrono::year_month_day> valid(std::chrono::year_month_day date) {
  if (!date.ok()) return std::nullopt;
  return date;
}

// Easter Sunday of a Gregorian year (the anonymous Gregorian computus).
std::chrono::year_month_day easter_sunday(int y) {
  // For 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g = 6, then h = 4, i = 6, k = 0, l = 5
  // and m = 0. The sum 4 + 5 + 114 = 123 gives month 3 and day 30 + 1, so 31 March.
  const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return std::chrono::year(y) / static_cast<unsigned>(month) / static_cast<unsigned>(day);
}

}  // namespace

// Matches the whole name only; text with anything after the name needs holiday_prefix first, to
// cut it. Returns nullptr for an unknown name.
const Holiday* find_holiday(std::u32string_view name) {
  const Holidays& h = holidays();
  const std::ptrdiff_t i = h.names.find(name);
  return i < 0 ? nullptr : &h.entries[i];
}

std::size_t holiday_prefix(std::u32string_view text) { return holidays().names.longest_prefix(text); }

// Dates the holiday by its rule, reading only the fields that rule needs. Returns nullopt when the
// year has no such date.
std::optional<std::chrono::year_month_day> holiday_date(const Holiday& h, int year) {
  using namespace std::chrono;
  switch (h.rule) {
    case Holiday::Rule::gregorian:
      return valid(std::chrono::year(year) / month(h.month) / day(h.day));
    case Holiday::Rule::lunar:
      return lunar_to_gregorian(year, h.month, h.day);
    case Holiday::Rule::lunar_new_year_eve: {
      // Counted back from the next new year because the last lunar month varies in length. The
      // result falls in the following Gregorian year: for 2023, a new year on 2024-02-10 gives
      // 2024-02-09.
      const auto next_new_year = lunar_to_gregorian(year + 1, 1, 1);
      if (!next_new_year) return std::nullopt;
      return year_month_day(sys_days(*next_new_year) - days(1));
    }
    case Holiday::Rule::solar_term:
      return solar_term_date(year, h.term);
    case Holiday::Rule::nth_weekday: {
      const auto month_year = std::chrono::year(year) / month(h.month);
      const weekday wd(h.weekday);
      // nth -1 means the last such weekday of the month.
      if (h.nth == -1) return valid(year_month_day(month_year / weekday_last(wd)));
      const year_month_weekday date = month_year / wd[h.nth];
      // Must precede the conversion, which would run into the next month: May 2024 has four
      // Sundays, and a fifth would become 2 June.
      if (!date.ok()) return std::nullopt;
      return year_month_day(date);
    }
    case Holiday::Rule::easter:
      if (year < 1583) return std::nullopt;  // the Gregorian computus only
      // Going through sys_days lets the offset cross a month's end: in 2024, -2 gives 29 March and
      // 1 gives 1 April.
      return year_month_day(sys_days(easter_sunday(year)) + days(h.offset));
  }
  return std::nullopt;
}

// Works like find_holiday, on the era lexicon: an exact form or nullptr, and the pointer stays
// valid for the process.
const Era* find_era(std::u32string_view name) {
  const Eras& e = eras();
  const std::ptrdiff_t i = e.names.find(name);
  return i < 0 ? nullptr : &e.entries[i];
}

// Returns a length in characters, 0 if no era name starts the text; that many characters can be
// passed to find_era.
std::size_t era_prefix(std::u32string_view text) { return eras().names.longest_prefix(text); }

}  // namespace tavin::zh::datetime::calendar
