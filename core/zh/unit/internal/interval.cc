#include "core/zh/unit/internal/interval.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

#include "core/zh/number/number_format.h"
#include "core/zh/number/range/range_grammar.h"
#include "core/zh/number/range/interval_lexicon.h"
#include "core/zh/number/range/interval_reader.h"
#include "core/zh/unit/internal/amount.h"

namespace tavin::zh::unit {

namespace {

using range::Between;
using range::has;
using range::is_ascii_digit;
using range::is_negative;
using range::Link;
using range::Role;
using range::Word;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A finding of the model with the number its unit measures: what the
// readings ask of it.
struct MeasuredFinding {
  Finding finding;
  std::size_t number_start = kNone, number_end = kNone;  // the number its unit follows
  std::string number_value;
  const RoughNumber* rough = nullptr;  // the rough numeral it counts with, if any
  bool approximate = false;            // 三十多米, 30多米
};

enum class Mod { kNone, kMore, kLess, kApprox };

// A qualifier word (or words) before or after an amount.
struct Qualifier {
  std::size_t start = 0, end = 0;
  Mod mod = Mod::kNone;
  bool closed = false;  // a bound that includes the amount (至少, 以内)
};

// Reads the ranges, bounds and approximations of one sentence's findings.
class UnitIntervalReader {
 public:
  UnitIntervalReader(const UnitText& t, const IntervalInput& in, std::string_view type_name)
      : text_(t), lowered_(t.lowered), input_(in), type_name_(type_name), lex_(range::IntervalLexicon::get()),
        words_(lex_.amount_words()) {}

  std::vector<Result> run(std::vector<Finding> found) {
    std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.start < b.start; });
    findings_.reserve(found.size());
    for (Finding& f : found) findings_.push_back(measured(std::move(f)));
    std::vector<Result> out;
    out.reserve(findings_.size());
    std::size_t floor = 0;  // where the last result ended
    std::optional<QualifiedAmount> previous;  // the amount of the last result
    for (std::size_t i = 0; i < findings_.size(); ++i) {
      const MeasuredFinding& it = findings_[i];
      if (!it.finding.value) {
        if (it.finding.start < floor) continue;  // a name inside the words of the last result
        out.push_back(to_result(text_, it.finding, type_name_));
        floor = std::max(floor, it.finding.end);
        continue;
      }
      std::size_t last = i;  // the last item the result takes in
      QualifiedAmount a = range_at(i, floor, last);
      const std::size_t limit = last + 1 < findings_.size() ? findings_[last + 1].finding.start : text_.size();
      // 人民币20到30元: the currency named before the range belongs to it.
      if (a.range && !out.empty() && i > 0 && !findings_[i - 1].finding.value && findings_[i - 1].finding.unit == it.finding.unit &&
          findings_[i - 1].finding.iso == it.finding.iso && skip_gap(text_, findings_[i - 1].finding.end) == a.start &&
          out.back().start == findings_[i - 1].finding.start) {
        a.start = findings_[i - 1].finding.start;
        out.pop_back();
        floor = a.start;
      }
      qualify(a, floor, limit);
      // 18岁以上60岁以下, 大于10米小于20米: a lower and an upper bound, one after the other, are one range.
      if (previous && out.back().start == previous->start) {
        if (std::optional<QualifiedAmount> both = joined(*previous, a)) {
          out.pop_back();
          a = std::move(*both);
        }
      }
      out.push_back(result_of(a));
      floor = a.end;
      previous = a;
      i = last;
    }
    return out;
  }

 private:
  // An amount, or a range of amounts, with the qualifier words taken into it:
  // what one result reports.
  struct QualifiedAmount {
    std::size_t start = 0, end = 0;
    const Finding* unit = nullptr;
    bool range = false;
    std::string value, from, to;
    bool approximate = false;  // inside: 三十多米
    Qualifier before, after;
    std::optional<range::Interval> bounds;  // of a range made of two bounds, which says which ends are in
  };

