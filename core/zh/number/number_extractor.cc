#include "core/zh/number/number_extractor.h"

#include "core/zh/number/internal/grammar.h"
#include "core/zh/number/internal/number_scan.h"
#include "core/zh/number/number_format.h"
#include "core/zh/number/percent_extractor.h"

namespace tavin::zh {

namespace {

NumberSpan to_span(const number::Reading& r) {
  return {r.start, r.end, r.integer ? format_integer(r.value) : format_number(r.value)};
}

}  // namespace

std::vector<NumberSpan> find_all_numbers(std::u32string_view text) {
  number::Grammar g(text);
  std::vector<NumberSpan> out;
  for (const number::Reading& r : number::scan_numbers(g)) out.push_back(to_span(r));
  return out;
}

std::vector<NumberSpan> find_numbers(std::u32string_view text) {
  number::Grammar g(text);
  std::vector<number::Reading> readings = number::scan_numbers(g);
  std::vector<NumberSpan> shares;
  for (const number::Reading& r : readings) {
    if (g.lexicon().is_discount(g.at(g.skip_spaces(r.end)))) {
      shares = find_shares(text);
      break;
    }
  }
  std::vector<NumberSpan> out;
  std::size_t s = 0;
  for (const number::Reading& r : readings) {
    if (number::lone_digit_before_name(g, r)) continue;
    if (r.chinese && g.at(r.end) == U'%') continue;  // 二％: a percentage, no count (but 3.75% keeps 3.75)
    while (s < shares.size() && shares[s].end <= r.start) ++s;
    // 八折: a discount, no count (五成 keeps its 五, as the recognizers report it)
    if (s < shares.size() && shares[s].start < r.end && g.lexicon().is_discount(g.at(shares[s].end - 1))) continue;
    out.push_back(to_span(r));
  }
  return out;
}

std::optional<std::string> resolve_number(std::u32string_view text) {
  number::Grammar g(text);
  // 半 standing alone, or 负半
  if (!text.empty() && g.lexicon().is_half(text.back()) &&
      (text.size() == 1 || (text.size() == 2 && g.kind(0) == number::CharKind::kNegative)))
    return text.size() == 1 ? "0.5" : "-0.5";
  std::optional<number::Reading> r = g.number(0);
  if (!r || r->rejected || r->end != text.size()) return std::nullopt;
  return r->integer ? format_integer(r->value) : format_number(r->value);
}

}  // namespace tavin::zh
