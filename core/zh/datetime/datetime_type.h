// The types of the date-time model's results, as data: the part of a type
// name after "datetimeV2." ("datetimeV2.daterange" is kDateRange).
//
//   const tavin::zh::Result& r = ...;            // 三月: type_name "datetimeV2.daterange"
//   r.datetime_type == tavin::zh::DateTimeType::kDateRange;
//   tavin::zh::datetime_type_name(r.datetime_type) == "daterange";
#pragma once

#include <cstdint>
#include <string_view>

namespace tavin::zh {

enum class DateTimeType : std::uint8_t {
  kNone,  // a result of another model
  kDate,
  kTime,
  kDateTime,
  kDateRange,
  kTimeRange,
  kDateTimeRange,
  kDuration,
  kSet,
};

// Returns the name of `type` in the model's type names ("daterange"), or ""
// for kNone.
std::string_view datetime_type_name(DateTimeType type);

// Returns whether `type` is one of the range types (daterange, timerange,
// datetimerange): the types whose values hold a start and an end.
bool is_range(DateTimeType type);

// Returns the type named `name` ("daterange"), or kNone when no type is.
DateTimeType datetime_type_named(std::string_view name);

}  // namespace tavin::zh
