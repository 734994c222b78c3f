// Entities as text: JSON (one record per write_entity) and CSV rows (one
// row per entity), written by worker threads so that a command-line tool
// spends no single-threaded time on them.
//
//   std::string out;
//   tavin::entity::JsonWriter json(out);
//   tavin::entity::write_entity(e, json);
//   // {"kind": "money", "text": "15元", "offset": 11, "length": 3,
//   //  "value": {"value": "15", "float": 15.0, "unit": "CNY", "approx": false}}
//
//   tavin::entity::append_csv_row(out, "a.txt,3,", e);
//   // a.txt,3,money,15元,11,3,15,15.0,CNY,,false,,,,,,
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/entity/entity.h"

namespace tavin::entity {

// Writes JSON into `out`: ", " between items and ": " after keys, as
// Python's json.dumps does; non-ASCII as UTF-8, a lone surrogate (which has
// none) as its \u escape; a double that is not finite as null.
class JsonWriter : public ValueSink {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  void begin_object() override;
  void end_object() override;
  void begin_list() override;
  void end_list() override;
  void key(std::string_view k) override;
  void string(std::string_view utf8) override;
  void text(std::u32string_view code_points) override;
  void integer(std::int64_t v) override;
  void real(double v) override;
  void boolean(bool v) override;
  void null() override;

 private:
  void item();
  void append_plain_string(std::string_view utf8);
  std::string& out_;
  std::vector<bool> first_;  // per open container: no item written yet
  bool after_key_ = false;
};

// Appends `s` as a JSON string, quotes included.
void append_json_string(std::string& out, std::u32string_view s);
// Appends the shortest text that reads back as `v` (a JSON number; null when not finite).
void append_json_number(std::string& out, double v);

// Appends one line of JSON Lines: `head`, an object's opening without its
// closing brace ({"file": "a.txt", "line": 3 or an input object as it was
// written), then "text": `text` when `with_text`, then `key_json` (a JSON
// string) with the list of `found`, the closing brace and a newline.
void append_jsonl_line(std::string& out, std::string_view head, std::u32string_view text, bool with_text,
                       std::string_view key_json, const std::vector<Entity>& found);

// The columns append_csv_row writes after its prefix, in order.
const std::vector<std::string>& csv_columns();

// Appends one CSV row (RFC 4180: a field holding a comma, quote or line
// break quoted, quotes doubled; rows end in "\n"): `prefix` as given (the
// caller's leading fields, each followed by a comma), then the entity's
// columns. A range writes its bounds in from/to, a point its value; a lone
// surrogate in the text is written as U+FFFD.
void append_csv_row(std::string& out, std::string_view prefix, const Entity& e);
// Appends `field` as one CSV field.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace tavin::entity
