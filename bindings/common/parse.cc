/*
 * Picks by text length whether a parse holds the GIL.
 */
#include "bindings/common/parse.h"

#include "bindings/common/gil.h"

namespace tavin::py {

std::vector<zh::Result> parse_text(const zh::Model& model, std::u32string_view text, const zh::ParseContext& context) {
  // A length of 255 keeps it, 256 doesn't.
  if (text.size() < kReleaseGilFrom) return model.parse(text, context);
  ReleasedGil released;
  return model.parse(text, context);
}

}  // namespace tavin::py
