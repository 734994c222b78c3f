// The one reader of intervals: the rules by which numbers, link words and
// bound words make a range or a bound, written once over a cursor. The
// number range model reads them over its tokens (range_grammar.cc), the unit
// models over the text around their amounts (unit/internal/interval.cc).
// What an operand is and where a reading stops differ between the two and
// come with the cursor; the words and what they do are those of the one
// lexicon (interval_lexicon.h).
//
// The reader runs forward from a number. What stands before one is read in
// the direction each reader finds it: the range grammar meets 大于, 至少 and
// 比 before their number as it walks its tokens; the unit models, which
// find the amount first, look back from it for the longest word that ends
// there (unit/internal/interval.cc), so that a longer word (不等于, 约等于)
// hides the comparison at its end.
//
// A cursor C stands at a place where a word of the lexicon may start:
//
//   const Word* word() const;   // the longest word of the lexicon there, or nullptr
//   C next() const;             // past that word (which must be there) and the spaces after it
//   bool at_number() const;     // an operand starts there
//
//   range::bound_after(cursor_after_number);   // {Bound{kLower, false}, ...} for 1000以上
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/zh/number/range/interval_lexicon.h"

namespace tavin::zh::range {

template <class C>
concept IntervalCursor = requires(const C c) {
  { c.word() } -> std::convertible_to<const Word*>;
  { c.next() } -> std::same_as<C>;
  { c.at_number() } -> std::convertible_to<bool>;
};

struct Endpoint {
  std::string value;  // as the number model prints it
  bool closed = false;
  bool operator==(const Endpoint&) const = default;
};

// An interval of numbers; an end that is not there is unbounded.
struct Interval {
  std::optional<Endpoint> lower, upper;
  bool operator==(const Interval&) const = default;
};

// Returns the interval in the notation of the number range model: "(20,35]",
// "[3965,)", "(,100]", "[170,170]"; an unbounded end is an open end with no number.
std::string format_interval(const Interval& interval);

inline bool has_role(const Word* w, Role r) { return w != nullptr && w->has(r); }

// How the two numbers of a range are linked: 一到五, 20~100, 20和30之间.
enum class Link : std::uint8_t { kNone, kTo, kSymbol, kAnd };

inline Link link_of(const Word* w) {
  if (has_role(w, Role::kTo)) return Link::kTo;
  if (has_role(w, Role::kToSymbol)) return Link::kSymbol;
  if (has_role(w, Role::kAnd)) return Link::kAnd;
  return Link::kNone;
}

// A link that also strings a list of numbers together (1到2到3, 1~2~3).
inline bool is_chain_link(const Word* w) { return has_role(w, Role::kTo) || has_role(w, Role::kToSymbol); }

// Returns true when a link word and a number follow at `c`: the range before
// it is the start of a list of numbers (1到2到3), no range.
template <IntervalCursor C>
bool chain_goes_on(const C& c) {
  return is_chain_link(c.word()) && c.next().at_number();
}

// What stands after the second number of a range: 之间, which closes it
// (20和30之间, 10000与20000间, and with `measure_first` 18到60岁之间), or
// nothing; an 'and' link needs it (1和2 is no range), and 之间的关系 is a
// relation between two things, no range.
enum class Between : std::uint8_t { kAbsent, kClosed, kRejected };

template <IntervalCursor C>
std::pair<Between, C> read_between(const C& c, Link link, bool measure_first) {
  C close = c;
  if (measure_first && has_role(c.word(), Role::kMeasure) && has_role(c.next().word(), Role::kBetween))
    close = c.next();
  if (has_role(close.word(), Role::kBetween) || (link == Link::kAnd && has_role(close.word(), Role::kBetweenShort)))
    return {has_role(close.next().word(), Role::kNotBetweenAfter) ? Between::kRejected : Between::kClosed, close};
  return {link == Link::kAnd ? Between::kRejected : Between::kAbsent, c};
}

// Returns true when the opener `w` before a range belongs to it: 从 to a
// range of 到 or a symbol (从一到十), 在/位于 to one closed by 之间 (位于20和30之间).
// With `from_before_between`, 从 also opens a range of 和 closed by 之间: the
// unit models take it into 从3米和5米之间, the number range model leaves it
// out of 从20和30之间.
inline bool opens_range(const Word* w, Link link, bool between, bool from_before_between) {
  if (has_role(w, Role::kFrom)) return link != Link::kAnd || (from_before_between && between);
  return between && has_role(w, Role::kBetweenOpener);
}

// The bound written right after a number, read at `c`: 1000以上 (1000,),
// 三十或者以上 [30,), 170之下 (,170), 100以内 (,100]; and the cursor at its
// last word. Not 三十不到四十, where 不到 leads the next number.
template <IntervalCursor C>
std::optional<std::pair<Bound, C>> bound_after(const C& c) {
  const Word* w = c.word();
  if (has_role(w, Role::kOr)) {
    const C n = c.next();
    if (has_role(n.word(), Role::kAfterOr)) return std::pair{Bound{n.word()->after_or, true}, n};
  }
  if (has_role(w, Role::kAfter)) {
    if (w->has(Role::kBefore) && c.next().at_number()) return std::nullopt;
    return std::pair{w->after, c};
  }
  return std::nullopt;
}

// The word that ends a comparison with 比 after its number, read at `c`:
// 比三十大 (30,), 比170低 (,170), 比5米长 (5,); not 比30大5 nor 比5米长3米,
// a difference, where a number follows.
template <IntervalCursor C>
std::optional<std::pair<Bound, C>> comparison_after(const C& c) {
  Bound b;
  if (has_role(c.word(), Role::kThanMore)) b = Bound{End::kLower, false};
  else if (has_role(c.word(), Role::kThanLess)) b = Bound{End::kUpper, false};
  else return std::nullopt;
  if (c.next().at_number()) return std::nullopt;
  return std::pair{b, c};
}

// Returns the cursor past the words that join two bounds into one interval
// (大于10并且小于20, 最少2米并且最多5米): at most two of them.
template <IntervalCursor C>
C skip_joiners(C c) {
  for (int n = 0; n < 2 && has_role(c.word(), Role::kJoiner); ++n) c = c.next();
  return c;
}

// Returns the interval of a lower and an upper bound, in either order, or
// nullopt when they are not one of each or the interval would be empty
// (大于50小于12 stays two bounds).
std::optional<Interval> join_bounds(const Interval& x, const Interval& y);

// Returns the interval that `b` makes of a number printed `value`.
Interval bound_interval(const Bound& b, const std::string& value);

// How the ends of a range, printed `first` and `second`, stand: in order, to
// be swapped (20和30之间 reads either way when `symmetric`), or none (5到3,
// no range written high to low).
enum class Order : std::uint8_t { kInOrder, kSwapped, kNone };
Order order_of(std::string_view first, std::string_view second, bool symmetric);

// 1万-2万, 10%-20%, 3米-5米: the number scan reads a hyphen written right
// after another number as the sign of the second; there it is the link of a
// range. Returns true when the number at `number_start`, printed `value`,
// starts with such a hyphen at `left_end` of `text`.
inline bool signed_by_hyphen(std::u32string_view text, std::size_t left_end, std::size_t number_start,
                             std::string_view value) {
  return number_start == left_end && number_start < text.size() && text[number_start] == U'-' && is_negative(value);
}

// Digits that run on into a date, a time, a version or a code on that side
// (2020-10-20, 17:20:00, 1.2.3): the number bounds no range there.
inline bool is_code_joiner(char32_t c) { return c == U'-' || c == U':' || c == U'.' || c == U'/' || c == U'_'; }
inline bool code_before(std::u32string_view text, std::size_t pos) {
  return pos >= 2 && is_code_joiner(text[pos - 1]) && is_ascii_digit(text[pos - 2]);
}
inline bool code_after(std::u32string_view text, std::size_t pos) {
  return pos + 1 < text.size() && is_code_joiner(text[pos]) && is_ascii_digit(text[pos + 1]);
}
// 010, 007: digits with a leading zero are a code, no quantity.
inline bool leading_zero(std::u32string_view text, std::size_t start, std::size_t end) {
  return end > start + 1 && text[start] == U'0' && is_ascii_digit(text[start + 1]);
}

}  // namespace tavin::zh::range
