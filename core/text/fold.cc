#include "core/text/fold.h"

namespace tavin::text {
namespace {

char32_t fold_mark(char32_t c) {
  switch (c) {
    case U'、': return U',';
    case U'。': return U'.';
    case U'“': return U'"';
    case U'”': return U'"';
    case U'《': return U'<';
    case U'》': return U'>';
    default: return c;
  }
}

char32_t fold_wide_unkept(char32_t c, const FoldPolicy& p) {
  if (p.width != Width::kKeep) {
    const char32_t low = p.width == Width::kHalfFromFF00 ? 0xFF00 : 0xFF01;
    if (c >= low && c <= 0xFF5E) {
      c -= 0xFEE0;
      return p.lower && c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    }
    if (c == 0x3000) return U' ';
  }
  if (p.minus_signs && (c == 0x2212 || c == 0xFE63)) return U'-';
  if (p.cjk_marks) return fold_mark(c);
  return c;
}

// The part of the fold that reaches beyond ASCII; `c` >= 0x80. The kept
// marks are looked up only for a character that would change.
char32_t fold_wide(char32_t c, const FoldPolicy& p) {
  const char32_t r = fold_wide_unkept(c, p);
  if (r == c || p.kept.empty() || p.kept.find(c) == std::u32string_view::npos) return r;
  return c;
}

// No policy touches these: below U+2000 only ASCII folds, and the
// ideographs between the CJK marks and the full-width forms stay as written.
bool untouched_wide(char32_t c) { return c < 0x2000 || (c >= 0x3400 && c < 0xFE00) || c > 0xFF5E; }

}  // namespace

char32_t fold_char(char32_t c, const FoldPolicy& p) {
  if (c < 0x80) return p.lower && c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
  return untouched_wide(c) ? c : fold_wide(c, p);
}

std::u32string fold(std::u32string_view s, const FoldPolicy& p, std::size_t from) {
  std::u32string out(s);
  const bool lower = p.lower;
  const bool wide = p.width != Width::kKeep || p.minus_signs || p.cjk_marks;
  for (std::size_t i = from; i < out.size(); ++i) {
    char32_t& c = out[i];
    if (c < 0x80) {
      if (lower && c - U'A' <= U'Z' - U'A') c += U'a' - U'A';
    } else if (wide && !untouched_wide(c)) {
      c = fold_wide(c, p);
    }
  }
  return out;
}

std::size_t first_folded(std::u32string_view s, const FoldPolicy& p) {
  const bool lower = p.lower;
  const bool wide = p.width != Width::kKeep || p.minus_signs || p.cjk_marks;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    if (c < 0x80) {
      if (lower && c - U'A' <= U'Z' - U'A') return i;
    } else if (wide && !untouched_wide(c) && fold_wide(c, p) != c) {
      return i;
    }
  }
  return s.size();
}

}  // namespace tavin::text
