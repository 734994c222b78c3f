#include "core/zh/number/ordinal_extractor.h"

#include "core/zh/number/internal/grammar.h"
#include "core/zh/number/number_format.h"

namespace tavin::zh {

std::vector<NumberSpan> find_ordinals(const Sentence& sentence) {
  const char32_t prefix = number::Lexicon::get().ordinal_prefix();
  // Most texts hold no 第 at all (which no fold touches) and need no folding.
  if (sentence.raw().find(prefix) == std::u32string_view::npos) return {};
  const number::Grammar g(sentence.text());
  std::vector<NumberSpan> out;
  std::size_t i = 0;
  while (i < g.size()) {
    if (g.at(i) != prefix) {
      ++i;
      continue;
    }
    std::optional<number::Reading> n = g.integer(i + 1);
    // 第零十 is no ordinal: none starts with zero.
    bool zero = g.lexicon().kind(g.at(i + 1)) == number::CharKind::kDigit && g.lexicon().info(g.at(i + 1)).value == 0;
    if (!n || n->rejected || zero || (n->bare_scale && !n->has_digit)) {
      i = n ? n->end : i + 1;
      continue;
    }
    std::optional<number::Reading> whole = g.number(i + 1);
    if (whole && !whole->integer) {  // 第1.5版: a decimal is no rank
      i = whole->end;
      continue;
    }
    out.push_back({i, n->end, format_integer(n->value)});
    i = n->end;
  }
  return out;
}

}  // namespace tavin::zh
