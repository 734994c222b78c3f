/*
 * Maps date-time types to their names and back by scanning one shared table, so both directions
 * agree as long as each type and name appears once.
 */
#include "core/zh/datetime/datetime_type.h"

#include <array>
#include <utility>

namespace tavin::zh {

namespace {

// A new enumerator needs a row here and a larger array size; without a row it gets an empty name,
// just as kNone does.
constexpr std::array<std::pair<DateTimeType, std::string_view>, 8> kNames = {{
    {DateTimeType::kDate, "date"},
    {DateTimeType::kTime, "time"},
    {DateTimeType::kDateTime, "datetime"},
    {DateTimeType::kDateRange, "daterange"},
    {DateTimeType::kTimeRange, "timerange"},
    {DateTimeType::kDateTimeRange, "datetimerange"},
    {DateTimeType::kDuration, "duration"},
    {DateTimeType::kSet, "set"},
}};

}  // namespace

std::string_view datetime_type_name(DateTimeType type) {
  for (const auto& [t, name] : kNames)
    if (t == type) return name;
  return {};
}

bool is_range(DateTimeType type) {
  return type == DateTimeType::kDateRange || type == DateTimeType::kTimeRange ||
         type == DateTimeType::kDateTimeRange;
}

DateTimeType datetime_type_named(std::string_view name) {
  for (const auto& [t, n] : kNames)
    if (n == name) return t;
  return DateTimeType::kNone;
}

}  // namespace tavin::zh
