// The result shape shared by every Chinese model of the engine.
//
// A model takes a text of code points and returns what it found, in the shape
// the number, unit and date-time recognizers speak:
//
//   const tavin::zh::Model& m = ...;
//   for (const tavin::zh::Result& r : m.parse(U"今年25岁")) {
//     // r.text == U"25岁", r.start == 2, r.end == 4 (inclusive),
//     // r.type_name == "age", r.resolution: {"value": "25", "unit": "Year"}
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavin::zh {

// The resolved value of a result: an ordered list of (key, value) entries,
// both UTF-8, such as {"value": "1250"}, {"unit": "Chinese yuan"}.
struct Resolution {
  std::vector<std::pair<std::string, std::string>> entries;
  // Keys whose value is null (Python None), such as the "value" of a unit
  // named on its own: 美元 -> {"value": null, "unit": "United States dollar"}.
  std::vector<std::string> null_keys;

  // Returns the value stored under `key`, or nullptr (also for a null value).
  const std::string* find(std::string_view key) const {
    for (const auto& [k, v] : entries)
      if (k == key) return &v;
    return nullptr;
  }
  bool operator==(const Resolution&) const = default;
};

struct Result {
  std::u32string text;     // the matched characters
  std::size_t start = 0;   // code-point index of the first matched character
  std::size_t end = 0;     // code-point index of the last matched character (inclusive)
  std::string type_name;   // "number", "ordinal", "percentage", "currency", ...
  Resolution resolution;
  bool operator==(const Result&) const = default;
};

// A model is immutable after construction; parse may run on many threads at once.
class Model {
 public:
  virtual ~Model() = default;
  // Returns every finding in `text`, in the order of their start.
  virtual std::vector<Result> parse(std::u32string_view text) const = 0;
};

}  // namespace tavin::zh
