#include "core/zh/number/internal/number_scan.h"

#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/number/internal/url_spans.h"

namespace tavin::zh::number {

namespace {

// 百分之, 千 分 之: a scale word standing for a denominator.
bool before_fraction_mark(const Grammar& g, std::size_t pos) {
  const Lexicon& lex = g.lexicon();
  std::size_t q = g.skip_spaces(pos);
  if (g.at(q) != lex.fraction_over()) return false;
  return g.at(g.skip_spaces(q + 1)) == lex.fraction_of();
}

// 百元, 千元以下, 万元户: a scale without a digit before a word for money.
bool one_scale_of_money(const Grammar& g, const Reading& r) {
  const Lexicon& lex = g.lexicon();
  if (r.start > 0) {
    // 数百元 (some hundreds), and a scale the number before it did not take
    // (4.84多亿元, 二十二点八万元 read short): none counts one of itself.
    const std::size_t b = r.start - 1;
    if (lex.vague_before_scale(g.at(b)) || g.is_digit(b) || g.at(b) == U'.' || lex.is_numeral(g.at(b))) return false;
  }
  return g.starts_any(r.end, lex.scale_alone_before());
}

// USD100, RMB5000: a currency code glued to its digits, the code a word of its own.
bool after_currency_code(const Grammar& g, std::size_t start) {
  std::size_t b = start;
  while (b > 0 && g.is_letter(b - 1) && start - b <= 3) --b;
  if (b > 0 && g.is_letter(b - 1)) return false;
  const std::u32string_view letters = g.folded().substr(b, start - b);
  for (const std::u32string& code : g.lexicon().codes_before_digits())
    if (letters == code) return true;
  return false;
}

bool keep(const Grammar& g, const Reading& r) {
  if (r.lone_weak) return false;
  // 几十, 几万: "some tens", no value of its own.
  if (r.start > 0 && g.lexicon().is_numeral(g.at(r.start)) && g.lexicon().is_several(g.at(r.start - 1))) return false;
  // 百, 百万 and 千万 alone are no numbers (千万不要: "by all means don't"); 千三
  // is, and so is a scale before money (百元大钞, 万元户) but for 数百元 ("some hundreds").
  if (r.bare_scale && before_fraction_mark(g, r.end)) return false;
  if (r.bare_scale && !r.has_digit && !one_scale_of_money(g, r)) return false;
  if (g.is_digit(r.start) && r.start > 0 && g.is_letter(r.start - 1) && !after_currency_code(g, r.start)) return false;
  static const BlockedWords& blocked = BlockedWords::get();
  return !blocked.covers(g.folded(), r.start, r.end);
}

}  // namespace

bool lone_digit_before_name(const Grammar& g, std::size_t start, std::size_t end) {
  if (end != start + 1 || g.kind(start) != CharKind::kDigit) return false;
  for (const std::u32string& w : g.lexicon().not_after_lone_digit())
    if (g.folded().substr(end, w.size()) == w) return true;
  return false;
}

std::vector<Reading> scan_numbers(const Grammar& g) {
  std::vector<Reading> out;
  const auto urls = url_spans(g.folded());
  std::size_t i = 0;
  while (i < g.size()) {
    if (!g.may_start(i)) {
      ++i;
      continue;
    }
    std::optional<Reading> r = g.plain_digits(i);
    if (!r) r = g.number(i);
    if (!r) {
      ++i;
      continue;
    }
    if (!r->rejected && keep(g, *r) && !overlaps(urls, r->start, r->end)) out.push_back(*r);
    i = r->end > i ? r->end : i + 1;
  }
  return out;
}

}  // namespace tavin::zh::number
