// Every entity of a text once, each with a typed value: the product's front
// door over the engine models.
//
//   tavin::entity::Options options;
//   options.reference = local_days{2020y / 1 / 15} + 10h;
//   for (const tavin::entity::Entity& e : tavin::entity::find_entities(U"约3.5公里，花了15元，明天", options))
//     // {dimension "约3.5公里" 2+6 value "3.5" km length approx}, {money "15元" 11+3 value "15" CNY},
//     // {date "明天" 15+2 value "2020-01-16" timex "2020-01-16"}
//
// The engine's models run on the text (the unit models with ranges, bounds
// and approximations read as one result each), every result becomes an
// entity, and one reading is kept per span:
//
//   THE OVERLAP RULE. Of two readings that share a code point, the longer
//   wins; of two as long, the one whose kind comes first in Kind's order
//   (a range before a point of the same kind); of two of one kind and
//   length, the earlier. The losers are kept, on request, as the
//   alternatives of the reading that beat them.
//
// The record, as write_entity writes it (and as the Python Entity and the
// JSON Lines of the command-line tool carry it):
//
//   kind    "number", "ordinal", "percentage", "money", "age", "temperature",
//           "dimension", "datetime", "date", "time", "duration", "set", or one
//           of them followed by "_range" for a range, a bound or an open
//           interval (3到5米, 至少100公斤, 2016年以前: "dimension_range",
//           "dimension_range", "date_range")
//   text    the characters read, as written
//   offset  code-point index of the first one in the text as given
//   length  code points
//   value   an object whose keys depend on the kind:
//     numbers and measures, a point:  {"value": "3.5", "float": 3.5, "unit": "km",
//                                      "quantity": "length", "approx": true}
//       value is exact (decimal.Decimal reads it), float its nearest double;
//       unit is the ISO 4217 code for money ("CNY"), a symbol for measures
//       (m, kg, l, °C, km/h, "%" for percentages, year/month/week/day for
//       ages), absent for plain numbers and ordinals; quantity (length,
//       area, volume, weight, speed, information, data rate, frequency,
//       power, energy) for dimensions only; approx whether the text says
//       "about" (约, 左右, 上下).
//     numbers and measures, a range: {"from": {"value": "3", "float": 3.0, "closed": true},
//                                      "to": {...} or null for no bound, "unit", "quantity", "approx"}
//     date, time, datetime:           {"value": "2020-01-16T15:00:00", "timex": "2020-01-16T15"}
//       ISO 8601 ("2020-01-16", "15:00:00", "2020-01-16T15:00:00"); the
//       timex kept as the engine writes it.
//     their ranges:                   {"from": {"value": "2020-01-01", "closed": true},
//                                      "to": {"value": "2020-03-01", "closed": false}, "timex": "..."}
//       the end of a date-time range is exclusive, as the engine reads it.
//     duration:                       {"value": "P3D", "seconds": 259200.0, "timex": "P3D", "approx": false}
//     set:                            {"value": "P1D", "timex": "P1D"} (每天: what repeats)
//   alternatives  the readings the overlap rule set aside for this one, when
//                 asked for (Options::alternatives), each an entity itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavin::entity {

// The kinds, in the order the overlap rule prefers them for readings of one
// length: a measure says more than the number inside it, and a number is the
// plainer reading of digits that could also be a date (1/3).
enum class Kind : std::uint8_t {
  money, temperature, age, dimension, percentage, ordinal, number,
  datetime, date, time, duration, set,
};
inline constexpr std::size_t kKindCount = 12;

// Returns the name of `kind` ("money"), with "_range" when `range`.
std::string kind_name(Kind kind, bool range);
// Returns the kind and range flag named `name` ("money", "money_range"), or nullopt.
struct KindName {
  Kind kind;
  bool range;
};
std::optional<KindName> parse_kind_name(std::string_view name);

// One end of a range: its exact value, its double (numbers only) and whether
// the range includes it.
struct Bound {
  std::string value;
  std::optional<double> number;
  bool closed = true;
  bool operator==(const Bound&) const = default;
};

struct Entity {
  Kind kind = Kind::number;
  bool range = false;
  std::u32string text;
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string value;              // a point: decimal, ISO 8601 date/time, ISO 8601 duration, the set's timex
  std::optional<double> number;   // the double of value; seconds for a duration
  std::optional<Bound> from, to;  // a range: nullopt for an end without a bound
  std::string unit;               // ISO code, symbol or ""
  std::string quantity;           // a dimension's quantity, or ""
  bool approx = false;
  std::string timex;              // date-time kinds
  std::vector<Entity> alternatives;
  bool operator==(const Entity&) const = default;
};

// Which (kind, range) pairs to read; all by default.
class KindSet {
 public:
  static KindSet all() { return KindSet(~std::uint32_t{0}); }
  static KindSet none() { return KindSet(0); }
  void add(Kind kind, bool range) { bits_ |= bit(kind, range); }
  bool has(Kind kind, bool range) const { return (bits_ & bit(kind, range)) != 0; }

 private:
  explicit KindSet(std::uint32_t bits) : bits_(bits) {}
  static std::uint32_t bit(Kind kind, bool range) { return 1u << (static_cast<unsigned>(kind) * 2 + (range ? 1 : 0)); }
  std::uint32_t bits_;
};

struct Options {
  // The "now" of relative date-times (明天); unset: the current local time.
  std::optional<std::chrono::local_seconds> reference;
  // The kinds that take part; the overlap rule runs among them only, so a
  // number inside an amount of money is found when money is not asked for.
  KindSet kinds = KindSet::all();
  bool alternatives = false;
};

// Returns the entities of `text`, in the order of their offset.
std::vector<Entity> find_entities(std::u32string_view text, const Options& options);

// Returns the compact form tests print: "kind text[offset+length] value
// unit quantity", a range's value as its interval ("[3,5] m"; "[100,∞)" for
// no upper bound), "~" after the value when approximate, a date-time's timex
// in braces; entities joined by " | ".
std::string debug_string(const Entity& e);
std::string debug_string(const std::vector<Entity>& found);

// What write_entity and write_value write into: a JSON writer, a builder of
// host objects. Keys and strings are UTF-8.
class ValueSink {
 public:
  virtual ~ValueSink() = default;
  virtual void begin_object() = 0;
  virtual void end_object() = 0;
  virtual void begin_list() = 0;
  virtual void end_list() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void string(std::string_view utf8) = 0;
  virtual void text(std::u32string_view code_points) = 0;
  virtual void integer(std::int64_t v) = 0;
  virtual void real(double v) = 0;
  virtual void boolean(bool v) = 0;
  virtual void null() = 0;
};

// Writes the value object of `e` (the shapes above).
void write_value(const Entity& e, ValueSink& out);
// Writes the whole record {"kind", "text", "offset", "length", "value"[,
// "alternatives" when there are any]}.
void write_entity(const Entity& e, ValueSink& out);

}  // namespace tavin::entity
