// Numbers with units: money, ages, temperatures and dimensions.
//
//   auto currency = tavin::zh::make_currency_model();
//   currency->parse(U"花了15元");   // {"15元", start 2, end 4, "currency",
//                                   //  {"value": "15", "unit": "Chinese yuan", "isoCurrency": "CNY"}}
//   debug_string(currency->parse(U"花了15元"));   // "15元[2,4] 15 Chinese yuan CNY"
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/zh/model.h"

namespace tavin::zh {

std::unique_ptr<Model> make_currency_model();
std::unique_ptr<Model> make_age_model();
std::unique_ptr<Model> make_temperature_model();
std::unique_ptr<Model> make_dimension_model();

// Returns the compact form in which tests print unit results:
// "text[start,end] value unit[ isoCurrency]" per result, joined by " | ",
// a null value as "null".
std::string debug_string(const std::vector<Result>& results);

}  // namespace tavin::zh
