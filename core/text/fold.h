// The one character fold of the engine, with its policies named.
//
// Chinese text mixes full-width and half-width forms of the same characters
// (５ and 5, Ｍ and M, ， and ,). Each reader of a text wants some of them
// folded and others kept, so a fold is a policy applied by one function:
//
//   using tavin::text::fold;
//   fold(U"１，２Ｍ", tavin::text::kGrammarFold);    // U"1,2m"
//   fold(U"１，２Ｍ", tavin::text::kQ2BFold);        // U"1，2M": the comma is kept
//   tavin::text::fold_char(U'Ｍ', tavin::text::kWidthFold);   // U'M'
//
// Every policy maps one code point to one code point, so a folded text has
// the length of the text it came from and an offset in one is the same
// offset in the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavin::text {

enum class Width : std::uint8_t {
  kKeep,
  // U+FF01..U+FF5E to U+0021..U+007E, U+3000 to ' '.
  kHalf,
  // The same and the unassigned U+FF00 to ' ', as the user-facing Q2B table
  // (glyph_tools) has always done.
  kHalfFromFF00,
};

struct FoldPolicy {
  Width width = Width::kKeep;
  bool lower = false;        // A-Z to a-z, after width folding (Ｍ becomes m)
  bool minus_signs = false;  // U+2212 MINUS SIGN and U+FE63 SMALL HYPHEN-MINUS to '-'
  bool cjk_marks = false;    // 、。“”《》 to , . " " < >
  // Marks left as they are written whatever the rest of the policy says.
  std::u32string_view kept;
};

// What the number grammar reads: every full-width form half width (the
// comma of 20，300 groups thousands there), lower case, minus signs as '-'.
inline constexpr FoldPolicy kGrammarFold{Width::kHalf, true, true, false, {}};

// Width only, case kept: 2.5 Ｍ is mega and 2.5 ｍ metres.
inline constexpr FoldPolicy kWidthFold{Width::kHalf, false, false, false, {}};

// The user-facing Q2B table for one character (glyph::fold_char).
inline constexpr FoldPolicy kQ2BCharFold{Width::kHalfFromFF00, false, false, true, {}};

// The marks that Chinese writes full width on purpose and the Q2B fold of a
// text keeps: a full-width comma there separates clauses, not thousands.
inline constexpr std::u32string_view kQ2BKeptMarks = U"~！@#￥%……&*+·-=｛｝【】：；“”‘’《》，。？、";

// The user-facing Q2B fold of a text (glyph::fold_text), which is also what
// the unit lexicons match: the marks above kept.
inline constexpr FoldPolicy kQ2BFold{Width::kHalfFromFF00, false, false, true, kQ2BKeptMarks};

// ASCII letters lower-cased, nothing else: kQ2BFold followed by it is kQ2BLowerFold.
inline constexpr FoldPolicy kLowerFold{Width::kKeep, true, false, false, {}};

// kQ2BFold lower-cased: what unit forms match unless they are exact-case,
// and what unit results report.
inline constexpr FoldPolicy kQ2BLowerFold{Width::kHalfFromFF00, true, false, true, kQ2BKeptMarks};

// Returns `c` folded by `policy`.
char32_t fold_char(char32_t c, const FoldPolicy& policy);

// Returns `s` with every code point folded by `policy`; same length as `s`.
// The code points before `from` are copied unread: a caller that knows they
// fold to themselves (first_folded) skips them.
std::u32string fold(std::u32string_view s, const FoldPolicy& policy, std::size_t from = 0);

// Returns the position of the first code point of `s` that `policy` changes,
// or s.size() when it changes none (then fold(s, policy) == s).
std::size_t first_folded(std::u32string_view s, const FoldPolicy& policy);

}  // namespace tavin::text
