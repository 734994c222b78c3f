/*
 * Loads two embedded JSON lexicons into word lists, character sets and a table of classes per code
 * point, built once on the first call and shared read-only afterwards. Digits and scales use
 * separate bits of one table entry, so a character can be tested for either without a search.
 */
#include "core/zh/unit/internal/interval_words.h"

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/lexicon_forms.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/unit_lexicon.h"
#include "tavin/embedded/zh_unit_grammar.h"
#include "tavin/embedded/zh_unit_intervals.h"

namespace tavin::zh::unit {

IntervalWords::IntervalWords() {
  const auto j = nlohmann::json::parse(embedded::zh_unit_intervals);
  approximate_before = read_forms(j["approximate_before"]["forms"]);
  approximate_after = read_forms(j["approximate_after"]["forms"]);
  not_approximate = read_forms(j["not_approximate"]["forms"]);
  not_approximate_after = read_forms(j["not_approximate_after"]["forms"]);
  not_bounds = read_forms(j["not_bounds"]["forms"]);
  shared_scales = chars_of(j["shared_scales"]["forms"]);
  lower_before = read_forms(j["bounds_before"]["lower_closed"]);
  upper_before = read_forms(j["bounds_before"]["upper_open"]);
  lower_after = read_forms(j["bounds_after"]["lower_closed"]);
  lower_open_after = read_forms(j["bounds_after"]["lower_open"]);
  not_before_lower_after = read_forms(j["bounds_after"]["not_before"]);
  const auto g = nlohmann::json::parse(embedded::zh_unit_grammar);
  approximate_after_scale = read_forms(g["approximate_after_scale"]["forms"]);
  scales = chars_of(g["scale_characters"]);
  // The digits' values come from the number grammar, not a second table.
  for (char32_t c : chars_of(g["chinese_digits"]["forms"])) {
    const auto v = resolve_number(std::u32string(1, c));
    // The stored number is the digit's value plus one, so an entry of 0 can mean "no digit": 两
    // resolves to "2", is kept as 3, and digit() gives back 2. Values longer than one character
    // are skipped, since the low four bits hold one digit.
    if (c < classes.size() && v && v->size() == 1) classes[c] |= static_cast<std::uint8_t>((*v)[0] - '0' + 1);
  }
  for (char32_t c : scales)
    if (c < classes.size()) classes[c] |= kScale;
}

const IntervalWords& interval_words() {
  static const IntervalWords w;
  return w;
}

bool is_any_digit(char32_t c) { return text::decimal_digit_value(c) >= 0 || interval_words().digit(c) >= 0; }

}  // namespace tavin::zh::unit
