#include "core/zh/unit/finding.h"

#include <algorithm>

#include "core/text/utf.h"

namespace tavin::zh::unit {

std::vector<NumberSpan> numbers_for_units(std::u32string_view text) {
  std::vector<NumberSpan> numbers = find_all_numbers(text);
  std::vector<NumberSpan> out;
  out.reserve(numbers.size());
  for (NumberSpan& n : numbers) {
    std::vector<NumberSpan> pieces;
    std::size_t from = n.start;
    for (std::size_t i = n.start; i <= n.end; ++i) {
      if (i < n.end && text[i] != U'，') continue;
      auto value = resolve_number(text.substr(from, i - from));
      if (!value) break;
      pieces.push_back(NumberSpan{from, i, std::move(*value)});
      from = i + 1;
    }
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
  r.end = f.end - 1;
  r.type_name = std::string(type_name);
  if (f.value)
    r.resolution.entries.emplace_back("value", *f.value);
  else
    r.resolution.null_keys.emplace_back("value");
  r.resolution.entries.emplace_back("unit", f.unit);
  if (!f.iso.empty()) r.resolution.entries.emplace_back("isoCurrency", f.iso);
  return r;
}

int number_starting_at(const std::vector<NumberSpan>& numbers, std::size_t pos) {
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
  std::stable_sort(found.begin(), found.end(),
                   [](const Finding& a, const Finding& b) { return a.start < b.start; });
  std::vector<Result> out;
  out.reserve(found.size());
  for (const Finding& f : found) out.push_back(to_result(t, f, type_name));
  return out;
}

}  // namespace tavin::zh::unit
