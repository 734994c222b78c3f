// A model's parse called from a binding: the GIL is let go for long texts
// only, since a sentence parses faster than the GIL changes hands when
// threads contend for it.
//
//   std::vector<zh::Result> found = tavin::py::parse_text(model, text, context);   // GIL held on entry and exit
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/zh/model.h"

namespace tavin::py {

// Texts of this many code points and more parse with the GIL released.
inline constexpr std::size_t kReleaseGilFrom = 256;

// Returns model.parse(text, context), called with the GIL held (and released
// around the parse for long texts); a C++ exception of the parse is rethrown
// once the GIL is held again.
std::vector<zh::Result> parse_text(const zh::Model& model, std::u32string_view text, const zh::ParseContext& context);

}  // namespace tavin::py
