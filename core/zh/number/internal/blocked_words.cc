/*
 * Decides whether a span of text is made up wholly of blocked words, so that a numeral inside them
 * is no number. The constructor indexes the lexicon's words once by character and by adjacent
 * pair, and lookups only read that shared index. A query first tests the pairs at the span's
 * edges, then walks word by word to its end, ignoring occurrences that an overriding word covers.
 */
#include "core/zh/number/internal/blocked_words.h"

#include "core/zh/number/internal/lexicon.h"

namespace tavin::zh::number {

namespace {

// The first character takes the high 32 bits, so the key keeps the order: 四川 and 川四 differ.
std::uint64_t pair_key(char32_t a, char32_t b) { return (std::uint64_t{a} << 32) | b; }

}  // namespace

const BlockedWords& BlockedWords::get() {
  static const BlockedWords* words = new BlockedWords();  // kept for the process (see Engine::chinese)
  return *words;
}

BlockedWords::BlockedWords()
    : blocked_(Lexicon::get().not_numbers()), despite_(Lexicon::get().numbers_despite()) {
  for (std::size_t w = 0; w < blocked_.size(); ++w)
    for (std::size_t k = 0; k < blocked_[w].size(); ++k) {
      // Places hold indexes into blocked_, which must therefore keep its order once this is built.
      places_[blocked_[w][k]].emplace_back(w, k);
      // The bitset ends at 0xFFFF and set() throws past it; may_pair lets larger characters
      // through instead.
      if (blocked_[w][k] < 0x10000) in_words_.set(blocked_[w][k]);
      if (k > 0) pairs_.insert(pair_key(blocked_[w][k - 1], blocked_[w][k]));
    }
}

bool BlockedWords::occurs(std::u32string_view text, std::size_t at, const std::u32string& word) const {
  // The length test comes first because compare throws when `at` lies past the end of the text.
  return at + word.size() <= text.size() && text.compare(at, word.size(), word) == 0;
}

bool BlockedWords::overridden(std::u32string_view text, std::size_t at, std::size_t size) const {
  for (const std::u32string& d : despite_) {
    if (d.size() < size) continue;
    // The earliest start from which `d` still reaches the end of the blocked word, clamped at 0 to
    // avoid unsigned wrap-around. For a word of 2 at 3 and a `d` of 3, starts 2 and 3 are tried.
    std::size_t first = at + size >= d.size() ? at + size - d.size() : 0;
    for (std::size_t p = first; p <= at; ++p)
      if (occurs(text, p, d)) return true;
  }
  return false;
}

bool BlockedWords::covers(std::u32string_view text, std::size_t start, std::size_t end) const {
  if (start >= end || end > text.size()) return false;
  const auto pair_at = [&](std::size_t i) {
    return may_pair(text[i], text[i + 1]) && pairs_.count(pair_key(text[i], text[i + 1]));
  };
  // A hit here proves nothing yet; it only earns the walk below. The bounds keep pair_at from
  // reading outside the text.
  bool edge = (start > 0 && pair_at(start - 1)) || (end < text.size() && pair_at(end - 1)) ||
              (end - start >= 2 && pair_at(start));
  if (!edge) return false;
  // Walk over the occurrences from `start`: each must hold the first
  // character not yet covered, so that 一千万 of 万一千万别 (万一, 千万别) is covered.
  std::size_t from = start;
  while (from < end) {
    auto it = places_.find(text[from]);
    if (it == places_.end()) return false;
    std::size_t reach = from;
    for (const auto& [w, k] : it->second) {
      const std::u32string& word = blocked_[w];
      // k > from would put the word's start before the text and wrap `at`; a word ending no
      // further than `reach` gains nothing.
      if (k > from || from - k + word.size() <= reach) continue;
      std::size_t at = from - k;
      if (occurs(text, at, word) && !overridden(text, at, word.size())) reach = at + word.size();
      if (reach >= end) return true;  // one word covers the rest: no need of the longest
    }
    // No word left standing holds this character. Otherwise `from` strictly grows, so the walk
    // ends.
    if (reach == from) return false;
    from = reach;
  }
  return true;
}

}  // namespace tavin::zh::number
