#include "core/zh/datetime/internal/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/text/utf.h"
#include "core/zh/number/internal/lexicon.h"
#include "core/zh/number/number_extractor.h"

namespace tavin::zh::datetime {

namespace {

using number::CharKind;

// 点 . / : join the parts of a decimal, a fraction or a clock reading; the
// grammar reads each part on its own.
// A minus sign is a link between dates (2月28日-3月1日), never a sign.
bool splits_number(char32_t c) {
  return c == U'点' || c == U'點' || c == U'.' || c == U'/' || c == U':' || c == U'-' || c == U',';
}

constexpr std::int8_t kNumeral = numeral_detail::kNumeral, kNone = numeral_detail::kNone;

std::int8_t numeral_code(char32_t c) { return numeral_detail::code(c); }

int chinese_digit(char32_t c) {
  const std::int8_t code = numeral_code(c);
  return code >= 0 ? code : -1;
}

// Returns `value` as a whole number of at most 12 digits, or nullopt.
std::optional<std::int64_t> whole_value(const std::string& value) {
  if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::int64_t v = 0;
  for (char c : value) v = v * 10 + (c - '0');
  return v;
}

// Reads `s` with strtod, which takes forms from_chars does not (a leading +,
// hexadecimal) and returns a value out of range; false when it leaves a rest.
bool read_by_strtod(const std::string& s, double& v) {
  char* rest = nullptr;
  v = std::strtod(s.c_str(), &rest);
  return rest && *rest == '\0';
}

}  // namespace

// Reads [start, end) of the sentence (no separator inside) as a whole number.
// `scanned` is the value the scan gave when the piece is a whole span of it.
std::optional<Integer> Integers::read_piece(std::size_t start, std::size_t end, const std::string* scanned) const {
  if (start >= end) return std::nullopt;
  const std::u32string_view piece = folded_.substr(start, end - start);
  Integer n{start, end, 0, 0, false};
  bool all_digits = true;
  for (char32_t c : piece)
    if (text::decimal_digit_value(c) < 0) all_digits = false;
  if (all_digits) {
    if (piece.size() > 12) return std::nullopt;
    for (char32_t c : piece) n.value = n.value * 10 + text::decimal_digit_value(c);
    n.digits = static_cast<int>(piece.size());
    return n;
  }
  n.chinese = true;
  bool one_by_one = piece.size() >= 2;
  std::int64_t by_digit = 0;
  for (char32_t c : piece) {
    const int d = chinese_digit(c);
    if (d < 0) one_by_one = false;
    else by_digit = by_digit * 10 + d;
  }
  if (one_by_one) {
    n.value = by_digit;
    n.digits = static_cast<int>(piece.size());
    return n;
  }
  // A whole span read in place: a piece of one, read on its own.
  std::optional<std::int64_t> value;
  if (scanned) {
    value = whole_value(*scanned);
  } else if (const auto v = sentence_.value_of(start, end)) {
    value = whole_value(*v);
  }
  if (!value) return std::nullopt;
  n.value = *value;
  return n;
}

std::optional<Integer> Integers::small_chinese_number(std::size_t pos) const {
  std::size_t end = pos;
  while (end < folded_.size() && end - pos < 3 && is_chinese_numeral(folded_[end])) ++end;
  for (; end > pos; --end) {
    const auto value = sentence_.value_of(pos, end);
    if (!value || value->size() > 2) continue;
    if (const auto v = whole_value(*value)) return Integer{pos, end, *v, 0, true};
  }
  return std::nullopt;
}

namespace numeral_detail {

const std::int8_t* codes() {
  // kept for the process (see Engine::chinese)
  static const std::vector<std::int8_t>* table = new std::vector<std::int8_t>([] {
    const number::Lexicon& lexicon = number::Lexicon::get();
    std::vector<std::int8_t> out(0x10000, kNone);
    for (char32_t c = 0; c < 0x10000; ++c) {
      const auto& info = lexicon.info(c);
      if (info.kind != CharKind::kDigit && info.kind != CharKind::kSmallScale && info.kind != CharKind::kTens) continue;
      // 零 and 〇 are weak digits (numbers only inside a longer numeral), which
      // is where a year written digit by digit has them.
      out[c] = info.kind == CharKind::kDigit && !info.liang ? static_cast<std::int8_t>(info.value) : kNumeral;
    }
    return out;
  }());
  return table->data();
}

}  // namespace numeral_detail

Integers::Integers(const Sentence& sentence) : sentence_(sentence), folded_(sentence.text().grammar()) {
  const std::u32string_view folded = folded_;
  const std::vector<NumberSpan>& spans = sentence.numbers();
  items_.reserve(spans.size());
  for (const NumberSpan& span : spans) {
    // 8.5, 三点五, 三分之一: kept whole as well, for the lengths of time they count
    if (!span.integer && folded.substr(span.start, span.end - span.start).find_first_of(U"/:-,") == std::u32string_view::npos) {
      // (from_chars reads a value whole as strtod does, and to the same double)
      double v = 0;
      const auto [rest, ec] = std::from_chars(span.value.data(), span.value.data() + span.value.size(), v);
      const bool whole_value =
          (ec == std::errc{} && rest == span.value.data() + span.value.size()) || read_by_strtod(span.value, v);
      if (whole_value && v > 0 && v < 1e6) decimals_.push_back(Decimal{span.start, span.end, v});
    }
    // 2016, 08: digits alone, the whole span one piece (most numbers of a date)
    if (!span.chinese && span.integer && !span.grouped && span.end - span.start <= 12 &&
        span.digits == static_cast<int>(span.end - span.start)) {
      Integer n{span.start, span.end, 0, span.digits, false};
      for (std::size_t i = span.start; i < span.end; ++i) n.value = n.value * 10 + (folded[i] - U'0');
      items_.push_back(n);
      continue;
    }
    std::size_t piece_start = span.start;
    for (std::size_t i = span.start; i <= span.end; ++i) {
      if (i < span.end && !splits_number(folded[i])) continue;
      const bool whole = piece_start == span.start && i == span.end;
      if (auto n = read_piece(piece_start, i, whole ? &span.value : nullptr)) items_.push_back(*n);
      piece_start = i + 1;
    }
  }
  // Chinese digits written one by one that the scan does not read as a number
  // (零八年): two or more in a row, outside every number found.
  std::vector<Integer> runs;
  std::size_t next = 0;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (chinese_digit(folded[i]) < 0) continue;
    std::size_t j = i;
    while (j < folded.size() && chinese_digit(folded[j]) >= 0) ++j;
    if (j - i >= 2) {
      while (next < items_.size() && items_[next].end <= i) ++next;
      const bool covered = next < items_.size() && items_[next].start < j;
      if (!covered)
        if (auto n = read_piece(i, j, nullptr)) runs.push_back(*n);
    }
    i = j;
  }
  if (!runs.empty()) {
    items_.insert(items_.end(), runs.begin(), runs.end());
    std::sort(items_.begin(), items_.end(), [](const Integer& a, const Integer& b) { return a.start < b.start; });
  }
  if (items_.empty()) return;
  at_.assign(folded.size(), -1);
  for (std::size_t i = 0; i < items_.size(); ++i) at_[items_[i].start] = static_cast<std::int32_t>(i);
}

const Decimal* Integers::decimal_at(std::size_t pos) const {
  const auto it = std::lower_bound(decimals_.begin(), decimals_.end(), pos,
                                   [](const Decimal& d, std::size_t p) { return d.start < p; });
  return it != decimals_.end() && it->start == pos ? &*it : nullptr;
}


}  // namespace tavin::zh::datetime
