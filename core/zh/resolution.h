// The resolved value of a result: a small nested value of strings, nulls,
// lists and ordered maps, as the recognizers print their resolutions.
//
//   tavin::zh::Resolution r;
//   r.set("value", "25");                      // {"value": "25"}
//   r.set("unit", "Year");                     // {"value": "25", "unit": "Year"}
//   tavin::zh::Value::Map point{{"timex", "XXXX-XX-29"}, {"type", "date"}, {"value", "2018-01-29"}};
//   tavin::zh::Resolution dates;
//   dates.set("values", tavin::zh::Value::List{point});  // {"values": [{...}]}
//
// Maps keep their entries in insertion order, so a resolution converts to a
// Python dict that prints as the recognizers print it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavin::zh {

// Not quantity::Value (core/quantity/finding.h), a flat field of a caller's
// record that may stand for the caller's own object: this one is made by a
// model and converts to Python in one place (bindings/common/resolution.h).
class Value {
 public:
  using List = std::vector<Value>;
  using Map = std::vector<std::pair<std::string, Value>>;

  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Map m) : v_(std::move(m)) {}

  bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  // Each returns the alternative it names, or nullptr when the value holds another.
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const List* list() const { return std::get_if<List>(&v_); }
  const Map* map() const { return std::get_if<Map>(&v_); }

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, std::string, List, Map> v_;
};

// Returns the entry of `map` under `key`, or nullptr.
inline const Value* find_entry(const Value::Map& map, std::string_view key) {
  for (const auto& [k, v] : map)
    if (k == key) return &v;
  return nullptr;
}

// The resolution of one result: an ordered map, possibly empty.
struct Resolution {
  Value::Map entries;

  bool empty() const { return entries.empty(); }
  // Appends `value` under `key` (a key is set once per resolution).
  void set(std::string key, Value value) { entries.emplace_back(std::move(key), std::move(value)); }
  // Returns the entry under `key`, or nullptr when there is none.
  const Value* entry(std::string_view key) const { return find_entry(entries, key); }
  // Returns the string stored under `key`, or nullptr (also for a null or nested value).
  const std::string* find(std::string_view key) const {
    const Value* v = entry(key);
    return v ? v->string() : nullptr;
  }
  bool operator==(const Resolution&) const = default;
};

}  // namespace tavin::zh