  static const Qualifier* bound_of(const QualifiedAmount& a) {
    for (const Qualifier* q : {&a.before, &a.after})
      if (q->mod == Mod::kMore || q->mod == Mod::kLess) return q;
    return nullptr;
  }

  // Returns the range of bounds `x` and `y` (of one unit, in either order,
  // at most two joining words apart: 最少2米并且最多5米), or nullopt when they
  // are not a lower and an upper one or the range would be empty.
  std::optional<QualifiedAmount> joined(const QualifiedAmount& x, const QualifiedAmount& y) const {
    const Qualifier* bx = bound_of(x);
    const Qualifier* by = bound_of(y);
    if (x.range || y.range || bx == nullptr || by == nullptr || x.unit->unit != y.unit->unit ||
        x.unit->iso != y.unit->iso)
      return std::nullopt;
    if (range::skip_joiners(at(skip_gap(text_, x.end), y.start)).pos != y.start) return std::nullopt;
    std::optional<range::Interval> both = range::join_bounds(bound_interval(*bx, x.value), bound_interval(*by, y.value));
    if (!both) return std::nullopt;
    QualifiedAmount r = y;
    r.start = x.start;
    r.range = true;
    r.from = both->lower->value;
    r.to = both->upper->value;
    r.approximate = false;
    r.before = r.after = Qualifier{};
    r.bounds = std::move(both);
    return r;
  }

  // The interval a bound qualifier makes of `value`.
  static range::Interval bound_interval(const Qualifier& q, const std::string& value) {
    return range::bound_interval(range::Bound{q.mod == Mod::kMore ? range::End::kLower : range::End::kUpper, q.closed},
                                 value);
  }

  MeasuredFinding measured(Finding f) const {
    MeasuredFinding it;
    const std::vector<NumberSpan>& numbers = input_.numbers;
    auto at = std::lower_bound(numbers.begin(), numbers.end(), f.start,
                               [](const NumberSpan& n, std::size_t p) { return n.start < p; });
    // A rough numeral's span comes first where it starts; the model took it
    // when its unit follows it (一两米), and the shorter number when the
    // unit takes in the rough numeral's end (一两白酒: one tael).
    const NumberSpan* chosen = nullptr;
    for (auto k = at; k != numbers.end() && k->start == at->start && k->start < f.end; ++k) {
      if (k->end > f.end) continue;
      if (chosen == nullptr || (chosen->end == f.end && k->end < f.end)) chosen = &*k;
      if (k->end < f.end) break;
    }
    if (chosen != nullptr) {
      it.number_start = chosen->start;
      it.number_end = chosen->end;
      it.number_value = chosen->value;
      if (const RoughNumber* r = rough_at(chosen->start); r && r->end == chosen->end && chosen->end < f.end)
        it.rough = r;
      if (it.rough != nullptr) {
        it.approximate = it.rough->from == it.rough->to;
      } else {
        // 三十多岁 (多 before the unit), 100多万元 and 三十余万元 (inside the number).
        const std::size_t p = skip_gap(text_, chosen->end);
        const std::u32string_view number = lowered_.substr(chosen->start, chosen->end - chosen->start);
        for (const auto& form : words_.approximate_after_scale) {
          if (p + form.size() < f.end && lowered_.compare(p, form.size(), form) == 0) it.approximate = true;
          if (number.find(form) != std::u32string_view::npos) it.approximate = true;
        }
      }
    }
    it.finding = std::move(f);
    return it;
  }

  // The interval reader's cursor over the text: spaces skipped, words read up
  // to `limit`, and a digit of either script where an operand starts.
  struct Cursor {
    const UnitIntervalReader* reader;
    std::size_t pos, limit;
    const Word* found;  // the longest word at `pos`
    const Word* word() const { return found; }
    Cursor next() const { return reader->at(skip_gap(reader->text_, pos + found->text.size()), limit); }
    bool at_number() const {
      return pos < reader->lowered_.size() && reader->lex_.is_any_digit(reader->lowered_[pos]);
    }
    std::size_t word_end() const { return pos + found->text.size(); }
  };
  Cursor at(std::size_t pos, std::size_t limit) const { return {this, pos, limit, lex_.longest(lowered_, pos, limit)}; }

