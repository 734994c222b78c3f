#include "core/zh/number/range/operands.h"

#include "core/zh/number/internal/blocked_words.h"
#include "core/zh/number/internal/lexicon.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/number/percent_extractor.h"

namespace tavin::zh::range {

namespace {

// 百分之五, 5%, 六个百分点: a percentage written as one, which bounds a range in
// percent. The shares and discounts the percent scan also finds (五成, 八折)
// have neither a percent sign nor 分.
bool written_as_percent(std::u32string_view folded, const NumberSpan& p) {
  std::u32string_view s = folded.substr(p.start, p.end - p.start);
  return !s.empty() && (s.back() == U'%' || s.find(U'分') != std::u32string_view::npos);
}

// A percent sign, 分之 or 百分点: the percent scan has something to find.
bool may_hold_percent(std::u32string_view folded) {
  if (folded.find(U'%') != std::u32string_view::npos) return true;
  for (std::size_t p = folded.find(U'分'); p != std::u32string_view::npos; p = folded.find(U'分', p + 1)) {
    if (p + 1 < folded.size() && (folded[p + 1] == U'之' || folded[p + 1] == U'点' || folded[p + 1] == U'點'))
      return true;
  }
  return false;
}

}  // namespace

ScannedText scan_operands(std::u32string_view text) {
  ScannedText out;
  std::vector<NumberSpan> numbers = find_all_numbers(text);
  if (numbers.empty()) return out;
  out.folded = number::fold_text(text);

  std::vector<Operand> percents;
  if (may_hold_percent(out.folded)) {
    for (NumberSpan& p : find_percentages(text)) {
      if (!written_as_percent(out.folded, p)) continue;
      p.value.pop_back();  // "50%" counts as 50
      percents.push_back({p.start, p.end, std::move(p.value)});
    }
  }
  // The numbers in order, each inside a percentage replaced by that percentage.
  std::size_t next_percent = 0;
  for (NumberSpan& n : numbers) {
    while (next_percent < percents.size() && percents[next_percent].end <= n.start)
      out.operands.push_back(std::move(percents[next_percent++]));
    if (next_percent < percents.size() && percents[next_percent].start < n.end) continue;
    out.operands.push_back({n.start, n.end, std::move(n.value)});
  }
  while (next_percent < percents.size()) out.operands.push_back(std::move(percents[next_percent++]));
  return out;
}

void prepare_operand_scan() {
  number::Lexicon::get();
  number::BlockedWords::get();
}

}  // namespace tavin::zh::range
