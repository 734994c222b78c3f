/*
 * Scans folded text for percentages, shares and discounts and prints what it finds as a number
 * with a percent sign. At a position, percent_at tries the set phrases, then a scale with 分之, then
 * two discount digits, and last a plain number whose following characters after_number judges. It
 * answers with a span, with an empty span that says where to resume, or with nothing, which moves
 * the scan on by one. Both public functions run the same scan, so find_shares yields a subset of
 * find_percentages with equal positions and values.
 */
#include "core/zh/number/percent_extractor.h"

#include <cmath>
#include <optional>

#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/number/internal/grammar.h"
#include "core/zh/number/internal/url_spans.h"
#include "core/zh/number/number_format.h"

namespace tavin::zh {

namespace {

using number::CharKind;
using number::Grammar;
using number::Reading;

// A span is a match only when `end` exceeds `start`; equal ends mean that a number was read here
// but is no percentage, and only then does `skip` count.
struct Found {
  std::size_t start = 0, end = 0;
  double percent = 0;
  bool share = false;   // X成 or X折
  std::size_t skip = 0; // where the scan resumes when nothing is found
};

bool is_scale(const Grammar& g, std::size_t pos) {
  CharKind k = g.kind(pos);
  return k == CharKind::kSmallScale || k == CharKind::kBigScale;
}

// A single digit 1..9 standing alone: 三 of 三八折, 7 of "7 2 折".
std::optional<int> single_digit(const Grammar& g, std::size_t pos) {
  if (g.is_digit(pos)) {
    // A digit beside another digit or before a point belongs to a longer numeral, so neither the 3
    // nor the 8 of 38 counts as single.
    if (g.is_digit(pos + 1) || g.at(pos + 1) == U'.' || (pos > 0 && g.is_digit(pos - 1))) return std::nullopt;
    int d = static_cast<int>(g.at(pos) - U'0');
    return d > 0 ? std::optional<int>(d) : std::nullopt;
  }
  const number::CharInfo& info = g.lexicon().info(g.at(pos));
  if (info.kind != CharKind::kDigit || info.value == 0) return std::nullopt;
  return static_cast<int>(info.value);
}

// 百分之五十, 千分之2.4, 百万分之五, 百 分 之 669: a bare scale as denominator.
std::optional<Found> per_scale(const Grammar& g, std::size_t pos) {
  double denominator = 1;
  std::size_t q = pos, end = pos;
  for (int n = 0; is_scale(g, q); ++n) {
    double v = g.lexicon().info(g.at(q)).value;
    if (v < 100 || n == 4) return std::nullopt;  // 十分之 is a fraction; 百万万 is the longest
    denominator *= v;
    end = q + 1;
    q = g.skip_spaces(end);
  }
  if (g.at(q) != g.lexicon().fraction_over()) return std::nullopt;
  q = g.skip_spaces(q + 1);
  if (g.at(q) != g.lexicon().fraction_of()) return std::nullopt;
  q = g.skip_spaces(q + 1);
  std::optional<Reading> x = g.number(q);
  if (!x) return std::nullopt;
  // A rejected numeral such as 二三十 is passed whole, so that its tail is not tried as a number of
  // its own.
  if (x->rejected) return Found{pos, pos, 0, false, x->end};
  // Scales to hundredths: 千万分之六 has the denominator 1000 * 10000, so 6 * 100 / 10000000 gives
  // 0.00006, printed as 6E-05%.
  return Found{pos, x->end, x->value * 100 / denominator};
}

// The tail of a share: 七成 六 is 76%, 三成半 35%.
double share_tail(const Grammar& g, std::size_t& end) {
  if (g.lexicon().is_half(g.at(end))) {
    ++end;
    return 5;
  }
  std::size_t t = g.skip_spaces(end);
  if (t > end) {
    const number::CharInfo& info = g.lexicon().info(g.at(t));
    // Without a half, a tail needs a space before it and must be one nonzero digit with no numeral
    // behind it; otherwise `end` stays put and the tail is 0.
    if (info.kind == CharKind::kDigit && !info.liang && info.value > 0 && !g.lexicon().is_numeral(g.at(t + 1)) &&
        !g.is_digit(t + 1)) {
      end = t + 1;
      return info.value;
    }
  }
  return 0;
}

// After a number: 50%, 六个百分点, 五成, 八折.
std::optional<Found> after_number(const Grammar& g, const Reading& x) {
  const number::Lexicon& lex = g.lexicon();
  if (g.at(x.end) == U'%') {
    auto hex = [&](std::size_t p) { return g.is_digit(p) || (g.at(p) >= U'a' && g.at(p) <= U'f'); };
    if (hex(x.end + 1) && hex(x.end + 2)) return std::nullopt;  // %D0%B0: an escaped byte, no sign
    return Found{x.start, x.end + 1, x.value};
  }
  std::size_t s = g.skip_spaces(x.end);
  for (const std::u32string& w : lex.percent_points())
    if (std::size_t e = g.match_spaced(s, w); e != std::u32string_view::npos) return Found{x.start, e, x.value};
  bool negative = x.value < 0;
  // Shares and discounts take at most one decimal place: 9.9 passes, 9.95 does not.
  bool tenths = !negative && std::round(x.value * 10) == x.value * 10;
  if (lex.is_tenth_percent(g.at(s)) && tenths && x.value > 0 && x.value <= 10) {
    std::size_t e = s + 1;
    double tail = share_tail(g, e);
    if (tail == 0 && lex.not_after_cheng(g.at(e))) return std::nullopt;
    return Found{x.start, e, x.value * 10 + tail, true};
  }
  // Below ten the number counts tenths of the price, so 9.9折 is 99; above ten it is the percentage
  // itself, so 85折 is 85 and must be an integer. Ten is neither, which leaves 十折 without a match.
  if (lex.is_discount(g.at(s)) && tenths && x.value > 0 && x.value < 100 && x.value != 10 &&
      !lex.not_after_zhe(g.at(s + 1))) {
    if (x.value >= 10 && !x.integer) return std::nullopt;
    return Found{x.start, s + 1, x.value < 10 ? x.value * 10 : x.value, true};
  }
  return std::nullopt;
}

std::optional<Found> percent_at(const Grammar& g, std::size_t pos) {
  const number::Lexicon& lex = g.lexicon();
  char32_t c = g.at(pos);
  if (c == lex.discount_half_verb()) {
    // 打对折: half price, only after the verb (对折 alone is folding in two).
    for (const std::u32string& w : lex.discount_half())
      if (g.folded().substr(pos + 1, w.size()) == w) return Found{pos + 1, pos + 1 + w.size(), 50, true};
    return std::nullopt;
  }
  // The value depends on the word that follows: 半成 is half of one tenth, 5, while 半折 is half the
  // price, 50.
  if (lex.is_half(c)) {
    if (lex.is_tenth_percent(g.at(pos + 1)) && !lex.not_after_cheng(g.at(pos + 2))) return Found{pos, pos + 2, 5, true};
    if (lex.is_discount(g.at(pos + 1)) && !lex.not_after_zhe(g.at(pos + 2))) return Found{pos, pos + 2, 50, true};
    return std::nullopt;
  }
  // A scale right after a numeral is part of that number, so the 百 of 五百分之2.2 must not open a 百分之
  // of its own.
  if (is_scale(g, pos) && !(pos > 0 && lex.is_numeral(g.at(pos - 1)))) {
    // 百分百: one hundred percent, a set phrase.
    for (const std::u32string& w : lex.whole_percent())
      if (g.folded().substr(pos, w.size()) == w) return Found{pos, pos + w.size(), 100};
    if (std::optional<Found> f = per_scale(g, pos)) return f;
  }
  if (std::optional<int> d1 = single_digit(g, pos)) {
    // 三八折, 7 2 折: two digits of a discount.
    std::size_t q = g.skip_spaces(pos + 1);
    if (std::optional<int> d2 = single_digit(g, q)) {
      std::size_t z = g.skip_spaces(q + 1);
      if (lex.is_discount(g.at(z)) && !lex.not_after_zhe(g.at(z + 1)))
        return Found{pos, z + 1, static_cast<double>(*d1 * 10 + *d2), true};
    }
  }
  if (!g.may_start(pos)) return std::nullopt;
  std::optional<Reading> x = g.number(pos);
  if (!x) return std::nullopt;
  bool glued = g.is_digit(pos) && pos > 0 && g.is_letter(pos - 1);  // D1%: part of a word
  // The glued test looks back one character only, so the scan has to pass the whole number: in
  // D15% the 5 has a digit before it, not a letter.
  if (x->rejected || x->lone_weak || glued) return Found{pos, pos, 0, false, x->end};
  if (std::optional<Found> f = after_number(g, *x)) return f;
  return Found{pos, pos, 0, false, x->end};
}

std::vector<NumberSpan> scan(const Sentence& sentence, bool shares_only) {
  const Grammar g(sentence.text());
  const auto urls = number::url_spans(g.folded());
  std::vector<NumberSpan> out;
  std::size_t i = 0;
  while (i < g.size()) {
    std::optional<Found> f = percent_at(g, i);
    if (!f) {
      ++i;
      continue;
    }
    if (f->end > f->start) {
      if ((!shares_only || f->share) && !number::overlaps(urls, f->start, f->end) &&
          !number::BlockedWords::get().covers(g.folded(), f->start, f->end))
        out.push_back({f->start, f->end, format_number(f->percent) + "%"});
      // A match that was filtered out, by shares_only, a URL or a blocked word, is passed as well,
      // so no part of it is tried again.
      i = f->end;
    } else {
      // Moves on by at least one position even if `skip` does not lie ahead, so the loop ends.
      i = f->skip > i ? f->skip : i + 1;
    }
  }
  return out;
}

}  // namespace

std::vector<NumberSpan> find_percentages(const Sentence& sentence) { return scan(sentence, false); }

std::vector<NumberSpan> find_shares(const Sentence& sentence) { return scan(sentence, true); }

}  // namespace tavin::zh
