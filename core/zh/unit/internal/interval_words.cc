#include "core/zh/unit/internal/interval_words.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/unit_lexicon.h"
#include "tavin/embedded/zh_unit_grammar.h"
#include "tavin/embedded/zh_unit_intervals.h"

namespace tavin::zh::unit {

namespace {

std::u32string chars_of(const nlohmann::json& forms) {
  if (forms.is_string()) return text::from_utf8(forms.get<std::string>());
  std::u32string out;
  for (const auto& f : forms) out += text::from_utf8(f.get<std::string>());
  return out;
}

}  // namespace

IntervalWords::IntervalWords() {
  const auto j = nlohmann::json::parse(embedded::zh_unit_intervals);
  approximate_before = read_forms(j["approximate_before"]["forms"]);
  approximate_after = read_forms(j["approximate_after"]["forms"]);
  not_approximate = read_forms(j["not_approximate"]["forms"]);
  not_approximate_after = read_forms(j["not_approximate_after"]["forms"]);
  not_bounds = read_forms(j["not_bounds"]["forms"]);
  some_digit = chars_of(j["some_digit"]["forms"]);
  some_digit_after = chars_of(j["some_digit"]["after"]);
  lowest = chars_of(j["some_digit"]["lowest"]).at(0);
  highest = chars_of(j["some_digit"]["highest"]).at(0);
  shared_scales = chars_of(j["shared_scales"]["forms"]);
  lower_before = read_forms(j["bounds_before"]["lower_closed"]);
  upper_before = read_forms(j["bounds_before"]["upper_open"]);
  lower_after = read_forms(j["bounds_after"]["lower_closed"]);
  lower_open_after = read_forms(j["bounds_after"]["lower_open"]);
  not_before_lower_after = read_forms(j["bounds_after"]["not_before"]);
  rough_pairs = read_forms(j["rough_pairs"]["forms"]);
  several = chars_of(j["several_before_scale"]["forms"]);
  several_not_before = read_forms(j["several_before_scale"]["not_before"]["forms"]);
  several_lowest = chars_of(j["several_before_scale"]["lowest"]).at(0);
  several_highest = chars_of(j["several_before_scale"]["highest"]).at(0);
  const auto g = nlohmann::json::parse(embedded::zh_unit_grammar);
  approximate_after_scale = read_forms(g["approximate_after_scale"]["forms"]);
  scales = chars_of(g["scale_characters"]);
  ordinal_marks = chars_of(g["ordinal_marks"]["forms"]);
  // The digits' values come from the number grammar, not a second table.
  for (char32_t c : chars_of(g["chinese_digits"]["forms"])) {
    const auto v = resolve_number(std::u32string(1, c));
    if (c < classes.size() && v && v->size() == 1) classes[c] |= static_cast<std::uint8_t>((*v)[0] - '0' + 1);
  }
  for (char32_t c : scales)
    if (c < classes.size()) classes[c] |= kScale;
  for (char32_t c : some_digit)
    if (c < classes.size()) classes[c] |= kSomeDigit;
  for (char32_t c : several)
    if (c < classes.size()) classes[c] |= kSeveral;
  for (char32_t c = 0; c < first_classed; ++c)
    if (classes[c] != 0) first_classed = c;
}

const IntervalWords& interval_words() {
  static const IntervalWords w;
  return w;
}

double numeric(std::string_view value) {
  double v = 0;
  std::from_chars(value.data(), value.data() + value.size(), v);
  return v;
}

bool is_any_digit(char32_t c) { return text::decimal_digit_value(c) >= 0 || interval_words().digit(c) >= 0; }

}  // namespace tavin::zh::unit