  bool word(const Word* w, Role r) const { return range::has_role(w, r); }
  bool link(const Word* w) const { return range::link_of(w) != Link::kNone; }

  // The link word between `left_end` and `right_start`, spaces around it allowed.
  const Word* link_between(std::size_t left_end, std::size_t right_start) const {
    const std::size_t p = skip_gap(text_, left_end);
    const Word* w = lex_.longest(lowered_, p, right_start);
    if (!link(w) || skip_gap(text_, p + w->text.size()) != right_start) return nullptr;
    return w;
  }

  // 1到2到3米, 1-2-3米: a list of numbers, no range.
  bool chained_before(std::size_t start) const {
    const std::size_t q = skip_gap_back(text_, start);
    const Word* w = lex_.longest_ending_at(lowered_, q, 0);
    if (!range::is_chain_link(w)) return false;
    const std::size_t p = skip_gap_back(text_, q - w->text.size());
    return p > 0 && lex_.is_any_digit(lowered_[p - 1]);
  }
  bool chained_after(std::size_t end) const { return range::chain_goes_on(at(skip_gap(text_, end), lowered_.size())); }

  // 2020-10-20, 17:20, 1.2.3, 010: digits that run on into a date, a time, a
  // version or a code on the outer side of a range (`left` ends it there on
  // the left), which a symbol link does not make a range of.
  bool code_like(std::size_t start, std::size_t end, bool left) const {
    return (left ? range::code_before(lowered_, start) : range::code_after(lowered_, end)) ||
           range::leading_zero(lowered_, start, end);
  }

  // The rough numerals are in order and apart: each question is a binary search.
  const RoughNumber* rough_at(std::size_t start) const {
    auto it = std::lower_bound(input_.rough.begin(), input_.rough.end(), start,
                               [](const RoughNumber& r, std::size_t p) { return r.start < p; });
    return it != input_.rough.end() && it->start == start ? &*it : nullptr;
  }
  bool overlaps_rough(std::size_t start, std::size_t end) const {
    auto it = std::lower_bound(input_.rough.begin(), input_.rough.end(), end,
                               [](const RoughNumber& r, std::size_t p) { return r.start < p; });
    return it != input_.rough.begin() && std::prev(it)->end > start;
  }

  // The number of the scan, not inside any finding, that ends at `end`.
  const NumberSpan* free_number_ending_at(std::size_t end, std::size_t floor) const {
    const std::vector<NumberSpan>& numbers = input_.numbers;
    auto at = std::lower_bound(numbers.begin(), numbers.end(), end,
                               [](const NumberSpan& n, std::size_t p) { return n.start < p; });
    while (at != numbers.begin()) {
      --at;
      if (at->end < end) return nullptr;
      if (at->end == end && at->start >= floor && !overlaps_rough(at->start, at->end)) return &*at;
    }
    return nullptr;
  }
  const NumberSpan* free_number_starting_at(std::size_t start, std::size_t limit) const {
    const std::vector<NumberSpan>& numbers = input_.numbers;
    auto at = std::lower_bound(numbers.begin(), numbers.end(), start,
                               [](const NumberSpan& n, std::size_t p) { return n.start < p; });
    if (at == numbers.end() || at->start != start || at->end > limit || overlaps_rough(at->start, at->end))
      return nullptr;
    return &*at;
  }

