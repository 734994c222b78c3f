// Numbers with units: money, ages, temperatures and dimensions.
//
//   auto currency = tavin::zh::make_currency_model();
//   currency->parse(U"花了15元");   // {"15元", start 2, end 4, "currency",
//                                   //  {"value": "15", "unit": "Chinese yuan", "isoCurrency": "CNY"}}
//   debug_string(currency->parse(U"花了15元"));   // "15元[2,4] 15 Chinese yuan CNY"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/zh/model.h"

namespace tavin::zh {

// The bit of ParseContext::options that has the unit models read ranges,
// bounds and approximations (3到5米, 至少七公斤, 约30元) as one result each
// (core/zh/unit/internal/interval.h gives the shapes):
//
//   ParseContext context;
//   context.options = kUnitIntervals;
//   make_dimension_model()->parse(U"2.5~4.8米", context);
//   // {"2.5~4.8米", 0, 6, {"value": null, "unit": "Meter", "from": "2.5", "to": "4.8"}}
inline constexpr std::uint32_t kUnitIntervals = 1u << 0;

std::unique_ptr<Model> make_currency_model();
std::unique_ptr<Model> make_age_model();
std::unique_ptr<Model> make_temperature_model();
std::unique_ptr<Model> make_dimension_model();

}  // namespace tavin::zh
