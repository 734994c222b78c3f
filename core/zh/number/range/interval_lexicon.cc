/*
 * Builds the table of interval words from embedded JSON and answers longest-match queries on it.
 * The constructor works in a fixed order: the lists fill words_, one entry per distinct text; the
 * finished words are then indexed by first character and sorted longest first; the amount forms
 * and digit classes come last. longest depends on that sort, and longest_ending_at on longest.
 * Nothing changes after construction and the object is not freed, so the Word pointers handed out
 * stay valid for the life of the process.
 */
#include "core/zh/number/range/interval_lexicon.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/text/fold.h"
#include "core/text/utf.h"
#include "core/zh/lexicon_forms.h"
#include "core/zh/number/number_extractor.h"
#include "tavin/embedded/zh_number_range.h"
#include "tavin/embedded/zh_unit_grammar.h"
#include "tavin/embedded/zh_unit_intervals.h"

namespace tavin::zh::range {

namespace {

// An empty word is refused while loading because the index below is keyed by the first character
// of a word, and an empty text would match at any position.
std::u32string u32(const nlohmann::json& j) {
  std::u32string s = text::from_utf8(j.get<std::string>());
  if (s.empty()) throw std::runtime_error("number_range.json: an empty word");
  return s;
}

End end_of(const nlohmann::json& j) {
  const std::string e = j.get<std::string>();
  if (e == "lower") return End::kLower;
  if (e == "upper") return End::kUpper;
  if (e == "both") return End::kBoth;
  throw std::runtime_error("number_range.json: unknown end " + j.dump());
}

// The forms of an array as the unit models match them: folded and lower-cased.
std::vector<std::u32string> amount_forms(const nlohmann::json& array) {
  std::vector<std::u32string> out;
  if (array.is_null()) return out;
  for (const auto& v : array) out.push_back(text::fold(text::from_utf8(v.get<std::string>()), text::kQ2BLowerFold));
  return out;
}

}  // namespace

// The static is initialised once even when several threads make the first call together. If the
// constructor throws, the exception reaches the caller and the next call builds again.
const IntervalLexicon& IntervalLexicon::get() {
  static const IntervalLexicon* lexicon = new IntervalLexicon();  // kept for the process (see Engine::chinese)
  return *lexicon;
}

IntervalLexicon::IntervalLexicon() : first_slot_(0x10000) {
  // `j` is const and read through at(), so a missing list throws. The unit tables further down are
  // mutable and read with operator[], where a missing key becomes null and amount_forms turns it
  // into an empty list.
  const auto j = nlohmann::json::parse(embedded::zh_number_range);
  std::map<std::u32string, std::size_t> index;
  // Adds a role to a word, creating the word on first sight. One listed under both kMoreThan and
  // kThanMore ends up with the bits 32 | 128 = 160 in a single entry. The returned reference
  // points into words_, so it must be used before the next add, which may reallocate the vector.
  auto add = [&](const nlohmann::json& word, Role role) -> Word& {
    std::u32string w = u32(word);
    // The size is taken before the append, so for a new word it is the index of the entry that the
    // next line creates.
    auto [it, fresh] = index.emplace(w, words_.size());
    if (fresh) words_.emplace_back().text = w;
    Word& entry = words_[it->second];
    entry.roles |= static_cast<std::uint32_t>(role);
    return entry;
  };
  auto add_all = [&](const nlohmann::json& list, Role role) {
    for (const auto& w : list) add(w, role);
  };

  for (const auto& group : j.at("before")) {
    Bound b{end_of(group.at("end")), group.at("closed").get<bool>()};
    bool or_equal = group.value("or_equal", false);
    for (const auto& w : group.at("words")) {
      Word& entry = add(w, Role::kBefore);
      // Roles add up over the groups, but there is only one `before` per word: if two groups name
      // the same word, the later one sets the bound and or_equal.
      entry.before = b;
      entry.or_equal = or_equal;
    }
  }
  for (const auto& group : j.at("after")) {
    Bound b{end_of(group.at("end")), group.at("closed").get<bool>()};
    for (const auto& w : group.at("words")) add(w, Role::kAfter).after = b;
  }
  for (const auto& group : j.at("after_or")) {
    End e = end_of(group.at("end"));
    for (const auto& w : group.at("words")) add(w, Role::kAfterOr).after_or = e;
  }
  add_all(j.at("closing"), Role::kClosing);
  add_all(j.at("not_after_number"), Role::kNotAfterNumber);
  add_all(j.at("or"), Role::kOr);
  add_all(j.at("particles"), Role::kParticle);
  for (const auto& w : j.at("more_than")) {
    std::u32string c = u32(w);
    // is_more_than_char asks about one character at a time, so a longer word here could not be
    // represented in more_than_chars_.
    if (c.size() != 1) throw std::runtime_error("number_range.json: more_than holds characters, got " + w.dump());
    more_than_chars_ += c;
    add(w, Role::kMoreThan);
  }
  const auto& after_measure = j.at("more_than_after_measure");
  add_all(after_measure.at("divisible"), Role::kDivisible);
  add_all(after_measure.at("counters"), Role::kCounter);
  add_all(after_measure.at("spans_after_counter"), Role::kSpanAfterCounter);
  add_all(j.at("than").at("words"), Role::kThan);
  add_all(j.at("than").at("more"), Role::kThanMore);
  add_all(j.at("than").at("less"), Role::kThanLess);
  add_all(j.at("to"), Role::kTo);
  add_all(j.at("to_symbols"), Role::kToSymbol);
  add_all(j.at("and"), Role::kAnd);
  add_all(j.at("between"), Role::kBetween);
  add_all(j.at("between_short"), Role::kBetweenShort);
  add_all(j.at("between_openers"), Role::kBetweenOpener);
  add_all(j.at("from"), Role::kFrom);
  add_all(j.at("not_between_after"), Role::kNotBetweenAfter);
  add_all(j.at("joiners"), Role::kJoiner);
  add_all(j.at("ordinal_mark"), Role::kOrdinalMark);
  add_all(j.at("measure_words"), Role::kMeasure);
  // Words that only stop a shorter word from matching inside them: no role.
  for (const auto& w : j.at("not_comparisons")) {
    std::u32string s = u32(w);
    // A word that already has an entry keeps it with its roles; only a new one is stored with no
    // role bits.
    if (index.emplace(s, words_.size()).second) words_.emplace_back().text = s;
  }

  // Runs after the last word is added, since by_first_ stores indices into the complete list. A
  // slot holds the list's index plus one, which leaves 0 to mean that no word starts with the
  // character.
  for (std::size_t i = 0; i < words_.size(); ++i) {
    longest_word_ = std::max(longest_word_, words_[i].text.size());
    const char32_t first = words_[i].text[0];
    if (first >= first_slot_.size()) throw std::runtime_error("number_range.json: a word starts beyond the BMP");
    if (first_slot_[first] == 0) {
      by_first_.emplace_back();
      first_slot_[first] = static_cast<std::uint16_t>(by_first_.size());
    }
    by_first_[first_slot_[first] - 1].push_back(i);
  }
  // longest returns the first word that fits, so the longer words have to come first in each list.
  for (auto& list : by_first_)
    std::stable_sort(list.begin(), list.end(),
                     [&](std::size_t a, std::size_t b) { return words_[a].text.size() > words_[b].text.size(); });

  auto u = nlohmann::json::parse(embedded::zh_unit_intervals);
  amount_.approximate_before = amount_forms(u["approximate_before"]["forms"]);
  amount_.approximate_after = amount_forms(u["approximate_after"]["forms"]);
  amount_.not_approximate = amount_forms(u["not_approximate"]["forms"]);
  amount_.not_approximate_after = amount_forms(u["not_approximate_after"]["forms"]);
  amount_.not_bounds = amount_forms(u["not_bounds"]["forms"]);
  amount_.shared_scales = chars_of(u["shared_scales"]["forms"]);
  amount_.lower_before = amount_forms(u["bounds_before"]["lower_closed"]);
  amount_.upper_before = amount_forms(u["bounds_before"]["upper_open"]);
  amount_.lower_after = amount_forms(u["bounds_after"]["lower_closed"]);
  amount_.lower_open_after = amount_forms(u["bounds_after"]["lower_open"]);
  amount_.not_before_lower_after = amount_forms(u["bounds_after"]["not_before"]);
  auto g = nlohmann::json::parse(embedded::zh_unit_grammar);
  amount_.approximate_after_scale = amount_forms(g["approximate_after_scale"]["forms"]);
  amount_.scales = chars_of(g["scale_characters"]);
  // The digits' values come from the number grammar, not a second table.
  for (char32_t c : chars_of(g["chinese_digits"]["forms"])) {
    // resolve_number runs while the static in get() is still being initialised, so it must not
    // call IntervalLexicon::get() itself.
    const auto v = resolve_number(std::u32string(1, c));
    // Stores the value plus one, so that 0 can mean no digit: 两 resolves to "2" and is stored as
    // 3, from which digit() takes one again. A character whose value prints with more than one
    // character is left out.
    if (c < classes_.size() && v && v->size() == 1) classes_[c] = static_cast<std::uint8_t>((*v)[0] - '0' + 1);
  }
}

bool IntervalLexicon::is_any_digit(char32_t c) const { return text::decimal_digit_value(c) >= 0 || digit(c) >= 0; }

// The range check comes before text[pos] is read, and may_start keeps a slot of 0 from becoming
// index -1. `limit` must not exceed the length of the text.
const Word* IntervalLexicon::longest(std::u32string_view text, std::size_t pos, std::size_t limit) const {
  if (pos >= limit || !may_start(text[pos])) return nullptr;
  for (std::size_t i : by_first_[first_slot_[text[pos]] - 1]) {
    const Word& w = words_[i];
    // A word that would cross `limit` is passed over and a shorter one may still match.
    if (pos + w.text.size() <= limit && text.substr(pos, w.text.size()) == w.text) return &w;
  }
  return nullptr;
}

// Tries the starts from left to right, so the first word that ends exactly at `end` is also the
// longest. Passing `end` as the limit stops a word running past it from hiding one that fits.
const Word* IntervalLexicon::longest_ending_at(std::u32string_view text, std::size_t end, std::size_t floor) const {
  // No word is longer than longest_word_, so earlier starts cannot reach `end`: with `end` 6, a
  // longest word of 4 and `floor` 0 the search begins at 2. The comparison keeps the unsigned
  // subtraction from wrapping near the start of the text.
  const std::size_t lowest = end > longest_word_ ? std::max(end - longest_word_, floor) : floor;
  for (std::size_t pos = lowest; pos < end; ++pos) {
    const Word* w = longest(text, pos, end);
    if (w != nullptr && pos + w->text.size() == end) return w;
  }
  return nullptr;
}

}  // namespace tavin::zh::range
