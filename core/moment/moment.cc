/*
 * Works out the type of a date-time result and picks its first resolved value for record_of.
 * Problems come back as Error codes or nullopt. Nothing is copied: names are views and the map is
 * a pointer into the result.
 */
#include "core/moment/moment.h"

namespace tavin::moment {

std::optional<MomentType> type_of_name(std::string_view type_name) {
  const std::size_t dot = type_name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view rest = type_name.substr(dot + 1);
  const Shape shape = type_name.find("range") != std::string_view::npos ? Shape::kRange : Shape::kPoint;
  // Without a second dot, find gives npos and substr keeps the rest. "a.b.range" yields "b" yet
  // counts as a range, since the shape is read from the whole name.
  return MomentType{shape, rest.substr(0, rest.find('.'))};
}

std::optional<MomentType> type_of(zh::DateTimeType type) {
  using zh::DateTimeType;
  const std::string_view name = zh::datetime_type_name(type);
  if (type == DateTimeType::kNone) return std::nullopt;
  return MomentType{zh::is_range(type) ? Shape::kRange : Shape::kPoint, name};
}

Error EngineResult::type(MomentType& out) const {
  const std::optional<MomentType> type = type_of(result_.datetime_type);
  if (!type) return Error::kNotDateTime;
  out = *type;
  return Error::kNone;
}

Error EngineResult::first_value(Map& out) const {
  // The checks run from outside in, so each one may rely on the one before: the key exists, it
  // holds a list, the list has a front.
  const zh::Value* values = result_.resolution.entry("values");
  if (values == nullptr) return Error::kNoValues;
  const zh::Value::List* list = values->list();
  if (list == nullptr) return Error::kValuesNotList;
  if (list->empty()) return Error::kEmptyValues;
  out = list->front().map();
  return out == nullptr ? Error::kValueNotMap : Error::kNone;
}

}  // namespace tavin::moment
