/*
 * Holds what the models share: parsing a prepared sentence by way of its raw text, choosing the
 * reference time of a parse, and printing results on one line. debug_string leaves date-time
 * readings to readings_string and other values to entry_string.
 */
#include "core/zh/model.h"

#include <ctime>

#include "core/text/utf.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/resolution_json.h"

namespace tavin::zh {

// Anything else the Sentence holds goes unused here.
std::vector<Result> Model::parse_sentence(const Sentence& sentence, const ParseContext& context) const {
  return parse(sentence.raw(), context);
}

// Without a reference in the context, the result depends on the system clock and the local time
// zone.
std::chrono::local_seconds reference_or_now(const ParseContext& context) {
  if (context.reference) return *context.reference;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0: November 2016 is stored as 116 and 10.
  const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

namespace {

std::string field(const Value* v) { return v && v->string() ? *v->string() : "?"; }

// " date 2016-11-08=2016-11-08 ; ...": the readings of a date-time after its type.
std::string readings_string(const Result& r, const Value::List& readings) {
  // "datetime.date" gives "date". Without a dot, npos + 1 wraps to 0 and the whole name is
  // printed.
  std::string out = " " + r.type_name.substr(r.type_name.find('.') + 1);
  bool first = true;
  for (const Value& v : readings) {
    if (!first) out += " ;";
    first = false;
    // A reading that is not a map prints as " ?=..".
    static const Value::Map kNone;
    const Value::Map& m = v.map() ? *v.map() : kNone;
    out += " " + field(find_entry(m, "timex"));
    if (const Value* mod = find_entry(m, "Mod")) out += " " + field(mod);
    if (const Value* value = find_entry(m, "value")) out += "=" + field(value);
    else
      out += "=" + (find_entry(m, "start") ? field(find_entry(m, "start")) : "") + ".." +
             (find_entry(m, "end") ? field(find_entry(m, "end")) : "");
  }
  return out;
}

// Strings print bare, without the quotes dump would add.
std::string entry_string(const Value& v) {
  if (const std::string* s = v.string()) return *s;
  if (v.is_null()) return "null";
  return to_json(v).dump();
}

}  // namespace

// A number prints as "一千二百五十[0,5] 1250", with the end inclusive.
std::string debug_string(const std::vector<Result>& results) {
  std::string out;
  for (const Result& r : results) {
    if (!out.empty()) out += " | ";
    out += text::to_utf8(r.text) + "[" + std::to_string(r.start) + "," + std::to_string(r.end) + "]";
    if (const Value* readings = r.resolution.entry("values"); readings && readings->list()) {
      out += readings_string(r, *readings->list());
      continue;
    }
    const Value* value = r.resolution.entry("value");
    out += " " + (value ? entry_string(*value) : std::string("null"));
    for (const char* key : {"unit", "isoCurrency"})
      if (const std::string* v = r.resolution.find(key)) out += " " + *v;
    // Remaining entries follow in their stored order.
    for (const auto& [key, v] : r.resolution.entries) {
      if (key == "value" || key == "unit" || key == "isoCurrency") continue;
      out += " " + key + "=" + entry_string(v);
    }
  }
  return out;
}

}  // namespace tavin::zh
