#include "core/zh/number/range/range_grammar.h"

#include <string_view>
#include <utility>

#include "core/zh/number/number_format.h"
#include "core/zh/number/range/interval_lexicon.h"
#include "core/zh/number/range/interval_reader.h"

namespace tavin::zh::range {

namespace {

// A number, a word of the lexicon, or a run of anything else. Spaces between
// them are no tokens: 小于 或 等于100 reads as 小于 | 或 | 等于 | 100.
struct Token {
  enum class Kind : std::uint8_t { kOperand, kWord, kOther };
  Kind kind = Kind::kOther;
  std::size_t start = 0, end = 0;
  const Word* word = nullptr;
  const Operand* operand = nullptr;
};

bool is_gap_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0'; }

std::vector<Token> tokenize(std::u32string_view folded, const std::vector<Operand>& operands) {
  const IntervalLexicon& lex = IntervalLexicon::get();
  std::vector<Token> out;
  out.reserve(2 * operands.size() + 8);
  std::size_t pos = 0;
  auto gap = [&](std::size_t limit) {
    while (pos < limit) {
      const char32_t c = folded[pos];
      if (is_gap_space(c)) {
        ++pos;
        continue;
      }
      if (lex.may_start(c)) {
        if (const Word* w = lex.longest(folded, pos, limit)) {
          out.push_back({Token::Kind::kWord, pos, pos + w->text.size(), w, nullptr});
          pos += w->text.size();
          continue;
        }
      }
      if (!out.empty() && out.back().kind == Token::Kind::kOther && out.back().end == pos) {
        ++out.back().end;
      } else {
        out.push_back({Token::Kind::kOther, pos, pos + 1, nullptr, nullptr});
      }
      ++pos;
    }
  };
  for (const Operand& o : operands) {
    gap(o.start);
    out.push_back({Token::Kind::kOperand, o.start, o.end, nullptr, &o});
    pos = o.end;
  }
  gap(folded.size());
  return out;
}

// 1万-2万, 10%-20%: a hyphen right after another number links a range.
bool signed_by_hyphen(std::u32string_view folded, const std::vector<Operand>& operands, std::size_t i) {
  return i > 0 && range::signed_by_hyphen(folded, operands[i - 1].end, operands[i].start, operands[i].value);
}

// Returns the operands with the sign of each hyphen-linked number moved into the link.
std::vector<Operand> split_hyphens(std::u32string_view folded, std::vector<Operand> operands) {
  for (std::size_t i = 1; i < operands.size(); ++i) {
    if (!signed_by_hyphen(folded, operands, i)) continue;
    ++operands[i].start;
    operands[i].value.erase(0, 1);
  }
  return operands;
}

class Parser {
 public:
  Parser(std::u32string_view folded, const std::vector<Token>& tokens) : folded_(folded), tokens_(tokens) {}

  std::vector<RangeSpan> run() const {
    std::vector<RangeSpan> out;
    std::size_t i = 0;
    while (i < tokens_.size()) {
      if (std::optional<Parsed> r = interval_at(i)) {
        out.push_back(span(*r));
        i = r->next;
        continue;
      }
      std::optional<Parsed> b = bound_at(i);
      if (!b) {
        ++i;
        continue;
      }
      // 大于10小于20, 1000以上， 1500以下, 最少2个最多5个: a lower and an upper
      // bound, at most a measure word and two joining words apart, are one
      // interval when it is not empty.
      std::size_t j = b->next;
      if (word(j, Role::kMeasure)) ++j;
      j = skip_joiners(at(j)).i;
      if (std::optional<Parsed> c = bound_at(j, true)) {
        if (std::optional<Interval> both = join_bounds(b->interval, c->interval)) {
          out.push_back(span(Parsed{b->first, c->next, *both}));
          i = c->next;
          continue;
        }
      }
      out.push_back(span(*b));
      i = b->next;
    }
    return out;
  }

 private:
  struct Parsed {
    std::size_t first = 0, next = 0;  // tokens [first, next)
    Interval interval;
  };
  struct Number {
    std::size_t first = 0, next = 0;
    const Operand* operand = nullptr;
    bool ordinal = false;
  };
  // The reader's cursor over the tokens: an operand is a number or a rank (第十).
  struct Cursor {
    const Parser* parser;
    std::size_t i;
    const Word* word() const { return parser->word_token(i); }
    Cursor next() const { return {parser, i + 1}; }
    bool at_number() const { return parser->number_at(i).has_value(); }
  };
  Cursor at(std::size_t i) const { return {this, i}; }

  const Word* word_token(std::size_t i) const {
    return i < tokens_.size() && tokens_[i].kind == Token::Kind::kWord ? tokens_[i].word : nullptr;
  }

