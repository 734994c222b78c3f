// The number range model of the Chinese engine: bounds and intervals of
// numbers, as the recognizers' number range model reports them.
//
//   auto ranges = tavin::zh::make_number_range_model();
//   ranges->parse(U"这个数字大于二十的同时小于等于三十五");
//   // {"大于二十的同时小于等于三十五", 4, 17, "numberrange", {"value": "(20,35]"}}
//   ranges->parse(U"请给我一到五个苹果");   // {"一到五", 3, 5, "numberrange", {"value": "[1,5)"}}
//
// A result's text is the matched characters folded to half width and lower
// case (４，５６５ reads 4,565, ， reads ,), as the number model's is. A unit or
// measure word after the last number stays outside the result (一到五个苹果
// gives 一到五), one between the number and a postposed bound belongs to it
// (18岁以上).
#pragma once

#include <memory>

#include "core/zh/model.h"

namespace tavin::zh {

std::unique_ptr<Model> make_number_range_model();

}  // namespace tavin::zh
