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
    if (!n || n->rejected || (n->bare_scale && n->tokens == 1)) {
      i = n ? n->end : i + 1;
      continue;
    }
    out.push_back({i, n->end, format_number(n->value)});
    i = n->end;
  }
  return out;
}

}  // namespace tavin::zh
