// A sentence converted once and folded once per reader, for every grammar
// that reads it.
//
//   tavin::text::PreparedText t(U"身高１６８ＣＭ，约20，300元");
//   t.grammar();   // U"身高168cm,约20,300元"   what the number grammar reads
//   t.q2b();       // U"身高168CM，约20，300元"   what exact-case unit forms match
//   t.lowered();   // U"身高168cm，约20，300元"   what other unit forms match and results report
//
// Each form is made when first asked for and kept, so a reader pays only for
// the forms it reads. Every fold keeps the length, so positions in every
// form are positions in the raw text; raw_offset says so in one place.
// A PreparedText keeps a view of the raw text, which must outlive it, and is
// meant for one thread (it is made per call, not shared).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/fold.h"

namespace tavin::text {

class PreparedText {
 public:
  explicit PreparedText(std::u32string_view raw) : raw_(raw) {}

  std::u32string_view raw() const { return raw_; }
  std::size_t size() const { return raw_.size(); }

  // kGrammarFold of the text.
  std::u32string_view grammar() const { return form(grammar_, kGrammarFold); }
  // kQ2BFold of the text.
  std::u32string_view q2b() const { return form(q2b_, kQ2BFold); }
  // kQ2BLowerFold of the text (made from q2b(), which units read too).
  std::u32string_view lowered() const {
    if (!lowered_) lowered_ = fold(q2b(), kLowerFold);
    return *lowered_;
  }

  // Returns the raw offset of position `pos` of any form: the same, as no
  // fold changes a length.
  static constexpr std::size_t raw_offset(std::size_t pos) { return pos; }

 private:
  std::u32string_view form(std::optional<std::u32string>& slot, const FoldPolicy& p) const {
    if (!slot) slot = fold(raw_, p);
    return *slot;
  }

  std::u32string_view raw_;
  mutable std::optional<std::u32string> grammar_, q2b_, lowered_;
};

}  // namespace tavin::text
