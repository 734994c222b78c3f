#include "core/zh/datetime/datetime_model.h"

namespace tavin::zh {

namespace {

// Placeholder until the date-time grammar lands: finds nothing.
class DateTimeModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view, const ParseContext&) const override { return {}; }
};

}  // namespace

std::unique_ptr<Model> make_datetime_model() { return std::make_unique<DateTimeModel>(); }

}  // namespace tavin::zh
