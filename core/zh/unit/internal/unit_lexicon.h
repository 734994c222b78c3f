// The building blocks the unit models share: the sentence as the lexicons see
// it, a sorted lexicon of unit forms (longest form first), and the gates that
// keep an ambiguous unit from firing where Chinese uses the character otherwise.
//
//   tavin::zh::Sentence s(U"身高168ＣＭ");
//   tavin::zh::unit::UnitText t(s);
//   // t.lowered == U"身高168cm": full-width folded, ASCII lower-cased, same length
//   tavin::zh::unit::FormTable table;
//   table.add(U"cm", /*id=*/7, /*exact_case=*/false);
//   table.longest_at(t, 5);   // {id 7, length 2}
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cwchar>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/zh/number/number_extractor.h"

namespace tavin::zh::unit {

// The two forms of a sentence the lexicons match against (views of the
// sentence's own folds, text::kQ2BFold and text::kQ2BLowerFold: full-width
// clause marks such as '，' stay as written, so 20，300元 is two amounts to
// a unit grammar). Both have as many code points as the sentence.
struct UnitText {
  explicit UnitText(const Sentence& s) : folded(s.text().q2b()), lowered(s.text().lowered()), sentence(s) {}
  std::size_t size() const { return folded.size(); }
  std::u32string_view folded;   // full-width forms folded to ASCII; exact-case forms match it
  std::u32string_view lowered;  // `folded` with ASCII letters lower-cased; what results report
  const Sentence& sentence;
};

// Conditions on the text around a unit form. An empty member imposes nothing.
struct Gate {
  // The text after the match must not start with any of these.
  std::vector<std::u32string> blocked_after;
  // If non-empty, the text after the match must start with one of these, or
  // with a character that is not a Chinese ideograph, or end.
  std::vector<std::u32string> allowed_after;
  // If non-empty, the text after the match must start with one of these.
  std::vector<std::u32string> required_after;
  // False: the form is refused after a number that is a lone 百/千/万/亿/兆.
  bool lone_scale = true;
  // Number texts after which the form is refused.
  std::vector<std::u32string> number_not;
  // If non-empty: only after a number with one of these values.
  std::vector<std::string> values;
  // The text before the number (or before a unit on its own) must not end with any of these.
  std::vector<std::u32string> blocked_before;
  // The same, only after the number texts `blocked_numbers` (到一块 is "together").
  std::vector<std::u32string> blocked_before_number;
  std::vector<std::u32string> blocked_numbers;
  // True: the form is refused when a word follows it: a Latin letter, a
  // digit or a Chinese numeral, or past a space any Chinese word (the English
  // "in" of 3 in 1, 三in一, 5 in stock, 前3 in 亚洲; 27in显示器 keeps its inches).
  bool no_word_after = false;
  // If non-empty, the text before the number must end with one of these, or
  // with a character that is not a Chinese ideograph, or be empty.
  std::vector<std::u32string> allowed_before;
  // Within `window` code points of the match, inside its sentence: one of
  // `cues` must occur (if there are any) and none of `vetoes`.
  std::size_t window = 0;
  std::vector<std::u32string> cues;
  std::vector<std::u32string> vetoes;
  // The gate used instead when the unit opens a compound (5'11": the inches
  // are evidence of their own that the mark is no quote); null: this one.
  std::shared_ptr<const Gate> in_compound;
};

// Gates by unit form; found by a view of the text, without a copy.
using GateMap = std::map<std::u32string, Gate, std::less<>>;

// Reads a lexicon's "gates" object: form -> Gate, with {"same_as": form}
// resolved. Keys are folded but keep their case: an exact-case form (G) has a
// gate of its own beside the lower-case one (g).
GateMap parse_gates(const nlohmann::json& gates);

// A set of unit forms, each with an integer id, looked up by first code point
// and tried longest first. Forms are stored folded and lower-cased unless
// added as exact-case, in which case they match the folded text as written.
class FormTable {
 public:
  struct Match {
    int id = -1;
    std::size_t length = 0;
    bool exact_case = false;  // matched the folded text as written, not lower-cased
  };

  void add(std::u32string_view form, int id, bool exact_case);

  // Returns the longest form starting at `pos` (among those `accept(id)`
  // allows). A form ending in an ASCII letter must not be followed by one:
  // "83MiB" has no "m" at 2.
  template <typename Accept>
  std::optional<Match> longest_at(const UnitText& t, std::size_t pos, Accept accept) const {
    // Inline, so that the scans over every position of a text (bare names)
    // pay only a bit test where no form starts.
    if (pos >= t.size() || (!may_start(t.lowered[pos]) && !may_start(t.folded[pos]))) return std::nullopt;
    return longest_from(t, pos, accept);
  }
  std::optional<Match> longest_at(const UnitText& t, std::size_t pos) const {
    return longest_at(t, pos, [](int) { return true; });
  }

  // Returns the longest form ending exactly at `end` (exclusive).
  std::optional<Match> longest_ending_at(const UnitText& t, std::size_t end) const;