  // The value of `n`, the first end of a range whose second number is that
  // of `right`: 3到5万元 is 30000 to 50000, as the first number, smaller than
  // the lead of the second, shares its scale.
  std::string shared_scale(const NumberSpan& n, const MeasuredFinding& right) const {
    const range::AmountWords& w = words_;
    if (right.number_start == kNone || right.rough != nullptr || right.number_value != *right.finding.value ||
        !has(w.shared_scales, lowered_[right.number_end - 1]) || !(read_printed_number(n.value) > 0))
      return n.value;
    std::size_t run = right.number_end;
    while (run > right.number_start && has(w.scales, lowered_[run - 1])) --run;
    // 二到三百万: the scales 百万 together; 五到十万: 万 alone.
    for (const std::size_t p : {run, right.number_end - 1}) {
      if (p <= right.number_start) continue;
      const auto lead = text_.sentence.value_of(right.number_start, p);
      const auto scale = resolve_number(U"一" + std::u32string(lowered_.substr(p, right.number_end - p)));
      if (lead && scale && read_printed_number(n.value) < read_printed_number(*lead)) return add_scaled("0", n.value, *scale);
    }
    return n.value;
  }

  // The negative prefix (零下) that ends at `end`, or 0.
  std::size_t negative_prefix_before(std::size_t end, std::size_t floor) const {
    for (const auto& neg : input_.negative_prefixes)
      if (end >= neg.size() + floor && lowered_.compare(end - neg.size(), neg.size(), neg) == 0) return neg.size();
    return 0;
  }

  // Orders the ends of `a`; returns false for a range written high to low
  // (5到3米), except between negatives (零下5度到零下10度) and for 之间.
  static bool order_ends(QualifiedAmount& a, bool symmetric) {
    const range::Order order = range::order_of(a.from, a.to, symmetric || (is_negative(a.from) && is_negative(a.to)));
    if (order == range::Order::kSwapped) std::swap(a.from, a.to);
    return order != range::Order::kNone;
  }

  // A range that ends with the amount of item `i`, or that item alone;
  // `last` is set to the last item the range takes in.
  QualifiedAmount range_at(std::size_t i, std::size_t floor, std::size_t& last) const {
    const MeasuredFinding& it = findings_[i];
    QualifiedAmount a;
    a.start = it.finding.start;
    a.end = it.finding.end;
    a.unit = &it.finding;
    a.value = *it.finding.value;
    a.approximate = it.approximate;
    last = i;
    if (it.rough != nullptr && !it.approximate) {
      // 三四米, 十几岁; 零下十几度 is -19 to -11.
      a.range = true;
      a.from = it.rough->from;
      a.to = it.rough->to;
      if (is_negative(*it.finding.value) && !is_negative(a.from)) {
        a.from = negated(a.from);
        a.to = negated(a.to);
      }
      order_ends(a, true);
      return a;
    }
    if (it.rough != nullptr || it.approximate || it.number_start == kNone) return a;
    if (i + 1 < findings_.size() && joins_next(i, floor, a)) {
      last = i + 1;
      return a;
    }
    if (number_before(i, floor, a)) return a;
    number_after(i, a);
    return a;
  }

  // The hyphen right before a number read as its sign (1万-2万元): there it
  // links a range. Returns true when `right` starts with one at `left_end`.
  bool signed_by_link(std::size_t left_end, const MeasuredFinding& right) const {
    return right.finding.start == left_end &&
           range::signed_by_hyphen(lowered_, left_end, right.number_start, *right.finding.value);
  }

  // 之间 after a range closes it (3米和5米之间, 18到60岁之间); after an
  // 'and' link a range needs it. Moves `a.end` over it and returns false
  // when a range of `link` cannot end at `a.end`.
  bool close_between(QualifiedAmount& a, const Word* link_word, std::size_t limit) const {
    const auto [between, close] = range::read_between(at(skip_gap(text_, a.end), limit), range::link_of(link_word), false);
    if (between == Between::kClosed) a.end = close.word_end();
    return between != Between::kRejected;
  }

  // 从3到5米, 在3米和5米之间: the opener of a range belongs to it.
  void open_range(QualifiedAmount& a, const Word* link_word, bool between, std::size_t floor) const {
    const std::size_t q = skip_gap_back(text_, a.start);
    if (q <= floor) return;
    const Word* w = lex_.longest_ending_at(lowered_, q, floor);
    if (range::opens_range(w, range::link_of(link_word), between, true)) a.start = q - w->text.size();
  }

