// A sentence converted once and folded once per reader, for every grammar
// that reads it.
//
//   tavin::text::PreparedText t(U"身高１６８ＣＭ，约20，300元");
//   t.grammar();   // U"身高168cm,约20,300元"   what the number grammar reads
//   t.q2b();       // U"身高168CM，约20，300元"   what exact-case unit forms match
//   t.lowered();   // U"身高168cm，约20，300元"   what other unit forms match and results report
//
// Each form is made when first asked for and kept, so a reader pays only for
// the forms it reads; a form that folds nothing is a view of the text it
// would be made from (most Chinese sentences hold no full-width letter).
// Every fold keeps the length, so positions in every form are positions in
// the raw text; raw_offset says so in one place.
// A PreparedText keeps a view of the raw text, which must outlive it, and is
// meant for one thread (it is made per call, not shared).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/fold.h"

namespace tavin::text {

class PreparedText {
 public:
  explicit PreparedText(std::u32string_view raw) : raw_(raw) {}
  // The forms may be views of one another: no copies.
  PreparedText(const PreparedText&) = delete;
  PreparedText& operator=(const PreparedText&) = delete;

  std::u32string_view raw() const { return raw_; }
  std::size_t size() const { return raw_.size(); }

  // kGrammarFold of the text.
  std::u32string_view grammar() const { return form(grammar_, raw_, kGrammarFold); }
  // kQ2BFold of the text.
  std::u32string_view q2b() const { return form(q2b_, raw_, kQ2BFold); }
  // kQ2BLowerFold of the text (made from q2b(), which units read too).
  std::u32string_view lowered() const { return form(lowered_, q2b(), kLowerFold); }

  // Returns the raw offset of position `pos` of any form: the same, as no
  // fold changes a length.
  static constexpr std::size_t raw_offset(std::size_t pos) { return pos; }

 private:
  struct Form {
    bool made = false;
    std::u32string_view view;  // of `owned`, or of the text it was made from
    std::u32string owned;
  };
  static std::u32string_view form(Form& f, std::u32string_view from, const FoldPolicy& p) {
    if (!f.made) {
      f.made = true;
      const std::size_t first = first_folded(from, p);
      if (first == from.size()) {
        f.view = from;
      } else {
        f.owned = fold(from, p, first);
        f.view = f.owned;
      }
    }
    return f.view;
  }

  std::u32string_view raw_;
  mutable Form grammar_, q2b_, lowered_;
};

}  // namespace tavin::text
