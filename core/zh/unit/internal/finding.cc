/*
 * Decides which numbers of a sentence a unit may measure, where the unit after such a number
 * starts, and how a match becomes a Result. numbers_for_units filters and splits the sentence's
 * scan, unit_start_after finds where to look for a unit after one of those numbers, and
 * sorted_results turns the collected findings into output. The word lists behind these decisions
 * come from one embedded JSON grammar, parsed on first use and then shared read-only. Offsets are
 * half-open code-point positions until to_result makes the end inclusive.
 */
#include "core/zh/unit/internal/finding.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "tavin/embedded/zh_unit_grammar.h"

namespace tavin::zh::unit {

namespace {

// The u32string members are sets searched one character at a time; the vectors hold whole words
// whose length matters when they are matched.
struct UnitGrammar {
  std::u32string scales;
  std::vector<std::u32string> approximate_after_scale;
  std::vector<std::u32string> approximate_after_lone_scale;  // 把 of 千把块
  std::u32string lone_scales;
  std::u32string vague_before_scale;
  std::u32string ordinal_marks;
  std::u32string money_marks;
  std::u32string chinese_digits;
  std::u32string halves;
  std::vector<std::u32string> half_blocked_before;
  FormTable idioms;
  std::size_t longest_idiom = 0;

  UnitGrammar() {
    const auto j = nlohmann::json::parse(embedded::zh_unit_grammar);
    // Takes a single string or an array of strings and joins it into one character set, so the
    // boundaries of multi-character forms are lost; lists that need them go through read_forms.
    const auto chars = [](const nlohmann::json& forms) {
      std::u32string out;
      if (forms.is_string()) return text::from_utf8(forms.get<std::string>());
      for (const auto& f : forms) out += text::from_utf8(f.get<std::string>());
      return out;
    };
    scales = chars(j["scale_characters"]);
    approximate_after_scale = read_forms(j["approximate_after_scale"]["forms"]);
    approximate_after_lone_scale = read_forms(j["approximate_after_lone_scale"]["forms"]);
    lone_scales = chars(j["approximate_after_lone_scale"]["scales"]);
    vague_before_scale = chars(j["vague_before_scale"]["forms"]);
    ordinal_marks = chars(j["ordinal_marks"]["forms"]);
    money_marks = chars(j["money_marks"]["forms"]);
    chinese_digits = chars(j["chinese_digits"]["forms"]);
    halves = chars(j["half_before_unit"]["forms"]);
    half_blocked_before = read_forms(j["half_before_unit"]["blocked_before"]);
    // Place names and fixed terms (三元里) measure nothing either.
    for (const char* list : {"idioms", "names"})
      for (const auto& idiom : read_forms(j[list]["forms"])) {
        // The id 0 carries no meaning, as inside_idiom reads only the length of a match.
        idioms.add(idiom, 0, false);
        // Bounds how far back inside_idiom must look for a phrase that reaches into its range.
        longest_idiom = std::max(longest_idiom, idiom.size());
      }
  }
  static bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }
};

const UnitGrammar& grammar() {
  static const UnitGrammar* g = new UnitGrammar();  // kept for the process (see Engine::chinese)
  return *g;
}

// Returns true when `n` counts nothing a unit could measure: an ordinal
// (第二), a vague count (几十), the second digit of a rough pair (两三), or
// 一半, "one half of" what follows (a measure says 半公斤, not 一半公斤).
bool counts_nothing(std::u32string_view text, const NumberSpan& n, const NumberSpan* previous) {
  const UnitGrammar& g = grammar();
  if (n.end == n.start + 2 && text[n.start] == U'一' && UnitGrammar::has(g.halves, text[n.start + 1])) return true;
  if (n.start == 0) return false;
  const char32_t before = text[n.start - 1];
  if (UnitGrammar::has(g.ordinal_marks, before)) return true;
  // The vague word counts only directly before a scale: in 几十 the number span is 十, which starts
  // with one.
  if (UnitGrammar::has(g.vague_before_scale, before) && UnitGrammar::has(g.scales, text[n.start])) return true;
  // In 两三岁 the span 两 ends where 三 starts and both are digits, so 三 is dropped while 两 stays.
  return previous && previous->end == n.start && UnitGrammar::has(g.chinese_digits, before) &&
         UnitGrammar::has(g.chinese_digits, text[n.start]);
}

}  // namespace

bool after_money_mark(const UnitText& t, const NumberSpan& n) {
  const std::size_t q = skip_gap_back(t, n.start);
  return q > 0 && UnitGrammar::has(grammar().money_marks, t.folded[q - 1]);
}

