#include "core/zh/number/number_extractor.h"

#include <cstdlib>

#include "core/text/utf.h"
#include "core/zh/number/internal/grammar.h"
#include "core/zh/number/internal/number_scan.h"
#include "core/zh/number/number_format.h"
#include "core/zh/number/percent_extractor.h"

namespace tavin::zh {

namespace {

std::string value_text(const number::Reading& r) {
  return r.integer ? format_integer(r.value) : format_number(r.value);
}

// Fills in how `r` was written: its leading digits and thousands commas, in
// one pass over its grammar form.
NumberSpan to_span(const number::Grammar& g, const number::Reading& r) {
  NumberSpan s{r.start, r.end, value_text(r)};
  s.chinese = r.chinese;
  s.integer = r.integer;
  const number::Lexicon& lex = g.lexicon();
  const std::u32string_view written = g.folded().substr(r.start, r.end - r.start);
  std::size_t k = 0;
  if (!written.empty() && (written[0] == U'-' || lex.kind(written[0]) == number::CharKind::kNegative)) k = 1;
  bool leading = true;
  for (; k < written.size(); ++k) {
    const char32_t c = written[k];
    // The grammar reads a comma only between groups of digits (1,050; 3万4,000).
    if (c == U',') {
      s.grouped = true;
      s.clause_comma = s.clause_comma || g.original_at(r.start + k) == U'，';
    } else if (leading) {
      if ((c >= U'0' && c <= U'9') || lex.kind(c) == number::CharKind::kDigit) ++s.digits;
      else leading = false;
    }
  }
  return s;
}

// Returns the end of 个半 after `n` when they read "n and a half" (两个半,
// 一个半小时, 3个半月), or 0. Not after 第 (第一个半小时 is the first half hour),
// nor where 半 starts a word of its own (两个半岛, 一个半导体).
std::size_t ge_half_end(const number::Grammar& g, const NumberSpan& n) {
  const number::Lexicon& lex = g.lexicon();
  if (!n.integer || n.value.empty() || n.value[0] == '-') return 0;
  if (!lex.is_ge(g.at(n.end)) || !lex.is_half(g.at(n.end + 1))) return 0;
  if (n.start > 0 && g.at(n.start - 1) == lex.ordinal_prefix()) return 0;
  const std::size_t after = n.end + 2;
  if (!g.phrase_ends_at(after) && !g.starts_any(after, lex.half_after_ge())) return 0;
  return after;
}

NumberSpan with_half(const NumberSpan& n, std::size_t end) {
  NumberSpan s = n;
  s.end = end;
  s.value = format_number(std::strtod(n.value.c_str(), nullptr) + 0.5);
  s.chinese = true;
  s.integer = false;
  return s;
}

}  // namespace

const std::vector<NumberSpan>& Sentence::numbers() const {
  if (!numbers_) {
    const number::Grammar g(text_);
    const std::vector<number::Reading> readings = number::scan_numbers(g);
    std::vector<NumberSpan> out;
    out.reserve(readings.size());
    for (const number::Reading& r : readings) out.push_back(to_span(g, r));
    numbers_ = std::move(out);
  }
  return *numbers_;
}

std::optional<std::string> Sentence::value_of(std::size_t start, std::size_t end) const {
  const number::Grammar g = number::Grammar(text_).part(start, end);
  const std::size_t size = end - start;
  // 半 standing alone, or 负半
  if (size > 0 && g.lexicon().is_half(g.at(size - 1)) &&
      (size == 1 || (size == 2 && g.kind(0) == number::CharKind::kNegative)))
    return size == 1 ? "0.5" : "-0.5";
  std::optional<number::Reading> r = g.number(0);
  if (!r || r->rejected || r->end != size) return std::nullopt;
  return value_text(*r);
}

std::vector<NumberSpan> Sentence::split_at_clause_commas(const NumberSpan& n) const {
  if (!n.clause_comma) return {n};
  const number::Grammar g(text_);
  std::vector<NumberSpan> pieces;
  std::size_t from = n.start;
  for (std::size_t i = n.start; i <= n.end; ++i) {
    if (i < n.end && g.original_at(i) != U'，') continue;
    const number::Grammar piece = g.part(from, i);
    std::optional<number::Reading> r = piece.number(0);
    if (!r || r->rejected || r->end != i - from) return {n};
    NumberSpan s = to_span(piece, *r);
    s.start += from;
    s.end += from;
    pieces.push_back(std::move(s));
    from = i + 1;
  }
  return pieces;
}

std::vector<NumberSpan> find_all_numbers(std::u32string_view text) { return Sentence(text).numbers(); }

std::vector<NumberSpan> find_numbers(const Sentence& sentence) {
  const number::Grammar g(sentence.text());
  const std::vector<NumberSpan>& numbers = sentence.numbers();
  std::vector<NumberSpan> shares;
  for (const NumberSpan& n : numbers) {
    if (g.lexicon().is_discount(g.at(g.skip_spaces(n.end)))) {
      shares = find_shares(sentence);
      break;
    }
  }
  std::vector<NumberSpan> out;
  std::size_t s = 0;
  std::size_t taken = 0;  // the end of a span widened over 个半, whose 半 is no number of its own
  for (const NumberSpan& n : numbers) {
    if (n.start < taken) continue;
    if (std::size_t e = ge_half_end(g, n)) {
      out.push_back(with_half(n, e));
      taken = e;
      continue;
    }
    if (number::lone_digit_before_name(g, n.start, n.end)) continue;
    if (n.chinese && g.at(n.end) == U'%') continue;  // 二％: a percentage, no count (but 3.75% keeps 3.75)
    while (s < shares.size() && shares[s].end <= n.start) ++s;
    // 八折: a discount, no count (五成 keeps its 五, as the recognizers report it)
    if (s < shares.size() && shares[s].start < n.end && g.lexicon().is_discount(g.at(shares[s].end - 1))) continue;
    out.push_back(n);
  }
  return out;
}

std::optional<std::string> resolve_number(std::u32string_view text) {
  return Sentence(text).value_of(0, text.size());
}

std::string debug_string(std::u32string_view text, const std::vector<NumberSpan>& spans) {
  std::string out;
  for (const NumberSpan& s : spans) {
    if (!out.empty()) out += ' ';
    out += text::to_utf8(text.substr(s.start, s.end - s.start)) + "=" + s.value;
  }
  return out;
}

}  // namespace tavin::zh
