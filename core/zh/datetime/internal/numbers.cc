#include "core/zh/datetime/internal/numbers.h"

#include <algorithm>
#include <optional>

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

int chinese_digit(char32_t c) {
  const auto& info = number::Lexicon::get().info(c);
  // 零 and 〇 are weak digits (numbers only inside a longer numeral), which
  // is where a year written digit by digit has them.
  if (info.kind != CharKind::kDigit || info.liang) return -1;
  return static_cast<int>(info.value);
}

// Reads `piece` (no separator inside) as a whole number.
std::optional<Integer> read_piece(std::u32string_view folded, std::size_t start, std::size_t end) {
  if (start >= end) return std::nullopt;
  const std::u32string_view piece = folded.substr(start, end - start);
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
  const auto value = resolve_number(piece);
  if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string::npos || value->size() > 12)
    return std::nullopt;
  n.value = std::stoll(*value);
  return n;
}

}  // namespace

std::u32string fold(std::u32string_view raw) { return number::fold_text(raw); }

std::optional<Integer> small_chinese_number(std::u32string_view folded, std::size_t pos) {
  std::size_t end = pos;
  while (end < folded.size() && end - pos < 3 && is_chinese_numeral(folded[end])) ++end;
  for (; end > pos; --end) {
    const auto value = resolve_number(folded.substr(pos, end - pos));
    if (value && !value->empty() && value->size() <= 2 && value->find_first_not_of("0123456789") == std::string::npos)
      return Integer{pos, end, std::stoll(*value), 0, true};
  }
  return std::nullopt;
}

bool is_chinese_numeral(char32_t c) {
  const CharKind k = number::Lexicon::get().info(c).kind;
  return k == CharKind::kDigit || k == CharKind::kSmallScale;
}

Integers::Integers(std::u32string_view folded) {
  for (const NumberSpan& span : find_all_numbers(folded)) {
    std::size_t piece_start = span.start;
    for (std::size_t i = span.start; i <= span.end; ++i) {
      if (i < span.end && !splits_number(folded[i])) continue;
      if (auto n = read_piece(folded, piece_start, i)) items_.push_back(*n);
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
        if (auto n = read_piece(folded, i, j)) runs.push_back(*n);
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

const Integer* Integers::at(std::size_t pos) const {
  return pos < at_.size() && at_[pos] >= 0 ? &items_[static_cast<std::size_t>(at_[pos])] : nullptr;
}

}  // namespace tavin::zh::datetime