  std::size_t limit_after(std::size_t j) const { return j + 1 < findings_.size() ? findings_[j + 1].finding.start : text_.size(); }

  // 三块五到四块二, 3米-5米, 20℃~25℃: amounts of one unit on both ends.
  bool joins_next(std::size_t i, std::size_t floor, QualifiedAmount& a) const {
    const MeasuredFinding& left = findings_[i];
    const MeasuredFinding& right = findings_[i + 1];
    if (!right.finding.value || right.rough != nullptr || right.approximate || right.number_start == kNone ||
        right.finding.unit != left.finding.unit || right.finding.iso != left.finding.iso)
      return false;
    const Word* w = link_between(left.finding.end, right.finding.start);
    std::string to = *right.finding.value;
    if (w == nullptr) {
      if (!signed_by_link(left.finding.end, right)) return false;
      to = negated(to);
    }
    if (chained_before(left.finding.start) || chained_after(right.finding.end)) return false;
    QualifiedAmount r = a;
    r.range = true;
    r.from = *left.finding.value;
    r.to = std::move(to);
    r.end = right.finding.end;
    const bool symbols = w == nullptr || word(w, Role::kToSymbol);
    if (symbols && (code_like(left.number_start, left.number_end, true) ||
                    code_like(right.number_start, right.number_end, false)))
      return false;
    if (!close_between(r, w, limit_after(i + 1)) || !order_ends(r, word(w, Role::kAnd))) return false;
    open_range(r, w, r.end != right.finding.end, floor);
    a = std::move(r);
    return true;
  }

  // 2.5~4.8米, 三至四公升, 3到5万元, 零下3到5度: a number before the link, the unit after the second.
  bool number_before(std::size_t i, std::size_t floor, QualifiedAmount& a) const {
    const MeasuredFinding& right = findings_[i];
    if (i > 0) floor = std::max(floor, findings_[i - 1].finding.end);
    const NumberSpan* n = nullptr;
    const Word* w = nullptr;
    std::string to = *right.finding.value;
    const std::size_t q = skip_gap_back(text_, right.finding.start);
    if (q > floor) {
      if (const Word* lw = lex_.longest_ending_at(lowered_, q, floor); link(lw)) {
        w = lw;
        n = free_number_ending_at(skip_gap_back(text_, q - lw->text.size()), floor);
      }
    }
    if (n == nullptr && right.finding.start > floor) {
      n = free_number_ending_at(right.finding.start, floor);
      if (n == nullptr || !signed_by_link(n->end, right)) return false;
      to = negated(to);
    }
    if (n == nullptr || chained_before(n->start) || chained_after(right.finding.end)) return false;
    const bool symbols = w == nullptr || word(w, Role::kToSymbol);
    if (symbols && (code_like(n->start, n->end, true) || code_like(right.number_start, right.number_end, false)))
      return false;
    QualifiedAmount r = a;
    r.range = true;
    r.start = n->start;
    r.from = shared_scale(*n, right);
    r.to = std::move(to);
    if (const std::size_t neg = negative_prefix_before(n->start, floor); neg > 0) {
      r.start -= neg;
      r.from = negated(r.from);
      if (right.finding.start == right.number_start && !is_negative(r.to)) r.to = negated(r.to);
    }
    if (!close_between(r, w, limit_after(i)) || !order_ends(r, word(w, Role::kAnd))) return false;
    open_range(r, w, r.end != right.finding.end, floor);
    a = std::move(r);
    return true;
  }