std::size_t unit_start_after(const UnitText& t, const NumberSpan& n) {
  std::size_t u = skip_gap(t, n.end);
  // A round number ends in a scale (三十, 3万) or, in digits, in a zero (30多岁, 100多米).
  const auto round = [&] {
    if (n.end <= n.start) return false;
    const char32_t last = t.folded[n.end - 1];
    if (UnitGrammar::has(grammar().scales, last)) return true;
    // 30 and 100 pass; a lone 0 is too short, and -30 is refused by its sign. The empty check must
    // come before value[0] is read.
    return last == U'0' && n.end - n.start >= 2 && n.integer && !n.chinese && !n.value.empty() && n.value[0] != '-';
  };
  if (round())
    for (const auto& a : grammar().approximate_after_scale)
      if (t.lowered.compare(u, a.size(), a) == 0) return u + a.size();
  // 千把块: the number is 千 alone at 0..1, 把 follows at 1, and the unit starts at 2. Unlike above,
  // the word must touch the number, with no space between.
  if (n.end == n.start + 1 && UnitGrammar::has(grammar().lone_scales, t.folded[n.start]))
    for (const auto& a : grammar().approximate_after_lone_scale)
      if (t.lowered.compare(n.end, a.size(), a) == 0) return n.end + a.size();
  return u;
}

std::vector<NumberSpan> numbers_for_units(const Sentence& sentence) {
  const std::vector<NumberSpan>& numbers = sentence.numbers();
  std::vector<NumberSpan> out;
  out.reserve(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const NumberSpan& n = numbers[i];
    // The neighbour comes from the full scan, not from `out`, so a number that was itself dropped
    // still counts as the first half of a rough pair.
    if (counts_nothing(sentence.raw(), n, i > 0 ? &numbers[i - 1] : nullptr)) continue;
    if (!n.clause_comma) {
      out.push_back(n);
      continue;
    }
    for (NumberSpan& piece : sentence.split_at_clause_commas(n)) out.push_back(std::move(piece));
  }
  return out;
}

Result to_result(const UnitText& t, const Finding& f, std::string_view type_name) {
  Result r;
  r.text = std::u32string(t.lowered.substr(f.start, f.end - f.start));
  r.start = f.start;
  // Needs a non-empty finding: 2..5 becomes 2..4, but an end of 0 would wrap around.
  r.end = f.end - 1;
  r.type_name = std::string(type_name);
  if (f.value)
    r.resolution.entries.emplace_back("value", *f.value);
  else
    r.resolution.entries.emplace_back("value", Value());
  r.resolution.entries.emplace_back("unit", f.unit);
  if (!f.iso.empty()) r.resolution.entries.emplace_back("isoCurrency", f.iso);
  return r;
}

bool is_half(char32_t c) { return UnitGrammar::has(grammar().halves, c); }

std::u32string_view half_characters() { return grammar().halves; }

bool half_may_count(const UnitText& t, std::size_t pos) {
  // Looks only at the text before `pos`, so the blocking forms must not contain the 半 itself.
  return !ends_with_any(t.lowered.substr(0, pos), grammar().half_blocked_before);
}

bool inside_idiom(const UnitText& t, std::size_t start, std::size_t end) {
  const UnitGrammar& g = grammar();
  // Starts at the earliest place a phrase could begin and still cover `start`: with start 5 and a
  // longest phrase of 4, that is 2, since one from 1 would end at 5. The comparison keeps the
  // unsigned subtraction from going below zero.
  for (std::size_t p = start + 1 > g.longest_idiom ? start + 1 - g.longest_idiom : 0; p < end; ++p)
    if (auto m = g.idioms.longest_at(t, p); m && p + m->length > start) return true;
  return false;
}

int number_starting_at(const std::vector<NumberSpan>& numbers, std::size_t pos) {
  // The binary search relies on `numbers` being ordered by start; where several spans share a
  // start, the first one is returned.
  auto it = std::lower_bound(numbers.begin(), numbers.end(), pos,
                             [](const NumberSpan& n, std::size_t p) { return n.start < p; });
  if (it == numbers.end() || it->start != pos) return -1;
  return static_cast<int>(it - numbers.begin());
}

std::size_t skip_gap(const UnitText& t, std::size_t pos) {
  while (pos < t.size() && is_gap_space(t.folded[pos])) ++pos;
  // May equal t.size() when only spaces remain, so check it before indexing.
  return pos;
}

std::size_t skip_gap_back(const UnitText& t, std::size_t pos) {
  while (pos > 0 && is_gap_space(t.folded[pos - 1])) --pos;
  return pos;
}

std::vector<Result> sorted_results(const UnitText& t, std::vector<Finding> found,
                                   std::string_view type_name) {
  // Findings after numbers come in order; only names found on their own are
  // appended out of it, so order positions rather than move findings around.
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto by_start = [&](std::size_t a, std::size_t b) { return found[a].start < found[b].start; };
  // Sorts indices, not findings: starts 4, 9, 2 give the order 2, 0, 1. The stable sort keeps
  // findings with equal starts in the order they were added, and overlapping ones are all kept.
  if (!std::is_sorted(order.begin(), order.end(), by_start))
    std::stable_sort(order.begin(), order.end(), by_start);
  std::vector<Result> out;
  out.reserve(found.size());
  for (std::size_t i : order) out.push_back(to_result(t, found[i], type_name));
  return out;
}

}  // namespace tavin::zh::unit
