/*
 * Holds a constant table that ties a model's names to the function that makes it, and hands that
 * table out as a read-only view; no model is built here, since a row stores only a pointer to its
 * factory.
 */
#include "core/zh/registry.h"

#include "core/zh/datetime/datetime_model.h"
#include "core/zh/number/number_models.h"
#include "core/zh/number/range/number_range_model.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {

namespace {

// Fields are filled by position, and four of them are string views, so swapping two names in a row
// still compiles. Row order is what callers of model_rows() iterate in.
constexpr ModelRow kModelRows[] = {
    {"number", "NumberModel", Recognizer::number,
     "get_number_model", "recognize_number", make_number_model},
    {"ordinal", "OrdinalModel", Recognizer::number,
     "get_ordinal_model", "recognize_ordinal", make_ordinal_model},
    {"percentage", "PercentModel", Recognizer::number,
     "get_percentage_model", "recognize_percentage", make_percent_model},
    {"numberrange", "NumberRangeModel", Recognizer::number,
     "get_number_range_model", "recognize_number_range", make_number_range_model},
    {"currency", "CurrencyModel", Recognizer::number_with_unit,
     "get_currency_model", "recognize_currency", make_currency_model},
    {"age", "AgeModel", Recognizer::number_with_unit,
     "get_age_model", "recognize_age", make_age_model},
    {"temperature", "TemperatureModel", Recognizer::number_with_unit,
     "get_temperature_model", "recognize_temperature", make_temperature_model},
    {"dimension", "DimensionModel", Recognizer::number_with_unit,
     "get_dimension_model", "recognize_dimension", make_dimension_model},
    {"datetime", "DateTimeModel", Recognizer::date_time,
     "get_datetime_model", "recognize_datetime", make_datetime_model},
};

}  // namespace

// The span takes its length from the array, and the array has static storage, so the view stays
// valid for the whole run.
std::span<const ModelRow> model_rows() { return kModelRows; }

}  // namespace tavin::zh
