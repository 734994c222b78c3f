/*
 * Turns a JSON string or array of strings into one code-point string; a non-string element throws.
 */
#include "core/zh/lexicon_forms.h"

#include "core/text/utf.h"

namespace tavin::zh {

std::u32string chars_of(const nlohmann::json& forms) {
  if (forms.is_string()) return text::from_utf8(forms.get<std::string>());
  std::u32string out;
  for (const auto& f : forms) out += text::from_utf8(f.get<std::string>());
  return out;
}

}  // namespace tavin::zh
