#include "core/zh/number/range/number_range_model.h"

#include "core/zh/number/range/operands.h"
#include "core/zh/number/range/range_grammar.h"
#include "core/zh/number/range/range_lexicon.h"

namespace tavin::zh {

namespace {

class NumberRangeModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const override {
    const range::ScannedText scanned = range::scan_operands(text);
    std::vector<Result> out;
    for (const range::RangeSpan& s : range::find_ranges(scanned)) {
      Result r;
      r.text = scanned.folded.substr(s.start, s.end - s.start);
      r.start = s.start;
      r.end = s.end - 1;
      r.type_name = "numberrange";
      r.resolution.set("value", range::format_interval(s.interval));
      out.push_back(std::move(r));
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<Model> make_number_range_model() {
  // Both lexicons are built with the model, so that parse calls only read them.
  range::RangeLexicon::get();
  range::prepare_operand_scan();
  return std::make_unique<NumberRangeModel>();
}

}  // namespace tavin::zh
