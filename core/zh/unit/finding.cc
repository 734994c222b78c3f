#include "core/zh/unit/finding.h"

#include <algorithm>

#include "core/text/utf.h"

namespace tavin::zh::unit {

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
