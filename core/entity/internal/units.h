// How an entity names the units of the unit models: the table of
// data/zh/entity_units.json, read once.
//
//   const UnitName* u = dimension_unit("Square meter");   // {"m²", "area"}
#pragma once

#include <string>
#include <string_view>

namespace tavin::entity {

struct UnitName {
  std::string symbol;
  std::string quantity;  // a dimension's quantity, "" for other units
};

// Each returns the name of the model's unit `unit`, or nullptr for one the table lacks.
const UnitName* dimension_unit(std::string_view unit);
const UnitName* temperature_unit(std::string_view unit);
const UnitName* age_unit(std::string_view unit);

}  // namespace tavin::entity
