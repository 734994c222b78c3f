/*
 * Prepares number spans for unit matching and turns findings into results. numbers_for_units
 * filters and splits the readings; the position helpers then look around a span in the normalized
 * text, and sorted_results orders the findings and passes each to to_result. The character sets
 * and forms used for this come from one embedded JSON grammar, parsed on first use and shared by
 * later calls. Positions are offsets with an exclusive end until to_result makes the end
 * inclusive.
 */
#include "core/zh/unit/finding.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "tavin/embedded/zh_unit_grammar.h"

namespace tavin::zh::unit {

namespace {

struct UnitGrammar {
  std::u32string scales;
  std::vector<std::u32string> approximate_after_scale;
  std::u32string vague_before_scale;
  std::u32string ordinal_marks;
  std::u32string money_marks;
  std::u32string chinese_digits;

  UnitGrammar() {
    const auto j = nlohmann::json::parse(embedded::zh_unit_grammar);
    // Takes one string or an array of strings and joins them into a set of characters, so a form
    // of several characters counts as each of them separately.
    const auto chars = [](const nlohmann::json& forms) {
      std::u32string out;
      if (forms.is_string()) return text::from_utf8(forms.get<std::string>());
      for (const auto& f : forms) out += text::from_utf8(f.get<std::string>());
      return out;
    };
    // Each key read here must exist in the embedded grammar, as operator[] on a const json cannot
    // add a missing one.
    scales = chars(j["scale_characters"]);
    approximate_after_scale = read_forms(j["approximate_after_scale"]["forms"]);
    vague_before_scale = chars(j["vague_before_scale"]["forms"]);
    ordinal_marks = chars(j["ordinal_marks"]["forms"]);
    money_marks = chars(j["money_marks"]["forms"]);
    chinese_digits = chars(j["chinese_digits"]["forms"]);
  }
  static bool has(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }
};

const UnitGrammar& grammar() {
  static const UnitGrammar g;
  return g;
}

// Returns true when `n` counts nothing a unit could measure: an ordinal
// (第二), a vague count (几十), or the second digit of a rough pair (两三).
bool counts_nothing(std::u32string_view text, const NumberSpan& n, const NumberSpan* previous) {
  const UnitGrammar& g = grammar();
  if (n.start == 0) return false;
  const char32_t before = text[n.start - 1];
  if (UnitGrammar::has(g.ordinal_marks, before)) return true;
  // The number itself must open with a scale character, as 十 does in 几十; a vague word before any
  // other digit does not drop it.
  if (UnitGrammar::has(g.vague_before_scale, before) && UnitGrammar::has(g.scales, text[n.start])) return true;
  // The two digits must touch: in 两三岁 the span of 两 ends where 三 starts, so 三 is dropped.
  return previous && previous->end == n.start && UnitGrammar::has(g.chinese_digits, before) &&
         UnitGrammar::has(g.chinese_digits, text[n.start]);
}

}  // namespace

bool after_money_mark(const NormalizedText& t, const NumberSpan& n) {
  const std::size_t q = skip_gap_back(t, n.start);
  return q > 0 && UnitGrammar::has(grammar().money_marks, t.folded[q - 1]);
}

std::size_t unit_start_after(const NormalizedText& t, const NumberSpan& n) {
  std::size_t u = skip_gap(t, n.end);
  // The approximate word is passed only when the number ends in a scale character: 三十多岁 ends its
  // number at 2, so 多 is skipped and 3 returned. Spaces after that word are not skipped.
  if (n.end > n.start && UnitGrammar::has(grammar().scales, t.folded[n.end - 1]))
    for (const auto& a : grammar().approximate_after_scale)
      if (t.lowered.compare(u, a.size(), a) == 0) return u + a.size();
  return u;
}

std::vector<NumberSpan> numbers_for_units(std::u32string_view text) {
  std::vector<NumberSpan> numbers = find_all_numbers(text);
  std::vector<NumberSpan> out;
  out.reserve(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    NumberSpan& n = numbers[i];
    // The previous span comes from the unfiltered list and may already have been moved into out,
    // so counts_nothing may read its position but not its value.
    if (counts_nothing(text, n, i > 0 ? &numbers[i - 1] : nullptr)) continue;
    if (std::u32string_view(text).substr(n.start, n.end - n.start).find(U'，') == std::u32string_view::npos) {
      out.push_back(std::move(n));
      continue;
    }
    std::vector<NumberSpan> pieces;
    std::size_t from = n.start;
    // Runs one step past the last character so that i == n.end closes the final piece. In
    // $20，300美圆 the reading [1,7) gives [1,3) and [4,7).
    for (std::size_t i = n.start; i <= n.end; ++i) {
      if (i < n.end && text[i] != U'，') continue;
      auto value = resolve_number(text.substr(from, i - from));
      if (!value) break;
      pieces.push_back(NumberSpan{from, i, std::move(*value)});
      from = i + 1;
    }
    // The last piece reaches n.end only if no piece failed to resolve; otherwise the reading is
    // kept whole.
    if (pieces.size() > 1 && pieces.back().end == n.end)
      out.insert(out.end(), pieces.begin(), pieces.end());
    else
      out.push_back(std::move(n));
  }
  return out;
}

Result to_result(const NormalizedText& t, const Finding& f, std::string_view type_name) {
  Result r;
  r.text = t.lowered.substr(f.start, f.end - f.start);
  r.start = f.start;
  // Needs a non-empty finding, since with end equal to start the inclusive end would fall before
  // start.
  r.end = f.end - 1;
  r.type_name = std::string(type_name);
  // The value entry is written even for a unit named on its own, so it keeps its place ahead of
  // the unit.
  if (f.value)
    r.resolution.entries.emplace_back("value", *f.value);
  else
    r.resolution.entries.emplace_back("value", Value());
  r.resolution.entries.emplace_back("unit", f.unit);
  if (!f.iso.empty()) r.resolution.entries.emplace_back("isoCurrency", f.iso);
  return r;
}

int number_starting_at(const std::vector<NumberSpan>& numbers, std::size_t pos) {
  // The binary search relies on numbers being sorted by start.
  auto it = std::lower_bound(numbers.begin(), numbers.end(), pos,
                             [](const NumberSpan& n, std::size_t p) { return n.start < p; });
  if (it == numbers.end() || it->start != pos) return -1;
  return static_cast<int>(it - numbers.begin());
}

std::size_t skip_gap(const NormalizedText& t, std::size_t pos) {
  while (pos < t.size() && is_gap_space(t.folded[pos])) ++pos;
  return pos;
}

std::size_t skip_gap_back(const NormalizedText& t, std::size_t pos) {
  while (pos > 0 && is_gap_space(t.folded[pos - 1])) --pos;
  return pos;
}

std::string describe(const std::vector<Result>& results) {
  std::string out;
  for (const Result& r : results) {
    if (!out.empty()) out += " | ";
    out += text::to_utf8(r.text) + "[" + std::to_string(r.start) + "," + std::to_string(r.end) + "]";
    const std::string* value = r.resolution.find("value");
    out += " " + (value ? *value : std::string("null"));
    for (const char* key : {"unit", "isoCurrency"})
      if (const std::string* v = r.resolution.find(key)) out += " " + *v;
  }
  return out;
}

std::vector<Result> sorted_results(const NormalizedText& t, std::vector<Finding> found,
                                   std::string_view type_name) {
  // Findings after numbers come in order; only names found on their own are
  // appended out of it, so order positions rather than move findings around.
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto by_start = [&](std::size_t a, std::size_t b) { return found[a].start < found[b].start; };
  // The stable sort keeps findings with the same start in the order they were found.
  if (!std::is_sorted(order.begin(), order.end(), by_start))
    std::stable_sort(order.begin(), order.end(), by_start);
  std::vector<Result> out;
  out.reserve(found.size());
  for (std::size_t i : order) out.push_back(to_result(t, found[i], type_name));
  return out;
}

}  // namespace tavin::zh::unit
