// Words in which a numeral character is no number (一切, 四川, 队伍), read
// from data/zh/numerals.json.
//
//   const BlockedWords& words = BlockedWords::get();
//   words.covers(U"我家在四川", 3, 4);   // true: 四 lies inside 四川
//   words.covers(U"十分钟", 0, 1);       // false: 十分钟 is ten minutes
//   words.covers(U"万一千万别", 1, 4);   // true: inside 万一 and 千万别
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavin::zh::number {

class BlockedWords {
 public:
  static const BlockedWords& get();

  // Returns true when [start, end) of `text` lies wholly inside occurrences
  // of blocked words that no "numbers despite" word overrides: one (四 of
  // 四川) or several in a row (一千万 of 万一千万别: 万一, 千万别).
  bool covers(std::u32string_view text, std::size_t start, std::size_t end) const;

 private:
  BlockedWords();
  bool occurs(std::u32string_view text, std::size_t at, const std::u32string& word) const;
  // Returns true when a "numbers despite" word covers the blocked word at
  // [at, at + size).
  bool overridden(std::u32string_view text, std::size_t at, std::size_t size) const;

  std::vector<std::u32string> blocked_;
  std::vector<std::u32string> despite_;
  // For each character, the (word, index in word) places it takes in blocked words.
  std::unordered_map<char32_t, std::vector<std::pair<std::size_t, std::size_t>>> places_;
  // Every pair of adjacent characters in a blocked word: an occurrence that
  // covers a span holds one of the pairs at its edges, a cheap first test.
  std::unordered_set<std::uint64_t> pairs_;
  // Every character of a blocked word (those beyond the plane are all let
  // through): a pair with a character outside them (digits, mostly) is none
  // of pairs_, known without hashing it.
  std::bitset<0x10000> in_words_;
  bool may_pair(char32_t a, char32_t b) const {
    return (a >= 0x10000 || in_words_[a]) && (b >= 0x10000 || in_words_[b]);
  }
};

}  // namespace tavin::zh::number
