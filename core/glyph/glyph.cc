#include "core/glyph/glyph.h"

#include <algorithm>

namespace tavin::glyph {
namespace {

constexpr char32_t kFoldLow = 0xFF00;
constexpr char32_t kFoldHigh = 0xFF5E;
constexpr char32_t kFoldDistance = 65248;

struct Special {
  char32_t from, to;
};
constexpr Special kSpecial[] = {
    {U'、', U','}, {U'。', U'.'}, {U'“', U'"'}, {U'”', U'"'},
    {U'《', U'<'}, {U'》', U'>'}, {U'\u3000', U' '},
};

// The marks that width folding leaves alone (full-width punctuation that
// Chinese text uses as such, and a few ASCII symbols).
constexpr std::u32string_view kExempt = U"~！@#￥%……&*+·-=｛｝【】：；“”‘’《》，。？、";

constexpr std::u32string_view kPunctuation = U"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

bool is_ascii_punctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

}  // namespace

char32_t fold_char(char32_t c) {
  for (const Special& s : kSpecial)
    if (s.from == c) return s.to;
  if (c >= kFoldLow && c <= kFoldHigh) return c - kFoldDistance;
  return c;
}

bool is_fold_exempt(char32_t c) { return kExempt.find(c) != std::u32string_view::npos; }

bool is_fold_exempt_text(std::u32string_view piece) {
  return kExempt.find(piece) != std::u32string_view::npos;
}

bool is_punctuation_text(std::u32string_view piece) {
  return kPunctuation.find(piece) != std::u32string_view::npos;
}

std::u32string fold_text(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (!is_fold_exempt(c)) c = fold_char(c);
  return out;
}

std::u32string remove_punctuation(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char32_t c) { return c == U'.' || !is_ascii_punctuation(c); });
  return out;
}

}  // namespace tavin::glyph
