/*
 * Pins the exact bytes of the JSON and CSV output, separators and number forms included. One
 * sample entity, built by money(), is serialised alone, nested as an alternative and as CSV rows,
 * so a change to it alters the expected text in several tests. The string and number helpers are
 * also called directly with their edge cases.
 */
#include "core/entity/serialise.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavin::entity {
namespace {

std::string json_of(const Entity& e) {
  std::string out;
  JsonWriter json(out);
  write_entity(e, json);
  return out;
}

Entity money() {
  Entity e;
  e.kind = Kind::money;
  e.text = U"15元";
  e.offset = 2;
  e.length = 3;
  e.value = "15";
  e.number = 15;
  e.unit = "CNY";
  return e;
}

TEST(JsonWriterTest, RecordAsPythonWritesIt) {
  EXPECT_EQ(json_of(money()),
            R"({"kind": "money", "text": "15元", "offset": 2, "length": 3, )"
            R"("value": {"value": "15", "float": 15.0, "unit": "CNY", "approx": false}})");
  // The range has no `from`, which is expected as an explicit null, while the money record shows
  // that an entity without alternatives omits that key altogether.
  Entity range;
  range.kind = Kind::date;
  range.range = true;
  range.text = U"2016年以前";
  range.length = 7;
  range.to = Bound{"2016-01-01", std::nullopt, false};
  range.timex = "2016";
  range.alternatives.push_back(money());
  EXPECT_EQ(json_of(range),
            R"({"kind": "date_range", "text": "2016年以前", "offset": 0, "length": 7, )"
            R"("value": {"from": null, "to": {"value": "2016-01-01", "closed": false}, "timex": "2016"}, )"
            R"("alternatives": [)" + json_of(money()) + "]}");
}

TEST(JsonWriterTest, StringsAndNumbers) {
  const struct {
    std::u32string in;
    const char* out;
  } strings[] = {
      {U"a\"b\\c", R"("a\"b\\c")"},
      {U"\n\t\x01", R"("\n\t\u0001")"},
      {std::u32string(1, char32_t{0xD800}) + U"x", R"("\ud800x")"},  // a lone surrogate has no UTF-8
      {U"😀", "\"😀\""},
  };
  for (const auto& s : strings) {
    std::string out;
    append_json_string(out, s.in);
    EXPECT_EQ(out, s.out);
  }
  // 15 and -5 gain ".0" because their shortest form has neither point nor exponent; 1e20 already
  // comes out as 1e+20 and is left alone.
  const struct {
    double in;
    const char* out;
  } numbers[] = {{15, "15.0"}, {0.1, "0.1"}, {-5, "-5.0"}, {1e20, "1e+20"}, {2.5e-7, "2.5e-07"},
                 {std::nan(""), "null"}, {INFINITY, "null"}};
  for (const auto& n : numbers) {
    std::string out;
    append_json_number(out, n.in);
    EXPECT_EQ(out, n.out) << n.in;
  }
}

TEST(CsvTest, RowsQuoteWhatNeedsIt) {
  std::string out;
  Entity e = money();
  // The comma forces quotes around this field only. `length` stays 3 although the text is now
  // longer, because the row copies the entity's numbers without checking them against the text.
  e.text = U"1,500元";
  append_csv_row(out, "a.txt,3,,", e);
  EXPECT_EQ(out, "a.txt,3,,money,\"1,500元\",2,3,15,15.0,CNY,,false,,,,,,\n");
  out.clear();
  e.text = std::u32string(1, char32_t{0xD800}) + U"元";  // a lone surrogate has no UTF-8
  append_csv_row(out, "", e);
  // "money," takes six characters, so the search from index 6 finds the comma that ends the text
  // field.
  EXPECT_EQ(out.substr(0, out.find(',', 6)), "money,\uFFFD元");
  out.clear();
  append_csv_field(out, "say \"hi\"\nthere");
  EXPECT_EQ(out, "\"say \"\"hi\"\"\nthere\"");
  EXPECT_EQ(csv_columns().size(), 15u);
}

}  // namespace
}  // namespace tavin::entity
