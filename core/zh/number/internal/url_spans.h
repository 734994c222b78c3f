// Web addresses in a text, whose digits and % signs are no numbers.
//
//   url_spans(U"访问 http://a.com/?q=30%25 吧");   // {{3, 23}}
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tavin::zh::number {

// Returns the [start, end) spans of the addresses in folded `text`: from
// "http://", "https://", "ftp://" or "www." up to the first space, quote or
// non-ASCII character.
std::vector<std::pair<std::size_t, std::size_t>> url_spans(std::u32string_view text);

// Returns true when [start, end) overlaps one of `spans` (sorted, disjoint).
bool overlaps(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t start,
              std::size_t end);

}  // namespace tavin::zh::number
