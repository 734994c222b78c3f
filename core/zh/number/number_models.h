// The number, ordinal and percent models of the Chinese engine.
//
//   auto numbers = tavin::zh::make_number_model();
//   numbers->parse(U"两千四百五");   // {"两千四百五", 0, 4, "number", {"value": "2450"}}
//   auto ordinals = tavin::zh::make_ordinal_model();
//   ordinals->parse(U"第三");        // {"第三", 0, 1, "ordinal",
//                                    //  {"value": "3", "offset": "3", "relativeTo": "start"}}
//   auto percents = tavin::zh::make_percent_model();
//   percents->parse(U"打八折");      // {"八折", 1, 2, "percentage", {"value": "80%"}}
//
// A result's text is the matched characters folded to half width and lower
// case ("２５０" reads "250", "2.5 M" reads "2.5 m"), as the recognizers report it.
#pragma once

#include <memory>

#include "core/zh/model.h"

namespace tavin::zh {

std::unique_ptr<Model> make_number_model();
std::unique_ptr<Model> make_ordinal_model();
std::unique_ptr<Model> make_percent_model();

}  // namespace tavin::zh
