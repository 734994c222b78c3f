#include "core/zh/number/ordinal_extractor.h"

#include "core/zh/number/internal/grammar.h"
#include "core/zh/number/number_format.h"

namespace tavin::zh {

std::vector<NumberSpan> find_ordinals(std::u32string_view text) {
  const char32_t prefix = number::Lexicon::get().ordinal_prefix();
  if (text.find(prefix) == std::u32string_view::npos) return {};  // most texts: no 第 at all
  number::Grammar g(text);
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
    if (!n || n->rejected || zero || (n->bare_scale && n->tokens == 1)) {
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
