/*
 * Turns the embedded JSON of unit names into three ordered maps, one per unit model, on the first
 * lookup. Later lookups go straight to the built maps, which nothing changes after construction.
 * The pointers handed out aim into those maps, so they stay valid until the process ends and
 * callers must not free them.
 */
#include "core/entity/internal/units.h"

#include <map>

#include <nlohmann/json.hpp>

#include "tavin/embedded/zh_entity_units.h"

namespace tavin::entity {

namespace {

using Table = std::map<std::string, UnitName, std::less<>>;

struct Tables {
  Table dimension, temperature, age;
  Tables() {
    // Malformed JSON or a missing section throws from here, out of the first lookup; the static in
    // tables() then stays uninitialised and the next lookup tries again.
    const nlohmann::json data = nlohmann::json::parse(embedded::zh_entity_units);
    for (const auto& [unit, row] : data.at("dimension").items())
      dimension[unit] = {row.at(0).get<std::string>(), row.at(1).get<std::string>()};
    for (const auto& [unit, symbol] : data.at("temperature").items()) temperature[unit] = {symbol.get<std::string>(), ""};
    for (const auto& [unit, symbol] : data.at("age").items()) age[unit] = {symbol.get<std::string>(), ""};
  }
};

const Tables& tables() {
  static const Tables* t = new Tables();  // kept for the process (see Engine::chinese)
  return *t;
}

const UnitName* lookup(const Table& table, std::string_view unit) {
  // The table's std::less<> lets find compare a string_view directly, without building a
  // std::string key.
  auto it = table.find(unit);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

const UnitName* dimension_unit(std::string_view unit) { return lookup(tables().dimension, unit); }
const UnitName* temperature_unit(std::string_view unit) { return lookup(tables().temperature, unit); }
const UnitName* age_unit(std::string_view unit) { return lookup(tables().age, unit); }

}  // namespace tavin::entity
