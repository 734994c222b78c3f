/*
 * Turns JSON word lists into lookup tables and decides whether a unit found in a sentence may
 * count there. Forms are folded like the text they meet, to lower case by default or with case
 * kept for exact ones, so both sides compare directly. A model loads forms and gates once, asks a
 * table for the longest form at a position, and then lets the gate judge the number and the text
 * around it.
 */
#include "core/zh/unit/internal/unit_lexicon.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/text/fold.h"
#include "core/text/utf.h"

namespace tavin::zh::unit {
namespace {


// Lexicon forms fold as the text they are matched against.
std::u32string lower_folded(std::u32string_view s) { return text::fold(s, text::kQ2BLowerFold); }
std::u32string folded(std::u32string_view s) { return text::fold(s, text::kQ2BFold); }

// Commas are not listed, so a context window runs across clauses but stops at the end of the
// sentence.
bool is_sentence_end(char32_t c) {
  return c == U'。' || c == U'！' || c == U'？' || c == U'；' || c == U'!' || c == U'?' ||
         c == U';' || c == U'\n' || c == U'\r';
}

bool contains_any(std::u32string_view s, const std::vector<std::u32string>& words) {
  for (const auto& w : words)
    if (s.find(w) != std::u32string_view::npos) return true;
  return false;
}

// Returns the part of the sentence around [start, end) that lies within
// `window` code points of it.
std::u32string_view sentence_window(std::u32string_view s, std::size_t start, std::size_t end,
                                    std::size_t window) {
  std::size_t lo = start;
  while (lo > 0 && start - lo < window && !is_sentence_end(s[lo - 1])) --lo;
  std::size_t hi = end;
  while (hi < s.size() && hi - end < window && !is_sentence_end(s[hi])) ++hi;
  return s.substr(lo, hi - lo);
}

// True for 千 alone, false for 三千: the number has to be one scale character with no digit before
// it.
bool is_lone_scale(std::u32string_view number) {
  static constexpr std::u32string_view kScales = U"百佰千仟万萬亿億兆";
  return number.size() == 1 && kScales.find(number[0]) != std::u32string_view::npos;
}

}  // namespace

// A null gives an empty list, which lets callers pass an optional key without checking for it.
std::vector<std::u32string> read_forms(const nlohmann::json& array) {
  std::vector<std::u32string> out;
  if (array.is_null()) return out;
  for (const auto& v : array) out.push_back(lower_folded(text::from_utf8(v.get<std::string>())));
  return out;
}

// An absent key leaves its list empty or its flag at the default, and gate_passes then skips that
// test. The in_compound gate is parsed by the same function and stands on its own, inheriting
// nothing from the gate around it.
Gate parse_gate(const nlohmann::json& g) {
  Gate gate;
  gate.blocked_after = read_forms(g.value("blocked_after", nlohmann::json()));
  gate.allowed_after = read_forms(g.value("allowed_after", nlohmann::json()));
  gate.required_after = read_forms(g.value("required_after", nlohmann::json()));
  gate.lone_scale = g.value("lone_scale", true);
  gate.number_not = read_forms(g.value("number_not", nlohmann::json()));
  gate.values = g.value("values", std::vector<std::string>{});
  gate.blocked_before = read_forms(g.value("blocked_before", nlohmann::json()));
  gate.allowed_before = read_forms(g.value("allowed_before", nlohmann::json()));
  if (g.contains("blocked_before_number")) {
    gate.blocked_before_number = read_forms(g["blocked_before_number"].value("before", nlohmann::json()));
    gate.blocked_numbers = read_forms(g["blocked_before_number"].value("numbers", nlohmann::json()));
  }
  gate.no_word_after = g.value("no_word_after", false);
  if (g.contains("context")) {
    const auto& c = g["context"];
    gate.window = c.value("window", std::size_t{20});
    gate.cues = read_forms(c.value("cues", nlohmann::json()));
    gate.vetoes = read_forms(c.value("vetoes", nlohmann::json()));
  }
  if (g.contains("in_compound")) gate.in_compound = std::make_shared<const Gate>(parse_gate(g["in_compound"]));
  return gate;
}

// Gates with their own rules are read first, so that a same_as entry can copy one whatever their
// order in the lexicon. Keys keep their case: MeasureModel::gate_of looks up lowered text for
// forms that are not exact, so the key of such a form must be in lower case.
GateMap parse_gates(const nlohmann::json& gates) {
  GateMap out;
  if (gates.is_null()) return out;
  for (const auto& [key, g] : gates.items()) {
    if (g.contains("same_as")) continue;
    out[folded(text::from_utf8(key))] = parse_gate(g);
  }
  for (const auto& [key, g] : gates.items()) {
    if (!g.contains("same_as")) continue;
    auto it = out.find(folded(text::from_utf8(g["same_as"].get<std::string>())));
    if (it == out.end()) throw std::runtime_error("gate same_as names no gate: " + key);
    out[folded(text::from_utf8(key))] = it->second;
  }
  return out;
}

// The zero 〇 (U+3007) lies outside these ranges and does not count as Han here.
bool is_han(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool is_gap_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0'; }

bool starts_with_any(std::u32string_view s, const std::vector<std::u32string>& prefixes) {
  for (const auto& p : prefixes)
    if (s.substr(0, p.size()) == p) return true;
  return false;
}

// The size test comes first because the subtraction would wrap around for a suffix longer than the
// text.
bool ends_with_any(std::u32string_view s, const std::vector<std::u32string>& suffixes) {
  for (const auto& p : suffixes)
    if (s.size() >= p.size() && s.substr(s.size() - p.size()) == p) return true;
  return false;
}

// Keeps the list longest first, so a search can stop at its first match. A form of equal length
// goes after those already there, which lets the earlier one win between duplicates.
void FormTable::insert_sorted(std::vector<Form>& forms, Form f) {
  auto at = std::find_if(forms.begin(), forms.end(),
                         [&](const Form& g) { return g.text.size() < f.text.size(); });
  forms.insert(at, std::move(f));
}

void FormTable::add(std::u32string_view form, int id, bool exact_case) {
  if (form.empty()) return;
  std::u32string text = exact_case ? folded(form) : lower_folded(form);
  // Sets one bit per opening character, 64 to a word: 米 (U+7C73, 31859) is bit 51 of word 497.
  // Characters beyond the BMP get no bit and are found through the maps alone.
  if (const char32_t c = text.front(); c < 0x10000) {
    if (first_bmp_.size() <= c / 64) first_bmp_.resize(c / 64 + 1, 0);
    first_bmp_[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  insert_sorted(by_first_[text.front()], Form{text, id, exact_case});
  insert_sorted(by_last_[text.back()], Form{text, id, exact_case});
}

bool FormTable::matches_at(const Form& f, const UnitText& t, std::size_t pos) const {
  const std::u32string_view s = f.exact_case ? t.folded : t.lowered;
  if (pos + f.text.size() > s.size() || s.compare(pos, f.text.size(), f.text) != 0) return false;
  std::size_t end = pos + f.text.size();
  // A form ending in an ASCII letter must not run on into another one, so "in" does not match at
  // the start of "inch".
  return !(is_ascii_letter(f.text.back()) && end < s.size() && is_ascii_letter(s[end]));
}

std::optional<FormTable::Match> FormTable::longest_ending_at(const UnitText& t,
                                                              std::size_t end) const {
  if (end == 0 || end > t.size()) return std::nullopt;
  std::optional<Match> best;
  // Exact forms are filed under their last character with case kept, the others under the lowered
  // one, so text ending in C needs both keys. The second list replaces the first list's match just
  // when it has a longer one.
  const char32_t keys[2] = {t.lowered[end - 1], t.folded[end - 1]};
  for (int k = 0; k < (keys[0] == keys[1] ? 1 : 2); ++k) {
    auto it = by_last_.find(keys[k]);
    if (it == by_last_.end()) continue;
    for (const Form& f : it->second) {
      if (best && f.text.size() <= best->length) break;
      if (f.text.size() > end) continue;
      std::size_t pos = end - f.text.size();
      const std::u32string_view s = f.exact_case ? t.folded : t.lowered;
      if (s.compare(pos, f.text.size(), f.text) != 0) continue;
      // "usd" in "busd" is no prefix of its own.
      if (is_ascii_letter(f.text.front()) && pos > 0 && is_ascii_letter(s[pos - 1])) continue;
      best = Match{f.id, f.text.size(), f.exact_case};
      break;
    }
  }
  return best;
}

bool gate_passes(const Gate& gate, const UnitText& t, const GateQuery& q) {
  std::u32string_view rest = std::u32string_view(t.lowered).substr(q.after);
  if (starts_with_any(rest, gate.blocked_after)) return false;
  // Looks past spaces for a letter, digit or Han character. Han after a space blocks the unit,
  // while Han directly after it blocks only if it reads as a number.
  if (gate.no_word_after) {
    std::size_t next = q.after;
    while (next < t.size() && is_gap_space(t.folded[next])) ++next;
    if (next < t.size()) {
      const char32_t c = t.folded[next];
      // The x of 5 in x 3 in is a times sign, not a word.
      const bool times = (c == U'x' || c == U'X') && (next + 1 == t.size() || !is_ascii_letter(t.folded[next + 1]));
      if ((is_ascii_letter(c) && !times) || text::is_decimal_digit(c)) return false;
      // 三in一 is three-in-one as much as 3in1 is.
      if (is_han(c) && (next > q.after || t.sentence.value_of(next, next + 1))) return false;
    }
  }
  // This list restricts Han text alone: the end of the text, a digit or punctuation passes. The
  // required_after list below is stricter and fails at the end of the text too.
  if (!gate.allowed_after.empty() && !rest.empty() && is_han(rest[0]) &&
      !starts_with_any(rest, gate.allowed_after))
    return false;
  if (!gate.required_after.empty() && !starts_with_any(rest, gate.required_after)) return false;
  std::u32string_view before = std::u32string_view(t.lowered).substr(0, q.number_start);
  if (ends_with_any(before, gate.blocked_before)) return false;
  if (!gate.allowed_before.empty() && !before.empty() && is_han(before.back()) &&
      !ends_with_any(before, gate.allowed_before))
    return false;
  // The span is empty for a height such as 米七五, whose number is left out, so tests on the written
  // number see no characters there while q.value is still "1".
  std::u32string_view number_text =
      std::u32string_view(t.folded).substr(q.number_start, q.number_end - q.number_start);
  if (!gate.lone_scale && is_lone_scale(number_text)) return false;
  for (const auto& n : gate.number_not)
    if (number_text == n) return false;
  // Neither half blocks alone: the word before and the number must both be listed.
  if (ends_with_any(before, gate.blocked_before_number))
    for (const auto& n : gate.blocked_numbers)
      if (number_text == n) return false;
  // Values compare as strings, so "1" and "1.0" would be different entries.
  if (!gate.values.empty() &&
      std::find(gate.values.begin(), gate.values.end(), q.value) == gate.values.end())
    return false;
  if (!gate.cues.empty() || !gate.vetoes.empty()) {
    // The window includes the number and the unit themselves, so a cue inside the unit's own form
    // counts. A veto wins over any cue.
    std::u32string_view around = sentence_window(t.lowered, q.number_start, q.after, gate.window);
    if ((!gate.cues.empty() && !contains_any(around, gate.cues)) || contains_any(around, gate.vetoes))
      return false;
  }
  return true;
}

}  // namespace tavin::zh::unit
