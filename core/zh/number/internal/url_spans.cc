/*
 * Collects the address spans in one pass, sorted and disjoint, which is the order overlaps() needs
 * for its binary search; scan_numbers builds them once per text and drops each reading that
 * touches one.
 */
#include "core/zh/number/internal/url_spans.h"

#include <algorithm>

namespace tavin::zh::number {

namespace {

bool starts_with(std::u32string_view text, std::size_t at, std::u32string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

bool url_char(char32_t c) { return c > U' ' && c < 0x7F && c != U'"' && c != U'\'' && c != U'<' && c != U'>'; }

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> url_spans(std::u32string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c != U'h' && c != U'f' && c != U'w') continue;
    if (!(starts_with(text, i, U"http://") || starts_with(text, i, U"https://") ||
          starts_with(text, i, U"ftp://") || starts_with(text, i, U"www.")))
      continue;
    std::size_t e = i;
    while (e < text.size() && url_char(text[e])) ++e;
    out.emplace_back(i, e);
    // The loop's ++i then skips the character at e, which ended the address and so cannot begin
    // another.
    i = e;
  }
  return out;
}

bool overlaps(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t start,
              std::size_t end) {
  // Finds the first span starting after `start`; of the earlier ones only the last can reach past
  // it. With {3, 23}, [10, 12) overlaps but [23, 24) does not.
  auto it = std::upper_bound(spans.begin(), spans.end(), std::make_pair(start, ~std::size_t{0}));
  if (it != spans.end() && it->first < end) return true;
  return it != spans.begin() && std::prev(it)->second > start;
}

}  // namespace tavin::zh::number