  bool word(std::size_t i, Role r) const {
    return i < tokens_.size() && tokens_[i].kind == Token::Kind::kWord && tokens_[i].word->has(r);
  }
  bool operand(std::size_t i) const { return i < tokens_.size() && tokens_[i].kind == Token::Kind::kOperand; }

  // 30, or the rank 第十 (the 第 written right before its number).
  std::optional<Number> number_at(std::size_t i) const {
    if (i >= tokens_.size()) return std::nullopt;
    if (tokens_[i].kind == Token::Kind::kOperand) {
      const bool ranked = i > 0 && word(i - 1, Role::kOrdinalMark) && tokens_[i - 1].end == tokens_[i].start;
      return Number{i, i + 1, tokens_[i].operand, ranked};
    }
    if (word(i, Role::kOrdinalMark) && i + 1 < tokens_.size() && tokens_[i + 1].kind == Token::Kind::kOperand &&
        tokens_[i + 1].start == tokens_[i].end)
      return Number{i, i + 2, tokens_[i + 1].operand, true};
    return std::nullopt;
  }

  RangeSpan span(const Parsed& p) const { return {tokens_[p.first].start, tokens_[p.next - 1].end, p.interval}; }

  // A number that runs on into a date, a time or a code (2020-10-20) bounds nothing.
  bool free_number(const Number& n) const {
    return !code_before(folded_, tokens_[n.first].start) && !code_after(folded_, tokens_[n.next - 1].end);
  }
  bool chained_before(std::size_t first) const {
    return first >= 2 && is_chain_link(word_token(first - 1)) && tokens_[first - 2].kind == Token::Kind::kOperand;
  }
  // 3-4i: a complex number, its imaginary part written with i or j.
  bool imaginary(std::size_t pos) const {
    if (pos >= folded_.size() || (folded_[pos] != U'i' && folded_[pos] != U'j')) return false;
    const char32_t next = pos + 1 < folded_.size() ? folded_[pos + 1] : U' ';
    return !(next >= U'a' && next <= U'z');
  }
  bool leading_zero(const Operand& o) const { return range::leading_zero(folded_, o.start, o.end); }

  // 一到五 [1,5); 20~100 [20,100); 位于20和30之间 [20,30); 从一到十 [1,10).
  // Rejects 5到3 (no range written high to low), 1和2 without 之间, and
  // 1和2之间的关系 (a relation between two things).
  std::optional<Parsed> interval_at(std::size_t i) const {
    std::size_t k = i;
    const Word* opener = nullptr;
    if (word(k, Role::kFrom) || word(k, Role::kBetweenOpener)) opener = tokens_[k++].word;
    std::optional<Number> a = number_at(k);
    if (!a) return std::nullopt;
    k = a->next;
    const Link link = link_of(word_token(k));
    if (link == Link::kNone) return std::nullopt;
    std::optional<Number> b = number_at(k + 1);
    if (!b) return std::nullopt;
    k = b->next;
    const auto [between, close] = read_between(at(k), link, true);
    if (between == Between::kRejected) return std::nullopt;
    if (between == Between::kClosed) k = close.i + 1;
    // 1到2到3, 1~2~3: a list of numbers, no range.
    if (between == Between::kAbsent && (chain_goes_on(at(k)) || chained_before(a->first))) return std::nullopt;
    if (opener != nullptr && !opens_range(opener, link, between == Between::kClosed, false)) return std::nullopt;
    if (code_before(folded_, tokens_[a->first].start) || code_after(folded_, tokens_[b->next - 1].end) ||
        leading_zero(*a->operand) || leading_zero(*b->operand) ||
        (link == Link::kSymbol && imaginary(b->operand->end)))
      return std::nullopt;
    const Operand* low = a->operand;
    const Operand* high = b->operand;
    // Between is symmetric (30和20之间); a range from high to low is none.
    const Order order = order_of(low->value, high->value, link == Link::kAnd);
    if (order == Order::kNone) return std::nullopt;
    if (order == Order::kSwapped) std::swap(low, high);
    return Parsed{i, k, Interval{Endpoint{low->value, true}, Endpoint{high->value, false}}};
  }

  // `joining`: right after another bound, whose number may then stand before
  // a comparison (最多100最少20, x>10<20).
  std::optional<Parsed> bound_at(std::size_t i, bool joining = false) const {
    if (std::optional<Parsed> p = before_at(i, joining)) return p;
    if (std::optional<Parsed> p = than_at(i)) return p;
    if (std::optional<Parsed> p = after_at(i)) return p;
    return more_than_inside_at(i);
  }

