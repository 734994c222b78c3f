// Resolutions as JSON, the form the peer suites write them in:
//
//   tavin::zh::Resolution r;
//   r.set("value", tavin::zh::Value());
//   r.set("unit", "C");
//   tavin::zh::to_json(r).dump();   // {"value":null,"unit":"C"}
#pragma once

#include <nlohmann/json.hpp>

#include "core/zh/resolution.h"

namespace tavin::zh {

// Returns `v` as JSON; a map keeps its keys in order.
nlohmann::ordered_json to_json(const Value& v);
// Returns the entries of `r` as a JSON object in their order.
nlohmann::ordered_json to_json(const Resolution& r);

}  // namespace tavin::zh