 private:
  struct Form {
    std::u32string text;
    int id;
    bool exact_case;
  };
  template <typename Accept>
  std::optional<Match> longest_from(const UnitText& t, std::size_t pos, Accept accept) const;
  bool matches_at(const Form& f, const UnitText& t, std::size_t pos) const;
  // False when no form starts with `c`: most positions of a text start
  // none, and the bit test is far cheaper than the hash lookup.
  bool may_start(char32_t c) const {
    return c >= 0x10000 || (c / 64 < first_bmp_.size() && (first_bmp_[c / 64] >> (c % 64) & 1u));
  }
  static void insert_sorted(std::vector<Form>& forms, Form f);
  std::vector<std::uint64_t> first_bmp_;  // bit c: a form starts with BMP character c
  std::unordered_map<char32_t, std::vector<Form>> by_first_;
  std::unordered_map<char32_t, std::vector<Form>> by_last_;
};

// Returns true for a CJK unified ideograph (basic block and extension A).
bool is_han(char32_t c);
// Returns true for an ASCII letter.
bool is_ascii_letter(char32_t c);
// Returns true for a space or tab between a number and its unit.
bool is_gap_space(char32_t c);

// Where a unit form was found: after the number [number_start, number_end)
// of value `value` (an empty number for a unit on its own); `after` is where
// the text after the unit begins.
struct GateQuery {
  std::size_t number_start = 0;
  std::size_t number_end = 0;
  std::string_view value;
  std::size_t after = 0;
};

// Returns true when `gate` lets the unit stand where `q` says.
bool gate_passes(const Gate& gate, const UnitText& t, const GateQuery& q);

// Returns true if `s` starts with any of `prefixes`.
bool starts_with_any(std::u32string_view s, const std::vector<std::u32string>& prefixes);

// A set of characters tested by one bit each: whether a text holds any of
// the few characters that start a rare rule (半, 两, 米) costs a bit test per
// character, so that the rule's own search runs only where it may match.
class CharSet {
 public:
  void add(char32_t c) {
    if (std::find(chars_.begin(), chars_.end(), c) == chars_.end()) chars_.push_back(c);
    if (c >= 0x10000) {
      astral_ = true;
      return;
    }
    bits_[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  void add_all(std::u32string_view s) {
    for (char32_t c : s) add(c);
  }
  bool has(char32_t c) const { return c >= 0x10000 ? astral_ : (bits_[c / 64] >> (c % 64) & 1u); }
  // Returns true if `s` holds a character of the set. For a set of a few
  // characters, one vectorised search (wmemchr) each: far cheaper than a
  // test per character, and most sentences hold none.
  bool any_in(std::u32string_view s) const {
    if constexpr (sizeof(wchar_t) == sizeof(char32_t)) {
      if (chars_.size() <= 8) {
        for (char32_t c : chars_)
          if (std::wmemchr(reinterpret_cast<const wchar_t*>(s.data()), static_cast<wchar_t>(c), s.size()))
            return true;
        return false;
      }
    }
    return find_in(s, 0) < s.size();
  }
  // Returns the first position at or after `from` of a character of the set, or s.size().
  std::size_t find_in(std::u32string_view s, std::size_t from) const {
    const char32_t* const data = s.data();
    const std::size_t n = s.size();
    for (std::size_t i = from; i < n; ++i) {
      const char32_t c = data[i];
      if (c < 0x10000 ? (bits_[c >> 6] >> (c & 63) & 1u) : astral_) return i;
    }
    return n;
  }

 private:
  std::array<std::uint64_t, 0x10000 / 64> bits_{};  // the basic plane, 8 KB
  std::vector<char32_t> chars_;
  bool astral_ = false;
};

// Returns true if `s` ends with any of `suffixes`.
bool ends_with_any(std::u32string_view s, const std::vector<std::u32string>& suffixes);

// Reads one gate object (see Gate).
Gate parse_gate(const nlohmann::json& gate);

// Reads a JSON array of strings as folded, lower-cased code-point strings.
std::vector<std::u32string> read_forms(const nlohmann::json& array);

template <typename Accept>
std::optional<FormTable::Match> FormTable::longest_from(const UnitText& t, std::size_t pos,
                                                        Accept accept) const {
  std::optional<Match> best;
  // Case-folded forms are keyed by their lower-case first letter, exact-case
  // ones by theirs as written: an upper-case letter needs both lists.
  const char32_t keys[2] = {t.lowered[pos], t.folded[pos]};
  for (int k = 0; k < (keys[0] == keys[1] ? 1 : 2); ++k) {
    if (!may_start(keys[k])) continue;
    auto it = by_first_.find(keys[k]);
    if (it == by_first_.end()) continue;
    for (const Form& f : it->second) {
      if (best && f.text.size() <= best->length) break;
      if (accept(f.id) && matches_at(f, t, pos)) {
        best = Match{f.id, f.text.size(), f.exact_case};
        break;
      }
    }
  }
  return best;
}

}  // namespace tavin::zh::unit
