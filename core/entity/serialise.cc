/*
 * Turns entities and plain values into JSON or CSV by appending to a string the caller owns, so
 * pieces can be written one after another into one buffer. JsonWriter puts the separators in: its
 * value and key methods first pass through item(), which decides from the open containers and a
 * pending key whether a comma is due. append_jsonl_line wraps a JsonWriter list in a line it
 * assembles by hand. append_csv_row builds its fields as strings first and quotes them last.
 */
#include "core/entity/serialise.h"

#include <charconv>
#include <cmath>

#include "core/text/utf.h"

namespace tavin::entity {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_escape(std::string& out, char32_t c) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

}  // namespace

void append_json_string(std::string& out, std::u32string_view s) {
  out += '"';
  for (char32_t c : s) {
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\b': out += "\\b"; break;
      case U'\f': out += "\\f"; break;
      default:
        // Surrogates have to be caught before the UTF-8 branch, since they have no valid encoding
        // there; the remaining control characters are escaped because JSON forbids them raw in a
        // string.
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) append_escape(out, c);
        else if (c < 0x80) out += static_cast<char>(c);
        else text::append_utf8(out, c);
    }
  }
  out += '"';
}

void append_json_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  // The shortest form of a double takes at most 24 characters, so the buffer is large enough and
  // `ec` needs no check.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view s(buf, end - buf);
  out += s;
  // As Python writes a float: 15.0, not 15 (which reads back as an int).
  if (s.find_first_of(".eEn") == std::string_view::npos) out += ".0";
}

// Runs before a key or value is written. In {"a": 1, "b": 2} the key "a" clears the object's first
// flag, the value 1 only consumes after_key_, and the key "b" then finds the flag cleared and
// writes the comma. With no container open it writes nothing.
void JsonWriter::item() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ", ";
    first_.back() = false;
  }
}

void JsonWriter::begin_object() {
  item();
  out_ += '{';
  first_.push_back(true);
}
// Needs a matching begin_object, as pop_back on an empty vector is undefined. The parent's flag
// was already cleared by item() when this object began, so a following sibling gets its comma.
void JsonWriter::end_object() {
  out_ += '}';
  first_.pop_back();
}
void JsonWriter::begin_list() {
  item();
  out_ += '[';
  first_.push_back(true);
}
void JsonWriter::end_list() {
  out_ += ']';
  first_.pop_back();
}
void JsonWriter::key(std::string_view k) {
  item();
  append_plain_string(k);
  out_ += ": ";
  // Tells the next item() that a value follows its key, which suppresses the comma between them.
  after_key_ = true;
}
void JsonWriter::string(std::string_view utf8) {
  item();
  append_plain_string(utf8);
}
void JsonWriter::append_plain_string(std::string_view utf8) {
  // Keys and values of the record are valid UTF-8 of the core's own, with
  // no control characters.
  out_ += '"';
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are 0x80 or above and
  // cannot equal a quote or a backslash.
  for (char c : utf8) {
    if (c == '"' || c == '\\') out_ += '\\';
    out_ += c;
  }
  out_ += '"';
}
void JsonWriter::text(std::u32string_view code_points) {
  item();
  append_json_string(out_, code_points);
}
void JsonWriter::integer(std::int64_t v) {
  item();
  out_ += std::to_string(v);
}
void JsonWriter::real(double v) {
  item();
  append_json_number(out_, v);
}
void JsonWriter::boolean(bool v) {
  item();
  out_ += v ? "true" : "false";
}
void JsonWriter::null() {
  item();
  out_ += "null";
}

void append_jsonl_line(std::string& out, std::string_view head, std::u32string_view text, bool with_text,
                       std::string_view key_json, const std::vector<Entity>& found) {
  out += head;
  // An empty object's opening takes no comma before its first field.
  bool first = head.empty() || head.back() == '{';
  auto field = [&](std::string_view name_json) {
    if (!first) out += ", ";
    first = false;
    out += name_json;
    out += ": ";
  };
  if (with_text) {
    field("\"text\"");
    append_json_string(out, text);
  }
  field(key_json);
  // A new writer has no open container, so the list's opening bracket gets no comma; field() has
  // already written the separator and the key.
  JsonWriter json(out);
  json.begin_list();
  for (const Entity& e : found) write_entity(e, json);
  json.end_list();
  out += "}\n";
}

const std::vector<std::string>& csv_columns() {
  static const std::vector<std::string> columns = {
      "kind", "text", "offset", "length", "value", "float", "unit", "quantity", "approx",
      "from", "from_closed", "to", "to_closed", "timex", "seconds"};
  return columns;
}

// A field without special characters is copied as it is. One with any of them is wrapped whole:
// say "hi" becomes "say ""hi""".
void append_csv_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

namespace {

// The UTF-8 of `s` with each lone surrogate, which UTF-8 cannot hold, as
// U+FFFD: one code point for one, so offsets still hold.
std::string csv_text(std::u32string_view s) {
  std::string out;
  // Three bytes cover a code point up to U+FFFF; text with many higher ones, at four bytes, just
  // makes the string grow.
  out.reserve(s.size() * 3);
  for (char32_t c : s) text::append_utf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
  return out;
}

}  // namespace

void append_csv_row(std::string& out, std::string_view prefix, const Entity& e) {
  auto number = [](const std::optional<double>& v) {
    std::string s;
    if (v) append_json_number(s, *v);
    // An absent number and one that is not finite both end up as an empty field, since CSV has no
    // null.
    return s == "null" ? std::string() : s;
  };
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  // A duration's number goes to the "seconds" column and leaves "float" empty. The approx test
  // further down compares kinds by enum order, so reordering Kind changes which rows carry that
  // flag.
  const bool duration = e.kind == Kind::duration;
  // The order here must match csv_columns(), which holds the header names separately; a new column
  // has to be added in both places.
  const std::string fields[] = {
      kind_name(e.kind, e.range),
      csv_text(e.text),
      std::to_string(e.offset),
      std::to_string(e.length),
      e.range ? std::string() : e.value,
      duration ? std::string() : number(e.number),
      e.unit,
      e.quantity,
      e.kind >= Kind::datetime && !duration ? std::string() : flag(e.approx),
      e.from ? e.from->value : std::string(),
      e.from ? flag(e.from->closed) : std::string(),
      e.to ? e.to->value : std::string(),
      e.to ? flag(e.to->closed) : std::string(),
      e.timex,
      duration ? number(e.number) : std::string(),
  };
  out += prefix;
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += ',';
    first = false;
    append_csv_field(out, f);
  }
  out += '\n';
}

}  // namespace tavin::entity
