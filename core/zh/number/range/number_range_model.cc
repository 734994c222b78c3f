#include "core/zh/number/range/number_range_model.h"

#include <algorithm>

#include "core/zh/number/rough_numerals.h"

#include "core/zh/number/range/operands.h"
#include "core/zh/number/range/range_grammar.h"
#include "core/zh/number/range/interval_lexicon.h"

namespace tavin::zh {

namespace {

class NumberRangeModel final : public Model {
 public:
  using Model::parse;
  std::vector<Result> parse(std::u32string_view text, const ParseContext&) const override {
    const range::ScannedText scanned = range::scan_operands(text);
    std::vector<range::RangeSpan> spans = range::find_ranges(scanned);
    // 三五个, 几十人, 二三十岁: a rough numeral is a range of its own, both
    // ends included, where no range of the grammar takes it in (十几 is more
    // than ten there). Its characters fold to themselves: the raw text serves.
    const std::size_t from_grammar = spans.size();
    std::size_t next = 0;
    for (RoughNumeral& n : find_rough_numerals(text)) {
      while (next < from_grammar && spans[next].end <= n.start) ++next;
      if (next < from_grammar && spans[next].start < n.end) continue;
      spans.push_back({n.start, n.end, {range::Endpoint{std::move(n.from), true}, range::Endpoint{std::move(n.to), true}}});
    }
    if (spans.size() > from_grammar)
      std::inplace_merge(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(from_grammar), spans.end(),
                         [](const range::RangeSpan& a, const range::RangeSpan& b) { return a.start < b.start; });
    std::vector<Result> out;
    for (const range::RangeSpan& s : spans) {
      Result r;
      r.text = scanned.folded.empty() ? std::u32string(text.substr(s.start, s.end - s.start))
                                      : scanned.folded.substr(s.start, s.end - s.start);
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
  range::IntervalLexicon::get();
  range::prepare_operand_scan();
  find_rough_numerals(U"");
  return std::make_unique<NumberRangeModel>();
}

}  // namespace tavin::zh
