// Canonizing quantities: lengths, weights, speeds and head counts expressed
// in one standard unit per kind, by the "normalizer" tables of the word list.
//
//   convert_unit_to_float(U"1,500米", U"米");   // 1500.0
//   convert_unit_to_float(U"约5米", U"米");     // nullopt (the qualifier stays)
//   Canonizer c(parse_normalizer(json_text));
//   c.normalize(U"length", U"2公里", U"公里");  // {2000.0, "米"}
//
// The rule is `canonize`, written once over a kind's scale table: the tables
// here (ScaleTable, read from JSON or built by a caller) and the Python
// layer's, which asks the host's own objects, go through it alike.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/quantity/finding.h"

namespace tavin::quantity {

// Removes every `unit` and every ASCII comma from `word` and reads the rest
// as Python's float() would; nullopt when it cannot be read. Never throws.
std::optional<double> convert_unit_to_float(std::u32string_view word, std::u32string_view unit);

// Returns `s` with every non-overlapping occurrence of `what` removed, as
// str.replace(what, "") does (an empty `what` removes nothing).
std::u32string remove_all(std::u32string_view s, std::u32string_view what);

// A canonized kind: the tag its findings carry, the keys of its scale table
// and of its standard unit in the "normalizer" section, and the operation
// that canonizes one word of it, with the description that operation carries.
struct CanonizedKind {
  std::u32string_view tag;
  const char* scaler_key;
  const char* unit_key;
  const char* operation;
  const char* description;
};

// The canonized kinds, in the order a finding's tag is tested.
inline constexpr std::array<CanonizedKind, 4> kCanonizedKinds = {{
    {U"length", "length_scaler", "length_unit", "normalize_length", "长度归一化"},
    {U"speed", "speed_scaler", "speed_unit", "normalize_speed", "速度归一化"},
    {U"weight", "weight_scaler", "weight_unit", "normalize_weight", "重量归一化"},
    {U"person", "person_scaler", "person_unit", "normalize_person", "人数归一化"},
}};

// Returns the index in kCanonizedKinds of `type`, or nullopt for a kind that
// is not canonized.
std::optional<std::size_t> canonized_kind(std::u32string_view type);

// Returns the canonized value of a word of a kind whose scale table is
// `table`, as (value, standard unit): nullopt (both none) when `unit` has no
// factor in the table or the number of `word` cannot be read; otherwise the
// number times the unit's factor, unrounded (5米 at 1000 is 5000.0). The
// table is asked, in this order and only as far as the answer needs:
//
//   auto factor = table.factor_of(unit);       // false when the unit has none
//   auto number = table.number(word, unit);    // an optional: convert_unit_to_float
//   table.scaled(*number, factor, unit);       // the number times the factor
//   table.standard_unit();
//
// with Table::Value and Table::Standard the types of the last two.
template <typename Table, typename Word, typename Unit>
std::optional<std::pair<typename Table::Value, typename Table::Standard>> canonize(const Table& table,
                                                                                 const Word& word,
                                                                                 const Unit& unit) {
  const auto factor = table.factor_of(unit);
  if (!factor) return std::nullopt;
  auto number = table.number(word, unit);
  if (!number) return std::nullopt;
  typename Table::Value value = table.scaled(*number, factor, unit);
  return std::pair<typename Table::Value, typename Table::Standard>(std::move(value), table.standard_unit());
}

// Lets a table keyed by text be searched with a view of the text, uncopied.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::u32string_view s) const { return std::hash<std::u32string_view>()(s); }
};

// One kind's scale table as plain data: unit text to factor (unit texts are
// compared exactly: no trimming, no folding), and the kind's standard unit
// as its holder keeps it (`Standard`).
template <typename StandardUnit>
struct ScaleTable {
  using Value = double;
  using Standard = StandardUnit;

  std::unordered_map<std::u32string, double, TextHash, std::equal_to<>> factors;
  Standard standard{};

  const double* factor_of(std::u32string_view unit) const {
    auto it = factors.find(unit);
    return it == factors.end() ? nullptr : &it->second;
  }
  std::optional<double> number(std::u32string_view word, std::u32string_view unit) const {
    return convert_unit_to_float(word, unit);
  }
  double scaled(double number, const double* factor, std::u32string_view) const { return number * *factor; }
  const Standard& standard_unit() const { return standard; }
};

// The scale tables of every canonized kind, indexed like kCanonizedKinds.
template <typename StandardUnit>
using ScaleTables = std::array<ScaleTable<StandardUnit>, kCanonizedKinds.size()>;

// Returns `canonize` of a finding of kind `type` with its kind's table in
// `tables`; nullopt for a kind that is not canonized.
template <typename StandardUnit>
std::optional<std::pair<double, StandardUnit>> canonize_finding(const ScaleTables<StandardUnit>& tables,
                                                                std::u32string_view type, std::u32string_view word,
                                                                std::u32string_view unit) {
  const std::optional<std::size_t> k = canonized_kind(type);
  if (!k) return std::nullopt;
  return canonize(tables[*k], word, unit);
}

// The standard units as the word list writes them: text, or none for null.
using KindScale = ScaleTable<std::optional<std::u32string>>;

struct Normalizer {
  ScaleTables<std::optional<std::u32string>> kinds;
};

// Reads the "normalizer" member of recognizer_word.json (the core's tests and
// benchmark; the Python layer reads the section with the host's json module).
Normalizer parse_normalizer(std::string_view json_text);

struct Canonized {
  std::optional<double> value;
  std::optional<std::u32string> unit;
  bool operator==(const Canonized&) const = default;
};

class Canonizer {
 public:
  explicit Canonizer(Normalizer n) : n_(std::move(n)) {}
  // Returns the canonized value of a finding of kind `type`; both none for
  // other kinds, units without a factor, or numbers that cannot be read.
  Canonized normalize(std::u32string_view type, std::u32string_view word, std::u32string_view unit) const;

 private:
  Normalizer n_;
};

}  // namespace tavin::quantity
