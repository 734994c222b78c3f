/*
 * Converts resolution values to JSON by recursion: strings are the leaves, and lists and maps
 * convert each item in turn.
 */
#include "core/zh/resolution_json.h"

namespace tavin::zh {

nlohmann::ordered_json to_json(const Value& v) {
  if (const std::string* s = v.string()) return *s;
  if (const Value::List* l = v.list()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Value& item : *l) out.push_back(to_json(item));
    return out;
  }
  if (const Value::Map* m = v.map()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [k, item] : *m) out[k] = to_json(item);
    return out;
  }
  // A value that is neither string, list nor map becomes null.
  return nullptr;
}

nlohmann::ordered_json to_json(const Resolution& r) { return to_json(Value(r.entries)); }

}  // namespace tavin::zh
