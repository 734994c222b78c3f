// The contract every Chinese model of the engine keeps: numbers, numbers with
// units and date-times alike.
//
// A model takes a text of code points and a context, and returns what it
// found in the shape the recognizers speak:
//
//   const tavin::zh::Model& m = tavin::zh::Engine::chinese().model("age");
//   for (const tavin::zh::Result& r : m.parse(U"今年25岁")) {
//     // r.text == U"25岁", r.start == 2, r.end == 4 (inclusive),
//     // r.type_name == "age", r.resolution: {"value": "25", "unit": "Year"}
//   }
//
// A date-time model reads the reference time of the context and returns
// nested resolutions: {"values": [{"timex": "2016-11-08", "type": "date", "value": "2016-11-08"}]}.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/datetime/datetime_type.h"
#include "core/zh/resolution.h"

namespace tavin::zh {

class Sentence;  // core/zh/number/number_extractor.h

// What a parse call may be told besides the text.
struct ParseContext {
  // The "now" that relative date-time expressions (明天, 三天后) resolve
  // against: a wall-clock time with no zone. Unset means the current local
  // time at the call.
  std::optional<std::chrono::local_seconds> reference;
  // Model-specific switches; 0 is each model's default behaviour.
  std::uint32_t options = 0;
};

struct Result {
  std::u32string text;     // the matched characters
  std::size_t start = 0;   // code-point index of the first matched character
  std::size_t end = 0;     // code-point index of the last matched character (inclusive)
  std::string type_name;   // "number", "currency", "datetimeV2.date", ...
  Resolution resolution;
  // The date-time model's type of the result, as data (kDate for
  // "datetimeV2.date"); kNone for the other models.
  DateTimeType datetime_type = DateTimeType::kNone;
  bool operator==(const Result&) const = default;
};

// Returns the compact form in which tests print results, " | " between them:
//
//   15元[2,4] 15 Chinese yuan CNY             the value, the unit and the currency code
//   3到5米[0,3] null Meter from=3 to=5        every other entry as key=value
//   大于10[0,3] (10,)                          a number range
//   明天[0,1] date 2016-11-08=2016-11-08       a date-time: its type, then per reading
//                                              timex[ Mod]=value or timex[ Mod]=start..end, " ; " between
//
// A missing value prints as null, a nested entry other than the date-time
// readings as JSON, and a reading's missing field as ?.
std::string debug_string(const std::vector<Result>& results);

// A model is immutable after construction; parse may run on many threads at once.
class Model {
 public:
  virtual ~Model() = default;
  // Returns every finding in `text`, in the order of their start.
  virtual std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const = 0;
  // The same with the default context.
  std::vector<Result> parse(std::u32string_view text) const { return parse(text, ParseContext{}); }
  // Returns what parse(sentence.raw(), context) returns. Models that read the
  // sentence's folds and its one number scan override it, so that a caller
  // running several models over one sentence (money and age in the quantity
  // finder) folds and scans it once.
  virtual std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext& context) const;
};

// Returns the reference of `context`, or the current local wall-clock time
// (to the second) when it has none.
std::chrono::local_seconds reference_or_now(const ParseContext& context);

}  // namespace tavin::zh
