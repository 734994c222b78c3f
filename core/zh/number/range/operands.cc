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

// 五成, 八折: the percent scan has a share or a discount to find.
bool may_hold_share(std::u32string_view folded) {
  return folded.find(U'成') != std::u32string_view::npos || folded.find(U'折') != std::u32string_view::npos;
}

}  // namespace

ScannedText scan_operands(std::u32string_view text) {
  ScannedText out;
  const Sentence sentence(text);
  std::vector<NumberSpan> numbers = sentence.numbers();
  if (numbers.empty()) return out;
  out.folded = std::u32string(sentence.text().grammar());

  std::vector<Operand> percents;
  if (may_hold_percent(out.folded)) {
    for (NumberSpan& p : find_percentages(sentence)) {
      if (!written_as_percent(out.folded, p)) continue;
      p.value.pop_back();  // "50%" counts as 50
      percents.push_back({p.start, p.end, std::move(p.value)});
    }
  }
  // 最低5折 is no bound on 5: the digits of a share or a discount are no count.
  std::vector<NumberSpan> shares;
  if (may_hold_share(out.folded)) shares = find_shares(sentence);
  // The numbers in order, each inside a percentage replaced by that percentage.
  std::size_t next_percent = 0, next_share = 0;
  for (NumberSpan& n : numbers) {
    while (next_share < shares.size() && shares[next_share].end <= n.start) ++next_share;
    if (next_share < shares.size() && shares[next_share].start < n.end) continue;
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