  // $20-30, ￥100至200: a currency written before the first number.
  bool number_after(std::size_t i, QualifiedAmount& a) const {
    const MeasuredFinding& left = findings_[i];
    if (left.number_end != left.finding.end || left.number_start == left.finding.start) return false;
    const std::size_t limit = limit_after(i);
    const std::size_t p = skip_gap(text_, left.finding.end);
    const Word* w = lex_.longest(lowered_, p, limit);
    if (!range::is_chain_link(w)) return false;
    const NumberSpan* n = free_number_starting_at(skip_gap(text_, p + w->text.size()), limit);
    std::string to;
    if (n != nullptr) {
      to = n->value;
    } else if (lowered_[p] == U'-' && (n = free_number_starting_at(p, limit)) != nullptr && is_negative(n->value)) {
      to = negated(n->value);  // $20-30: the scan reads -30
    }
    if (n == nullptr || chained_after(n->end)) return false;
    if (word(w, Role::kToSymbol) &&
        (code_like(n->start, n->end, false) || code_like(left.number_start, left.number_end, true)))
      return false;
    QualifiedAmount r = a;
    r.range = true;
    r.from = *left.finding.value;
    r.to = std::move(to);
    r.end = n->end;
    if (!order_ends(r, false)) return false;
    a = std::move(r);
    return true;
  }

  static Mod bound_mod(const range::Bound& b) { return b.end == range::End::kLower ? Mod::kMore : Mod::kLess; }

  // The approximation word ending at `q`, not inside a longer word that says
  // something else (节约5元).
  std::optional<Qualifier> approximation_before(std::size_t q, std::size_t floor) const {
    const range::AmountWords& w = words_;
    std::size_t best = 0;
    for (const auto& form : w.approximate_before)
      if (form.size() > best && q >= form.size() + floor &&
          lowered_.compare(q - form.size(), form.size(), form) == 0)
        best = form.size();
    if (best == 0 || ends_with_longer(q, best, w.not_approximate)) return std::nullopt;
    return Qualifier{q - best, q, Mod::kApprox, false};
  }

  // Returns the length of the longest of `words` ending at `end` and after `floor`, or 0.
  std::size_t longest_ending_at(std::size_t end, std::size_t floor, const std::vector<std::u32string>& words) const {
    std::size_t best = 0;
    for (const auto& w : words)
      if (w.size() > best && end >= floor + w.size() && lowered_.compare(end - w.size(), w.size(), w) == 0)
        best = w.size();
    return best;
  }

  // Whether one of `words` longer than `length` ends at `end`: the word
  // found there is the tail of another.
  bool ends_with_longer(std::size_t end, std::size_t length, const std::vector<std::u32string>& words) const {
    for (const auto& other : words)
      if (other.size() > length && end >= other.size() &&
          lowered_.compare(end - other.size(), other.size(), other) == 0)
        return true;
    return false;
  }

  // 比30岁大 (more), 比5米短 (less): a comparison around the amount. Not
  // 比5米长3米, a difference.
  std::optional<std::pair<Qualifier, Qualifier>> than(const QualifiedAmount& a, std::size_t floor, std::size_t limit) const {
    const std::size_t q = skip_gap_back(text_, a.start);
    if (q <= floor) return std::nullopt;
    const Word* w = lex_.longest_ending_at(lowered_, q, floor);
    if (!word(w, Role::kThan)) return std::nullopt;
    const std::size_t open = q - w->text.size();
    const std::size_t p = open > 0 ? skip_gap_back(text_, open) : 0;
    if (p > 0 && lex_.is_any_digit(lowered_[p - 1])) return std::nullopt;  // 3比1: a score
    const auto c = range::comparison_after(at(skip_gap(text_, a.end), limit));
    if (!c) return std::nullopt;
    const Mod mod = bound_mod(c->first);
    return std::pair{Qualifier{open, q, mod, false}, Qualifier{c->second.pos, c->second.word_end(), mod, false}};
  }

  // 大约超过5米: an approximation before a bound belongs to the expression; the bound says more.
  Qualifier with_approximation(Qualifier bound, std::size_t floor) const {
    if (auto approx = approximation_before(skip_gap_back(text_, bound.start), floor)) bound.start = approx->start;
    return bound;
  }

