// MomentFinder's record of one date-time result: a point (DateTimeFinding,
// one resolved value) or a range (RangeTimeFinding, a start and an end),
// with its type, offset and length. The one conversion serves the engine's
// own results and any other reading of a result with the same members (the
// host's objects, through a binding), so both give the same records.
//
//   const tavin::zh::Result& r = ...;  // 明天: {U"明天", 0, 1, "datetimeV2.date",
//                                      //  {"values": [{"timex": ..., "type": "date", "value": "2016-11-08"}]}, kDate}
//   tavin::moment::EngineResult source(r);  // or a binding's reading of a host object
//   tavin::moment::Record<tavin::moment::EngineResult> record;
//   tavin::moment::Error e = tavin::moment::record_of(source, record);
//   // e == Error::kNone; record.shape == Shape::kPoint, record.type == "date",
//   // record.offset == 0, record.length == 2, *record.value == zh::Value("2016-11-08")
//
// A source is any type with these members, which record_of calls once each,
// in this order (a reading with side effects sees the order the records'
// fields are listed in); a source may also throw its own errors, which pass
// through record_of untouched:
//
//   Error type(MomentType& out);        // kNone, or why the result has no type
//   Text text();                        // the matched text, as the record keeps it
//   Span<Index> span();                 // the first and the last (inclusive) code point
//   Error first_value(Map& out);        // the first element under "values" of the resolution
//   bool entry(const Map& m, std::string_view key, Value& out);  // false when `m` has no `key`
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/zh/model.h"

namespace tavin::moment {

enum class Shape : std::uint8_t { kPoint, kRange };

// Why a result has no record; each is one error of the host's.
enum class Error : std::uint8_t {
  kNone,
  kTypeWithoutDot,      // its type name holds no "." (IndexError)
  kNotDateTime,         // an engine result the date-time model did not make
  kNoValues,            // its resolution has no "values" (KeyError 'values')
  kValuesNotList,       // "values" is not a list (TypeError)
  kEmptyValues,         // "values" is empty (IndexError)
  kValueNotMap,         // its first value is not a map (TypeError)
  kPointWithoutValue,   // a point's first value has no "value" (KeyError 'value')
};

// A result's type as its record gives it: the shape and the type_ text.
struct MomentType {
  Shape shape = Shape::kPoint;
  std::string_view name;  // "date"; views the type name it was read from, or static text
  bool operator==(const MomentType&) const = default;
};

// Returns the type a type name gives: a range when "range" occurs anywhere
// in it, named by its part after the first "." up to a second one
// ("datetimeV2.daterange" gives {kRange, "daterange"}, "a.rangey.b" {kRange,
// "rangey"}); nullopt when it holds no ".".
std::optional<MomentType> type_of_name(std::string_view type_name);

// Returns the type of the engine's date-time type (kDateRange gives {kRange,
// "daterange"}); nullopt for kNone.
std::optional<MomentType> type_of(zh::DateTimeType type);

// Index is the source's number: it subtracts, and adds an int.
template <class Index>
struct Span {
  Index first{};
  Index last{};  // inclusive
};

// The record of one result; Text, Index and Value are the source's.
template <class Source>
struct Record {
  Shape shape = Shape::kPoint;
  std::string_view type;  // views what the source's type() viewed
  typename Source::Text word{};
  typename Source::Index offset{};
  typename Source::Index length{};
  typename Source::Value value{};  // a point's
  typename Source::Value start{};  // a range's; empty where an open range has no bound (2016年以前)
  typename Source::Value end{};
};

// Fills `out` with the record of the result `source` reads and returns
// kNone, or returns why it has none (`out` then partly filled). The offset
// is the result's first code point and the length last - first + 1. Only
// the first resolved value is read; a point needs its "value", a range keeps
// whichever of "start" and "end" it has.
template <class Source>
Error record_of(Source& source, Record<Source>& out) {
  MomentType type;
  const Error untyped = source.type(type);
  out.word = source.text();
  const Span<typename Source::Index> span = source.span();
  out.offset = span.first;
  out.length = span.last - span.first + 1;
  if (untyped != Error::kNone) return untyped;
  out.shape = type.shape;
  out.type = type.name;
  typename Source::Map first{};
  if (const Error e = source.first_value(first); e != Error::kNone) return e;
  if (out.shape == Shape::kRange) {
    source.entry(first, "start", out.start);
    source.entry(first, "end", out.end);
    return Error::kNone;
  }
  return source.entry(first, "value", out.value) ? Error::kNone : Error::kPointWithoutValue;
}

// The source of an engine result. Its type is the result's datetime_type,
// never its type name re-read (a result without one has no record:
// kNotDateTime); text and values view the result, which must outlive the
// record.
class EngineResult {
 public:
  using Text = std::u32string_view;
  using Index = std::int64_t;
  using Value = const zh::Value*;  // nullptr: absent
  using Map = const zh::Value::Map*;

  explicit EngineResult(const zh::Result& result) : result_(result) {}

  Error type(MomentType& out) const;
  Text text() const { return result_.text; }
  Span<Index> span() const {
    return {static_cast<std::int64_t>(result_.start), static_cast<std::int64_t>(result_.end)};
  }
  Error first_value(Map& out) const;
  bool entry(Map map, std::string_view key, Value& out) const {
    out = zh::find_entry(*map, key);
    return out != nullptr;
  }

 private:
  const zh::Result& result_;
};

}  // namespace tavin::moment
