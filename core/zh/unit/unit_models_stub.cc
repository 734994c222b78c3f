// Placeholder unit models that find nothing, so the engine links before the
// unit grammar lands; the unit models replace this file (delete it then).
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {

namespace {

class EmptyModel final : public Model {
 public:
  std::vector<Result> parse(std::u32string_view) const override { return {}; }
};

}  // namespace

std::unique_ptr<Model> make_currency_model() { return std::make_unique<EmptyModel>(); }
std::unique_ptr<Model> make_age_model() { return std::make_unique<EmptyModel>(); }
std::unique_ptr<Model> make_temperature_model() { return std::make_unique<EmptyModel>(); }
std::unique_ptr<Model> make_dimension_model() { return std::make_unique<EmptyModel>(); }

}  // namespace tavin::zh