  // 至少七公斤, 超过了5米, 大于或等于30度, 不少于 3 元, 约5米, 约为30元.
  Qualifier before(std::size_t start, std::size_t floor) const {
    const std::size_t q = skip_gap_back(text_, start);
    if (q <= floor) return {};

    std::size_t end = q;
    const Word* w = lex_.longest_ending_at(lowered_, end, floor);
    if (word(w, Role::kParticle) && !word(w, Role::kBefore)) {
      end = skip_gap_back(text_, end - w->text.size());
      w = end > floor ? lex_.longest_ending_at(lowered_, end, floor) : nullptr;
    }
    if (w != nullptr) {
      std::size_t first = end - w->text.size();
      // 大于等于, 小于或等于: a strict comparison that the closing word makes inclusive.
      if (w->has(Role::kClosing)) {
        std::size_t p = skip_gap_back(text_, first);
        const Word* v = p > floor ? lex_.longest_ending_at(lowered_, p, floor) : nullptr;
        if (word(v, Role::kOr)) {
          p = skip_gap_back(text_, p - v->text.size());
          v = p > floor ? lex_.longest_ending_at(lowered_, p, floor) : nullptr;
        }
        if (word(v, Role::kBefore) && v->or_equal)
          return with_approximation(Qualifier{p - v->text.size(), q, bound_mod(v->before), true}, floor);
      }
      if (w->has(Role::kBefore) && w->before.end != range::End::kBoth) {
        // 7<6米 compares two numbers; 找不到5元 bounds nothing.
        const std::size_t p = skip_gap_back(text_, first);
        if (w->has(Role::kNotAfterNumber) && p > 0 && lex_.is_any_digit(lowered_[p - 1])) return {};
        if (ends_with_longer(end, w->text.size(), words_.not_bounds)) return {};
        return with_approximation(Qualifier{first, q, bound_mod(w->before), w->before.closed}, floor);
      }
    }
    // 年满18周岁 (at least), 不满18岁 (under), where no comparison of the range words (未满) ends.
    for (const auto* forms : {&words_.upper_before, &words_.lower_before}) {
      const std::size_t n = longest_ending_at(q, floor, *forms);
      if (n > 0 && !ends_with_longer(q, n, words_.not_bounds))
        return with_approximation(Qualifier{q - n, q, forms == &words_.lower_before ? Mod::kMore : Mod::kLess,
                                            forms == &words_.lower_before},
                                  floor);
      if (n > 0) break;
    }
    if (auto approx = approximation_before(end, floor)) return Qualifier{approx->start, q, Mod::kApprox, false};
    if (end != q)
      if (auto approx = approximation_before(q, floor)) return *approx;
    return {};
  }

  // 5米以上, 18岁或以下, 100元以内, 5米不到, 两米多, 30元左右.
  Qualifier after(const QualifiedAmount& a, std::size_t limit) const {
    const std::size_t p = skip_gap(text_, a.end);
    if (p >= limit) return {};
    const Cursor c = at(p, limit);
    const Word* w = c.word();
    if (const auto b = range::bound_after(c))
      return Qualifier{p, b->second.word_end(), bound_mod(b->first), b->first.closed};
    // 三十岁出头: a little over the amount.
    for (const auto& form : words_.lower_open_after)
      if (p + form.size() <= limit && lowered_.compare(p, form.size(), form) == 0)
        return Qualifier{p, p + form.size(), Mod::kMore, false};
    // 2999元起: from the amount up, but not 5元起到10元.
    for (const auto& form : words_.lower_after) {
      if (p + form.size() > limit || lowered_.compare(p, form.size(), form) != 0) continue;
      const std::size_t k = skip_gap(text_, p + form.size());
      const std::u32string_view rest = lowered_.substr(k);
      if ((k < lowered_.size() && lex_.is_any_digit(lowered_[k])) || starts_with_any(rest, words_.not_before_lower_after)) break;
      // The longest form that matches (起步 before 起).
      std::size_t best = form.size();
      for (const auto& other : words_.lower_after)
        if (other.size() > best && p + other.size() <= limit && lowered_.compare(p, other.size(), other) == 0)
          best = other.size();
      return Qualifier{p, p + best, Mod::kMore, true};
    }
    // 两米多, 三斤余: some more of a unit that has fractions.
    if (word(w, Role::kMoreThan) && p == a.end && !a.range && !a.approximate &&
        !(p + 1 < lowered_.size() && lex_.is_any_digit(lowered_[p + 1])) &&
        word(lex_.longest_ending_at(lowered_, a.end, a.start), Role::kDivisible))
      return Qualifier{p, p + w->text.size(), Mod::kApprox, false};
    std::size_t best = 0;
    for (const auto& form : words_.approximate_after)
      if (form.size() > best && p + form.size() <= limit && lowered_.compare(p, form.size(), form) == 0)
        best = form.size();
    if (best == 0) return {};
    for (const auto& other : words_.not_approximate_after)
      if (other.size() > best && lowered_.compare(p, other.size(), other) == 0) return {};
    return Qualifier{p, p + best, Mod::kApprox, false};
  }

