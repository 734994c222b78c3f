/*
 * Checks the conversion from result to record on two levels: hand-built results that reach each
 * outcome an engine result can have, and results parsed by the real date-time model. reading() and
 * result() build the inputs, and describe() flattens a record or its error into one line, so the
 * table cases compare plain strings. The type tests come first, since the last test uses
 * type_of_name as its yardstick for the model's records.
 */
#include "core/moment/moment.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/utf.h"
#include "core/zh/datetime/datetime_model.h"

namespace tavin::moment {
namespace {

using zh::DateTimeType;

// The odd names fix the parsing rules at their edges: where "range" may stand, an empty part
// before or after the dot, and a name with no dot, which has no type even when it says "range".
TEST(TypeOfName, Table) {
  struct Case {
    const char* name;
    std::optional<MomentType> type;
  };
  const Case cases[] = {
      {"datetimeV2.date", MomentType{Shape::kPoint, "date"}},
      {"datetimeV2.datetimerange", MomentType{Shape::kRange, "datetimerange"}},
      {"datetimeV2.duration", MomentType{Shape::kPoint, "duration"}},
      {"odd.rangey.more", MomentType{Shape::kRange, "rangey"}},  // "range" anywhere, the name up to a second "."
      {"range.x", MomentType{Shape::kRange, "x"}},                // even before the dot
      {"a.b.range", MomentType{Shape::kRange, "b"}},
      {"datetimeV2.", MomentType{Shape::kPoint, ""}},
      {".date", MomentType{Shape::kPoint, "date"}},
      {"datetime", std::nullopt},
      {"daterange", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(type_of_name(c.name), c.type);
  }
}

// The engine's types are data, and say what their names say.
TEST(TypeOf, AgreesWithTheNamesTheModelWrites) {
  const DateTimeType all[] = {DateTimeType::kDate,      DateTimeType::kTime,      DateTimeType::kDateTime,
                              DateTimeType::kDateRange, DateTimeType::kTimeRange, DateTimeType::kDateTimeRange,
                              DateTimeType::kDuration,  DateTimeType::kSet};
  // Each type must survive the trip to its name and back, and give the same shape and name whether
  // read from the enum or from the text. The list above is written out by hand, so a new
  // enumerator has to be added to it to be covered.
  for (DateTimeType t : all) {
    const std::string name(zh::datetime_type_name(t));
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(zh::datetime_type_named(name), t);
    // type_of_name returns a view into the temporary string, which lives until this comparison is
    // done; keeping its result in a variable would leave the view dangling.
    EXPECT_EQ(type_of(t), type_of_name("datetimeV2." + name));
  }
  EXPECT_EQ(type_of(DateTimeType::kNone), std::nullopt);
  EXPECT_EQ(zh::datetime_type_named("week"), DateTimeType::kNone);
}

// Builds one resolved value. The "timex" entry comes first, so the map is not empty even for
// reading({}), and lookups have to go by key, not by position.
zh::Value::Map reading(std::vector<std::pair<std::string, std::string>> entries) {
  zh::Value::Map m{{"timex", "t"}};
  for (auto& [k, v] : entries) m.emplace_back(k, v);
  return m;
}

// The defaults 3 and 6 are inclusive, so a record of them reads "3+4": 6 - 3 + 1 = 4, the number
// of characters in the sample text. Passing 0 and 0 gives the shortest span, "0+1".
zh::Result result(DateTimeType type, zh::Value values, std::size_t start = 3, std::size_t end = 6) {
  zh::Result r;
  r.text = U"二十九日";
  r.start = start;
  r.end = end;
  r.type_name = "datetimeV2." + std::string(zh::datetime_type_name(type));
  r.datetime_type = type;
  r.resolution.set("values", std::move(values));
  return r;
}

// There is no default case, so compilers that check switches over enums can warn about an
// enumerator left out. An engine result does not produce kTypeWithoutDot, because its type comes
// from the enum; the name is here for completeness of the switch.
std::string error_name(Error e) {
  switch (e) {
    case Error::kNone: return "none";
    case Error::kTypeWithoutDot: return "type without dot";
    case Error::kNotDateTime: return "not date-time";
    case Error::kNoValues: return "no values";
    case Error::kValuesNotList: return "values not a list";
    case Error::kEmptyValues: return "empty values";
    case Error::kValueNotMap: return "value not a map";
    case Error::kPointWithoutValue: return "point without value";
  }
  return "?";
}

// An absent value prints as "-" and a value that is not a string as "?", so an open bound and a
// value of the wrong kind look different in a failure message.
std::string str(const zh::Value* v) { return v == nullptr ? "-" : v->string() ? *v->string() : "?"; }

// A record in a line: shape type offset+length value, or start..end.
std::string describe(const zh::Result& r) {
  EngineResult source(r);
  Record<EngineResult> record;
  const Error e = record_of(source, record);
  // On an error the record may be only partly filled, so nothing of it goes into the line.
  if (e != Error::kNone) return "error: " + error_name(e);
  std::string out = record.shape == Shape::kRange ? "range " : "point ";
  out += std::string(record.type) + " " + std::to_string(record.offset) + "+" + std::to_string(record.length) + " ";
  // The marker appears only when the record's word differs from the result's text. No expected
  // string contains it, so such a mismatch fails whichever case it occurs in.
  if (text::to_utf8(record.word) != text::to_utf8(r.text)) out += "(word?) ";
  return out + (record.shape == Shape::kRange ? str(record.start) + ".." + str(record.end) : str(record.value));
}

// The cases pair up the rules of record_of: a point must have a "value", while a range may lack
// either bound or both and ignores a "value" it happens to have. With two readings, only the first
// one counts.
TEST(RecordOf, EngineResults) {
  using List = zh::Value::List;
  struct Case {
    const char* why;
    zh::Result result;
    std::string expected;
  };
  const Case cases[] = {
      {"point", result(DateTimeType::kDate, List{reading({{"value", "2018-01-29"}})}),
       "point date 3+4 2018-01-29"},
      {"first value only", result(DateTimeType::kDate, List{reading({{"value", "a"}}), reading({{"value", "b"}})}),
       "point date 3+4 a"},
      {"one code point", result(DateTimeType::kSet, List{reading({{"value", "not resolved"}})}, 0, 0),
       "point set 0+1 not resolved"},
      {"range", result(DateTimeType::kTimeRange, List{reading({{"start", "15:00:00"}, {"end", "17:00:00"}})}),
       "range timerange 3+4 15:00:00..17:00:00"},
      {"open start", result(DateTimeType::kDateRange, List{reading({{"end", "2016-01-01"}})}),
       "range daterange 3+4 -..2016-01-01"},
      {"open end", result(DateTimeType::kDateTimeRange, List{reading({{"start", "s"}})}),
       "range datetimerange 3+4 s..-"},
      {"no bound", result(DateTimeType::kDateRange, List{reading({})}), "range daterange 3+4 -..-"},
      {"a range's value is not a bound", result(DateTimeType::kDateRange, List{reading({{"value", "v"}})}),
       "range daterange 3+4 -..-"},
      {"a point without value", result(DateTimeType::kDate, List{reading({{"start", "s"}})}),
       "error: " + error_name(Error::kPointWithoutValue)},
      {"values empty", result(DateTimeType::kTimeRange, List{}),
       "error: " + error_name(Error::kEmptyValues)},
      {"values not a list", result(DateTimeType::kDate, zh::Value("x")),
       "error: " + error_name(Error::kValuesNotList)},
      {"value not a map", result(DateTimeType::kDate, List{zh::Value("x")}),
       "error: " + error_name(Error::kValueNotMap)},
      {"no date-time type", result(DateTimeType::kNone, List{reading({{"value", "v"}})}),
       "error: " + error_name(Error::kNotDateTime)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(describe(c.result), c.expected);
  }
  // result() always sets "values", so the missing key can only be had by replacing the whole
  // resolution afterwards.
  zh::Result bare = result(DateTimeType::kDate, {});
  bare.resolution = {};
  EXPECT_EQ(describe(bare), "error: " + error_name(Error::kNoValues));
}

// Every result of the model has a record, of the type its name gives.
TEST(RecordOf, TheModelsResults) {
  const auto model = zh::make_datetime_model();
  zh::ParseContext context;
  // A fixed reference, nine in the morning of 15 January 2020, keeps relative phrases such as 明天
  // independent of the day the test runs.
  context.reference = std::chrono::local_days{std::chrono::year{2020} / 1 / 15} + std::chrono::hours{9};
  const std::vector<zh::Result> results =
      model->parse(U"2016年以前，自去年以来，明天八点，三点到五点，下周一到周三，三天，每天，昨天下午两点到四点", context);
  // The text holds eight phrases, points and ranges mixed, and each must give one result. The
  // count is asserted first, because the loop below would pass without checking anything if the
  // list were empty.
  ASSERT_EQ(results.size(), 8u);
  for (const zh::Result& r : results) {
    SCOPED_TRACE(r.type_name);
    EngineResult source(r);
    Record<EngineResult> record;
    ASSERT_EQ(record_of(source, record), Error::kNone);
    EXPECT_EQ(MomentType(record.shape, record.type), type_of_name(r.type_name));
    EXPECT_EQ(record.word, r.text);
    // Offset plus length is one past the last code point, and `end` is inclusive, hence the + 1.
    EXPECT_EQ(record.offset + record.length, static_cast<std::int64_t>(r.end) + 1);
  }
}

}  // namespace
}  // namespace tavin::moment
