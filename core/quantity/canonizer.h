// Canonizing quantities: lengths, weights, speeds and head counts expressed
// in one standard unit per kind, by the "normalizer" tables of the word list.
//
//   convert_unit_to_float(U"1,500米", U"米");   // 1500.0
//   convert_unit_to_float(U"约5米", U"米");     // nullopt (the qualifier stays)
//   Canonizer c(parse_normalizer(json_text));
//   c.normalize(U"length", U"2公里", U"公里");  // {2000.0, "米"}
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/quantity/finding.h"

namespace tavin::quantity {

// Removes every `unit` and every ASCII comma from `word` and reads the rest
// as Python's float() would; nullopt when it cannot be read. Never throws.
std::optional<double> convert_unit_to_float(std::u32string_view word, std::u32string_view unit);

// Returns `s` with every non-overlapping occurrence of `what` removed, as
// str.replace(what, "") does (an empty `what` removes nothing).
std::u32string remove_all(std::u32string_view s, std::u32string_view what);

// The four canonized kinds, in the order the canonizer tests a finding's tag.
inline constexpr std::array<std::u32string_view, 4> kCanonizedKinds = {U"length", U"speed", U"weight", U"person"};

// Returns the index in kCanonizedKinds of `type`, or nullopt for a kind that
// is not canonized.
std::optional<std::size_t> canonized_kind(std::u32string_view type);

// Returns the number of `word` (read by convert_unit_to_float) times
// `factor`, the double-precision product unrounded (5米 at 1000 is 5000.0),
// or nullopt when the number cannot be read.
std::optional<double> scaled_value(std::u32string_view word, std::u32string_view unit, double factor);

struct KindScale {
  std::unordered_map<std::u32string, double> factor;  // unit text to factor
  std::optional<std::u32string> unit;                 // the standard unit, none for null
};

struct Normalizer {
  std::array<KindScale, kCanonizedKinds.size()> kinds;  // indexed like kCanonizedKinds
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