  // 大于20 (20,); 大于或者等于4,565 [4565,); 小于 或 等于100 (,100]; 超过了80 (80,);
  // 等于1535 [1535,1535]. 不等于5 and 约等于5 are words of their own and yield
  // nothing; 7<6 and 1+2等于3 compare two numbers.
  std::optional<Parsed> before_at(std::size_t i, bool joining) const {
    if (!word(i, Role::kBefore)) return std::nullopt;
    const Word& w = *tokens_[i].word;
    if (!joining && w.has(Role::kNotAfterNumber) && i > 0 && operand(i - 1)) return std::nullopt;
    Bound b = w.before;
    std::size_t k = i + 1;
    if (w.or_equal) {
      if (word(k, Role::kOr) && word(k + 1, Role::kClosing)) {
        b.closed = true;
        k += 2;
      } else if (word(k, Role::kClosing)) {
        b.closed = true;
        k += 1;
      }
    }
    if (word(k, Role::kParticle)) ++k;
    std::optional<Number> a = number_at(k);
    if (!a || !free_number(*a)) return std::nullopt;
    return Parsed{i, a->next, bound_interval(b, a->operand->value)};
  }

  // 比三十大 (30,); 比 170 低 (,170). Not 3比1大胜 (a score) nor 比30大5 (a
  // difference: 35, no bound).
  std::optional<Parsed> than_at(std::size_t i) const {
    if (!word(i, Role::kThan)) return std::nullopt;
    if (i > 0 && tokens_[i - 1].kind == Token::Kind::kOperand) return std::nullopt;
    std::optional<Number> a = number_at(i + 1);
    if (!a || !free_number(*a)) return std::nullopt;
    const auto c = comparison_after(at(a->next));
    if (!c) return std::nullopt;
    return Parsed{i, c->second.i + 1, bound_interval(c->first, a->operand->value)};
  }

  // The bound written after the number at `k`, and the token after it;
  // `measured`: a measure word stands between the number and `k`.
  std::optional<std::pair<Bound, std::size_t>> suffix_at(std::size_t k, bool ordinal, bool measured) const {
    if (auto b = bound_after(at(k))) return std::pair{b->first, b->second.i + 1};
    // 五百多, 三十余人, 一年多; not 第三多 (a rank), 10除以3余1 (a remainder)
    // nor 一个多字符 (the prefix of the next word).
    if (word(k, Role::kMoreThan) && !ordinal && !number_at(k + 1) && (!measured || more_after_measure(k)))
      return std::pair{Bound{End::kLower, false}, k + 1};
    return std::nullopt;
  }

  // Whether 多 at `k`, right behind a measure word, is "some more" of it.
  bool more_after_measure(std::size_t k) const {
    if (word(k - 1, Role::kDivisible)) return true;
    return word(k - 1, Role::kCounter) && word(k + 1, Role::kSpanAfterCounter) && tokens_[k + 1].start == tokens_[k].end;
  }

  // 1000以上 (1000,); 三十或者以上 [30,); 五百或者更多 [500,); 170 之下 (,170);
  // 五百多 (500,); 18岁以下 (,18), the measure word inside the span.
  std::optional<Parsed> after_at(std::size_t i) const {
    std::optional<Number> a = number_at(i);
    if (!a || !free_number(*a)) return std::nullopt;
    std::optional<std::pair<Bound, std::size_t>> s = suffix_at(a->next, a->ordinal, false);
    if (!s && word(a->next, Role::kMeasure)) s = suffix_at(a->next + 1, a->ordinal, true);
    if (!s) return std::nullopt;
    return Parsed{i, s->second, bound_interval(s->first, a->operand->value)};
  }

  // 十几万 (100000,); 二百三十余万 (2300000,): the numeral holds "some more" before its scale.
  std::optional<Parsed> more_than_inside_at(std::size_t i) const {
    std::optional<Number> a = number_at(i);
    if (!a || a->ordinal || !free_number(*a)) return std::nullopt;
    const IntervalLexicon& lex = IntervalLexicon::get();
    for (std::size_t p = a->operand->start; p < a->operand->end; ++p) {
      if (lex.is_more_than_char(folded_[p]))
        return Parsed{i, a->next, bound_interval(Bound{End::kLower, false}, a->operand->value)};
    }
    return std::nullopt;
  }

  std::u32string_view folded_;
  const std::vector<Token>& tokens_;
};

}  // namespace

std::vector<RangeSpan> find_ranges(const ScannedText& scanned) {
  const std::vector<Operand>& operands = scanned.operands;
  if (operands.empty()) return {};
  for (std::size_t i = 1; i < operands.size(); ++i) {
    if (signed_by_hyphen(scanned.folded, operands, i)) {
      const std::vector<Operand> split = split_hyphens(scanned.folded, operands);
      return Parser(scanned.folded, tokenize(scanned.folded, split)).run();
    }
  }
  return Parser(scanned.folded, tokenize(scanned.folded, operands)).run();
}

}  // namespace tavin::zh::range
