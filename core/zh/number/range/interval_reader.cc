/*
 * Puts intervals together from printed numbers and prints them, comparing values as doubles but
 * carrying the printed strings through unchanged.
 */
#include "core/zh/number/range/interval_reader.h"

#include "core/zh/number/number_format.h"

namespace tavin::zh::range {

std::string format_interval(const Interval& interval) {
  std::string out;
  if (interval.lower) out += (interval.lower->closed ? "[" : "(") + interval.lower->value;
  else out += "(";
  out += ",";
  if (interval.upper) out += interval.upper->value + (interval.upper->closed ? "]" : ")");
  else out += ")";
  return out;
}

std::optional<Interval> join_bounds(const Interval& x, const Interval& y) {
  // Only one-sided intervals qualify, so the [5,5] of 等于5 never joins 小于10.
  const Interval* lower = x.lower && !x.upper ? &x : y.lower && !y.upper ? &y : nullptr;
  const Interval* upper = x.upper && !x.lower ? &x : y.upper && !y.lower ? &y : nullptr;
  if (lower == nullptr || upper == nullptr || lower == upper) return std::nullopt;
  // Compared as text, "1000" would sort before "500".
  const double lo = read_printed_number(lower->lower->value);
  const double hi = read_printed_number(upper->upper->value);
  // Equal ends need both closed: 不小于5不大于5 gives [5,5], 大于5小于5 stays apart.
  if (!(lo < hi || (lo == hi && lower->lower->closed && upper->upper->closed))) return std::nullopt;
  return Interval{lower->lower, upper->upper};
}

Interval bound_interval(const Bound& b, const std::string& value) {
  Interval iv;
  // An end that is neither kUpper nor kLower passes both tests, giving [170,170] for 等于一百七.
  if (b.end != End::kUpper) iv.lower = Endpoint{value, b.closed};
  if (b.end != End::kLower) iv.upper = Endpoint{value, b.closed};
  return iv;
}

Order order_of(std::string_view first, std::string_view second, bool symmetric) {
  const double a = read_printed_number(first), b = read_printed_number(second);
  if (a < b) return Order::kInOrder;
  // Equal numbers yield kNone even when symmetric, so 5到5 is no range.
  return b < a && symmetric ? Order::kSwapped : Order::kNone;
}

}  // namespace tavin::zh::range
