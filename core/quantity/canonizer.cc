/*
 * Turns a quantity's text into a number in its kind's standard unit: parse_normalizer loads one
 * scale table per kind, and normalize picks the table by tag, strips the word to its number and
 * multiplies by the unit's factor.
 */
#include "core/quantity/canonizer.h"

#include <nlohmann/json.hpp>

#include "core/text/python_float.h"
#include "core/text/utf.h"

namespace tavin::quantity {

std::u32string remove_all(std::u32string_view s, std::u32string_view what) {
  // An empty `what` would match at `from` forever, so the loop below would never advance.
  if (what.empty()) return std::u32string(s);
  std::u32string out;
  out.reserve(s.size());
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(what, from)) != std::u32string_view::npos; from = at + what.size())
    out.append(s.substr(from, at - from));
  out.append(s.substr(from));
  return out;
}

std::optional<double> convert_unit_to_float(std::u32string_view word, std::u32string_view unit) {
  // The unit goes first, so one that contains a comma still matches.
  return text::parse_python_float(remove_all(remove_all(word, unit), U","));
}

std::optional<std::size_t> canonized_kind(std::u32string_view type) {
  for (std::size_t k = 0; k < kCanonizedKinds.size(); ++k)
    if (type == kCanonizedKinds[k].tag) return k;
  return std::nullopt;
}

Normalizer parse_normalizer(std::string_view json_text) {
  const nlohmann::json section = nlohmann::json::parse(json_text).at("normalizer");
  Normalizer n;
  for (std::size_t k = 0; k < kCanonizedKinds.size(); ++k) {
    for (const auto& [u, f] : section.at(kCanonizedKinds[k].scaler_key).items())
      n.kinds[k].factors.emplace(text::from_utf8(u), f.get<double>());
    const nlohmann::json& unit = section.at(kCanonizedKinds[k].unit_key);
    // Null leaves `standard` empty; a missing key throws.
    if (!unit.is_null()) n.kinds[k].standard = text::from_utf8(unit.get<std::string>());
  }
  return n;
}

Canonized Canonizer::normalize(std::u32string_view type, std::u32string_view word,
                               std::u32string_view unit) const {
  auto c = canonize_finding(n_.kinds, type, word, unit);
  if (!c) return {};
  // The unit can be none beside a value, when the kind's standard is null.
  return {c->first, std::move(c->second)};
}

}  // namespace tavin::quantity
