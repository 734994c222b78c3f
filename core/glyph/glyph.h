// Full-width folding and punctuation removal on code points: the user-facing
// Q2B table, as the policies text::kQ2BCharFold and text::kQ2BFold of the one
// fold (core/text/fold.h).
//
//   tavin::glyph::fold_char(U'Ａ');                      // U'A'
//   tavin::glyph::fold_text(U"１２３，（ａ）");          // U"123，(a)" (the comma is kept)
//   tavin::glyph::remove_punctuation(U"a,b.c!");         // U"ab.c"
#pragma once

#include <string>
#include <string_view>

namespace tavin::glyph {

// Returns the half-width counterpart of `c` (text::kQ2BCharFold): the six CJK
// marks 、。“”《》 and the ideographic space map to ASCII, U+FF00..U+FF5E fold
// to U+0020..U+007E, and every other code point is returned unchanged.
char32_t fold_char(char32_t c);

// Returns true for the marks that fold_text keeps as they are.
bool is_fold_exempt(char32_t c);

// Returns true when `piece` occurs in the list of exempt marks (a substring
// test, so the empty text counts as exempt).
bool is_fold_exempt_text(std::u32string_view piece);

// Returns true when `piece` occurs in the ASCII punctuation string
// !"#$%&'()*+,-./:;<=>?@[\]^_`{|}~ (a substring test, as above).
bool is_punctuation_text(std::u32string_view piece);

// Returns `text` with fold_char applied to every code point that is not
// exempt (text::kQ2BFold); the result has exactly as many code points as `text`.
std::u32string fold_text(std::u32string_view text);

// Returns `text` without the 32 ASCII punctuation characters, except '.'.
std::u32string remove_punctuation(std::u32string_view text);

// Returns true when remove_punctuation, given a sequence of pieces rather
// than a text, keeps `piece`: '.', and any piece that is_punctuation_text
// does not find (so "ab" is kept and "-." is dropped).
bool keeps_piece(std::u32string_view piece);

}  // namespace tavin::glyph
