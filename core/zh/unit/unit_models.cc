/*
 * Builds the four unit models, handing the caller ownership of a new one on each call. Age,
 * temperature and dimension share one class and differ only in the embedded unit data and the name
 * passed to it; currency has a class of its own.
 */
#include "core/zh/unit/unit_models.h"

#include "core/zh/unit/internal/currency_model.h"
#include "core/zh/unit/internal/measure_model.h"
#include "tavin/embedded/zh_age_units.h"
#include "tavin/embedded/zh_currency_units.h"
#include "tavin/embedded/zh_dimension_units.h"
#include "tavin/embedded/zh_temperature_units.h"

namespace tavin::zh {

std::unique_ptr<Model> make_currency_model() {
  return std::make_unique<unit::CurrencyModel>(embedded::zh_currency_units);
}

std::unique_ptr<Model> make_age_model() {
  return std::make_unique<unit::MeasureModel>(embedded::zh_age_units, "age");
}

std::unique_ptr<Model> make_temperature_model() {
  return std::make_unique<unit::MeasureModel>(embedded::zh_temperature_units, "temperature");
}

std::unique_ptr<Model> make_dimension_model() {
  return std::make_unique<unit::MeasureModel>(embedded::zh_dimension_units, "dimension");
}

}  // namespace tavin::zh
