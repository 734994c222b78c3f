// The dimensions of the quantity finder, one row each: the tag of its
// findings, where they come from, its unit list in the word list, and the
// names the Python surface gives it. The word-list reader, the finder's
// pipeline and the bindings (attributes, operations, which operations the
// pipeline runs) all read their lists of dimensions from here.
//
//   const Dimension& d = *kPipelineOrder[0];   // the first list `recognize` gathers
//   d.tag;        // "length"
//   d.units;      // "length": its member of "pat"
//   d.operation;  // "recognize_length"
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tavin::quantity {

enum class DimensionSource {
  kPattern,  // its unit list, behind every number shape
  kNumbers,  // every number, with no unit
  kModel,    // a model of the engine (its unit list in the word list is read by no operation)
};

struct Dimension {
  const char* tag;          // the type_ of its findings
  DimensionSource source;
  const char* units;        // its member of "pat"; nullptr for none
  const char* attribute;    // the finder attribute that holds that list; nullptr for none
  const char* operation;    // the finder operation that finds it
  const char* description;  // the description that operation carries; nullptr for a model's,
                            // whose operation is made beside the model it calls
  int pipeline;             // its place among the lists `recognize` gathers; -1: not gathered
};

// The dimensions; those with a unit list in the order of the "pat" member
// (the order construction reads and sets them).
inline constexpr std::array<Dimension, 13> kDimensions = {{
    {"length", DimensionSource::kPattern, "length", "length_pat", "recognize_length", "长度识别", 0},
    {"weight", DimensionSource::kPattern, "weight", "weight_pat", "recognize_weight", "重量", 5},
    {"speed", DimensionSource::kPattern, "speed", "speed_pat", "recognize_speed", "速度", 3},
    {"power", DimensionSource::kPattern, "power", "power_pat", "recognize_power", "功率", 4},
    {"person", DimensionSource::kPattern, "person", "person_pat", "recognize_person", "人员", 6},
    {"acceleration", DimensionSource::kPattern, "acceleration", "acceleration_pat", "recognize_acceleration", "加速度", -1},
    {"age", DimensionSource::kModel, "age", "age_pat", "recognize_age", nullptr, 2},
    {"quantifier", DimensionSource::kPattern, "quantifier", "quantifier_pat", "recognize_quantifier", "次，个，级等", -1},
    {"volume", DimensionSource::kPattern, "volume", "volume_pat", "recognize_volume", "体积", 9},
    {"area", DimensionSource::kPattern, "area", "area_pat", "recognize_area", "面积", 7},
    {"degree", DimensionSource::kPattern, "degree", "degree_pat", "recognize_degree", "角度", 10},
    {"num", DimensionSource::kNumbers, nullptr, nullptr, "recognize_number", "所有数字", 8},
    {"currency", DimensionSource::kModel, nullptr, nullptr, "recognize_currency", nullptr, 1},
}};

// Returns how many rows satisfy `keep`.
template <typename Keep>
constexpr std::size_t count_dimensions(Keep keep) {
  return static_cast<std::size_t>(std::count_if(kDimensions.begin(), kDimensions.end(), keep));
}

// Returns the rows that satisfy `keep`, in table order.
template <std::size_t N, typename Keep>
constexpr std::array<const Dimension*, N> select_dimensions(Keep keep) {
  std::array<const Dimension*, N> out{};
  std::size_t n = 0;
  for (const Dimension& d : kDimensions)
    if (keep(d)) out[n++] = &d;
  return out;
}

inline constexpr auto has_units = [](const Dimension& d) { return d.units != nullptr; };
inline constexpr auto in_pipeline = [](const Dimension& d) { return d.pipeline >= 0; };

// The dimensions with a unit list, in the order of the "pat" member.
inline constexpr auto kUnitListDimensions = select_dimensions<count_dimensions(has_units)>(has_units);

// The dimensions `recognize` gathers, in the order it gathers them.
inline constexpr auto kPipelineOrder = [] {
  std::array<const Dimension*, count_dimensions(in_pipeline)> out{};
  for (const Dimension& d : kDimensions)
    if (d.pipeline >= 0) out.at(static_cast<std::size_t>(d.pipeline)) = &d;
  return out;
}();
// True when the pipeline places are 0, 1, ... without a gap, each held by one
// row (counted by place, not by pointer: a sanitizer build does not fold a
// row's address into a constant).
constexpr bool pipeline_places_have_no_gap() {
  const std::size_t n = count_dimensions(in_pipeline);
  for (std::size_t place = 0; place < n; ++place) {
    std::size_t holders = 0;
    for (const Dimension& d : kDimensions)
      if (d.pipeline == static_cast<decltype(d.pipeline)>(place)) ++holders;
    if (holders != 1) return false;
  }
  return true;
}
static_assert(pipeline_places_have_no_gap(), "the pipeline places are 0, 1, ... without a gap");

// Returns the tags of `rows`.
template <std::size_t N>
constexpr std::array<std::string_view, N> tags_of(const std::array<const Dimension*, N>& rows) {
  std::array<std::string_view, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = rows[i]->tag;
  return out;
}

}  // namespace tavin::quantity
