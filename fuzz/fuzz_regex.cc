// The regex layer on arbitrary units and subjects: a dimension's compact
// expression (build_matching_expression) must find exactly what its flat
// expression (build_expression, every shape followed by every unit) finds.
// Input: units separated by '\n', a '\x01', then the subject. With the first
// byte odd, the units are joined into one pattern and searched for crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "core/quantity/dimension.h"
#include "core/regex/regex.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace tavin;
using quantity::Findings;

// The findings of a scan, or that the scan refused (an empty match).
using Outcome = std::variant<Findings, std::string>;

Outcome scan(const regex::Regex& r, const regex::Subject& s, const quantity::UnitExtractor& units) {
  try {
    return quantity::match_pattern(r, s, quantity::Value::text(U"x"), units);
  } catch (const regex::PatternError&) {
    return std::string("empty match");
  }
}

std::optional<regex::Regex> compile(const std::u32string& pattern) {
  try {
    return regex::Regex(pattern);
  } catch (const regex::PatternError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const bool whole_pattern = in.byte() & 1;
  quantity::Words units;
  std::u32string all = in.text_until('\x01');
  const std::u32string subject_text = in.rest_text();
  regex::Subject subject(subject_text);

  if (whole_pattern) {
    if (auto r = compile(all)) {
      for (const regex::Span& m : r->find_all(subject))
        if (m.start > m.end || m.end > subject_text.size()) std::abort();
    }
    return 0;
  }
  for (std::size_t from = 0; from <= all.size() && units.size() < 8;) {
    std::size_t at = all.find(U'\n', from);
    if (at == std::u32string::npos) at = all.size();
    units.push_back(all.substr(from, at - from));
    from = at + 1;
  }
  const quantity::UnitExtractor extract({U"-", U"到"});
  auto flat = compile(quantity::build_expression(units));
  auto compact = compile(quantity::build_matching_expression(units));
  // The compact form may compile where the flat one is too large, never the reverse.
  if (flat && !compact) std::abort();
  if (!flat) return 0;
  if (scan(*compact, subject, extract) != scan(*flat, subject, extract)) std::abort();
  return 0;
}
