#include "core/quantity/canonizer.h"

#include <nlohmann/json.hpp>

#include "core/text/python_float.h"
#include "core/text/utf.h"

namespace tavin::quantity {

std::u32string remove_all(std::u32string_view s, std::u32string_view what) {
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
  return text::parse_python_float(remove_all(remove_all(word, unit), U","));
}

std::optional<std::size_t> canonized_kind(std::u32string_view type) {
  for (std::size_t k = 0; k < kCanonizedKinds.size(); ++k)
    if (type == kCanonizedKinds[k]) return k;
  return std::nullopt;
}

std::optional<double> scaled_value(std::u32string_view word, std::u32string_view unit, double factor) {
  std::optional<double> number = convert_unit_to_float(word, unit);
  if (!number) return std::nullopt;
  return *number * factor;
}

Normalizer parse_normalizer(std::string_view json_text) {
  const nlohmann::json section = nlohmann::json::parse(json_text).at("normalizer");
  static constexpr std::array<std::string_view, 4> kKeys = {"length", "speed", "weight", "person"};
  Normalizer n;
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    const std::string key(kKeys[k]);
    for (const auto& [u, f] : section.at(key + "_scaler").items())
      n.kinds[k].factor.emplace(text::from_utf8(u), f.get<double>());
    const nlohmann::json& unit = section.at(key + "_unit");
    if (!unit.is_null()) n.kinds[k].unit = text::from_utf8(unit.get<std::string>());
  }
  return n;
}

Canonized Canonizer::normalize(std::u32string_view type, std::u32string_view word,
                               std::u32string_view unit) const {
  const std::optional<std::size_t> k = canonized_kind(type);
  if (!k) return {};
  const KindScale& scale = n_.kinds[*k];
  auto f = scale.factor.find(std::u32string(unit));
  if (f == scale.factor.end()) return {};
  std::optional<double> value = scaled_value(word, unit, f->second);
  if (!value) return {};
  return {value, scale.unit};
}

}  // namespace tavin::quantity
