/*
 * Applies the Q2B fold policies of core/text/fold.h and strips ASCII punctuation, either from a
 * text or from a sequence of pieces. The two forms test differently: remove_punctuation judges
 * single code points by range, while keeps_piece looks for the whole piece as a substring.
 */
#include "core/glyph/glyph.h"

#include <algorithm>

#include "core/text/fold.h"

namespace tavin::glyph {
namespace {

// The order matters to the substring tests: "-." is found because the two stand side by side here,
// ",." is not.
constexpr std::u32string_view kPunctuation = U"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// The four ranges hold 15, 7, 6 and 4 characters, together the 32 of kPunctuation.
bool is_ascii_punctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

}  // namespace

char32_t fold_char(char32_t c) { return text::fold_char(c, text::kQ2BCharFold); }

bool is_fold_exempt(char32_t c) { return text::kQ2BKeptMarks.find(c) != std::u32string_view::npos; }

bool is_fold_exempt_text(std::u32string_view piece) {
  return text::kQ2BKeptMarks.find(piece) != std::u32string_view::npos;
}

bool is_punctuation_text(std::u32string_view piece) {
  return kPunctuation.find(piece) != std::u32string_view::npos;
}

std::u32string fold_text(std::u32string_view text) { return text::fold(text, text::kQ2BFold); }

std::u32string remove_punctuation(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(out),
               [](char32_t c) { return c == U'.' || !is_ascii_punctuation(c); });
  return out;
}

bool keeps_piece(std::u32string_view piece) { return piece == U"." || !is_punctuation_text(piece); }

}  // namespace tavin::glyph