  // Takes the words around `a` into it: approximations around a range; a
  // bound (and any approximation beside it) or approximations around an amount.
  void qualify(QualifiedAmount& a, std::size_t floor, std::size_t limit) const {
    Qualifier b = before(a.start, floor);
    Qualifier f = after(a, limit);
    if (!a.range && b.mod == Mod::kNone && f.mod == Mod::kNone)
      if (auto around = than(a, floor, limit)) std::tie(b, f) = *around;
    const auto bound = [](const Qualifier& x) { return x.mod == Mod::kMore || x.mod == Mod::kLess; };
    if (a.range) {
      if (bound(b)) b = {};
      if (bound(f)) f = {};
    } else if (bound(b) && bound(f) && b.mod != f.mod) {
      f = {};  // 至少5米以下 says two things; the first word is kept
    }
    a.before = b;
    a.after = f;
    if (b.mod != Mod::kNone) a.start = b.start;
    if (f.mod != Mod::kNone) a.end = f.end;
  }

  Result result_of(const QualifiedAmount& a) const {
    Result r;
    r.text = std::u32string(lowered_.substr(a.start, a.end - a.start));
    r.start = a.start;
    r.end = a.end - 1;
    r.type_name = std::string(type_name_);
    if (a.range)
      r.resolution.set("value", Value());
    else
      r.resolution.set("value", a.value);
    r.resolution.set("unit", a.unit->unit);
    if (!a.unit->iso.empty()) r.resolution.set("isoCurrency", a.unit->iso);
    if (a.range) {
      r.resolution.set("from", a.from);
      r.resolution.set("to", a.to);
      if (a.bounds) r.resolution.set("interval", range::format_interval(*a.bounds));
    }
    const Qualifier& bound = a.before.mod == Mod::kMore || a.before.mod == Mod::kLess ? a.before
                             : a.after.mod == Mod::kMore || a.after.mod == Mod::kLess ? a.after
                                                                                      : Qualifier{};
    if (bound.mod != Mod::kNone) {
      r.resolution.set("Mod", bound.mod == Mod::kMore ? "more" : "less");
      range::Interval iv;
      (bound.mod == Mod::kMore ? iv.lower : iv.upper) = range::Endpoint{a.value, bound.closed};
      r.resolution.set("interval", range::format_interval(iv));
    } else if (a.approximate || a.before.mod == Mod::kApprox || a.after.mod == Mod::kApprox) {
      r.resolution.set("Mod", "approx");
    }
    return r;
  }

  const UnitText& text_;
  // The range words are matched on the folds the unit lexicons read: they
  // hold no clause mark that the two folds tell apart.
  std::u32string_view lowered_;
  const IntervalInput& input_;
  std::string_view type_name_;
  const range::IntervalLexicon& lex_;
  const range::AmountWords& words_;
  std::vector<MeasuredFinding> findings_;
};

}  // namespace

std::vector<Result> interval_results(const UnitText& t, const IntervalInput& in, std::vector<Finding> found,
                                     std::string_view type_name) {
  if (found.empty()) return {};
  return UnitIntervalReader(t, in, type_name).run(std::move(found));
}

}  // namespace tavin::zh::unit
