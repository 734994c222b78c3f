#include "core/zh/engine.h"

#include "core/zh/number/number_models.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {

const Engine& Engine::chinese() {
  static const Engine engine;
  return engine;
}

Engine::Engine()
    : number_(make_number_model()),
      ordinal_(make_ordinal_model()),
      percentage_(make_percent_model()),
      currency_(make_currency_model()),
      age_(make_age_model()),
      temperature_(make_temperature_model()),
      dimension_(make_dimension_model()) {}

}  // namespace tavin::zh
