// A model over numbers with units, and the text prepared once for several of
// them: the money and age models both read the same number spans of a
// sentence, so a caller running both scans for numbers only once.
//
//   const auto& zh = tavin::zh::Engine::chinese();
//   auto* money = dynamic_cast<const tavin::zh::unit::UnitModel*>(&zh.model("currency"));
//   tavin::zh::unit::PreparedText t(U"花了15元，他今年25岁");
//   money->parse_prepared(t);   // the same results as money->parse(t.text)
#pragma once

#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/finding.h"
#include "core/zh/unit/unit_lexicon.h"

namespace tavin::zh::unit {

// The text as every unit model reads it. Keeps a view of `text`, which must
// outlive it.
struct PreparedText {
  explicit PreparedText(std::u32string_view text)
      : text(text), normalized(text), numbers(numbers_for_units(text)) {}
  std::u32string_view text;
  NormalizedText normalized;
  std::vector<NumberSpan> numbers;  // numbers_for_units(text)
};

class UnitModel : public Model {
 public:
  // Returns the findings in `t`, exactly as parse(t.text) would.
  virtual std::vector<Result> parse_prepared(const PreparedText& t) const = 0;

  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const final {
    return parse_prepared(PreparedText(text));
  }
};

}  // namespace tavin::zh::unit
