#include "core/glyph/glyph.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::glyph {
namespace {

TEST(FoldChar, Table) {
  struct Case { char32_t in, out; };
  const Case cases[] = {
      {U'Ａ', U'A'}, {U'～', U'~'}, {0xFF00, U' '},
      {0xFF5F, 0xFF5F},            // just past the fold range
      {U'￥', U'￥'},              // full-width yen lies above the range
      {U'、', U','}, {U'\u3000', U' '}, {U'》', U'>'},
      {U'a', U'a'}, {U'中', U'中'}, {0xD800, 0xD800}, {0x1F600, 0x1F600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.in));
    EXPECT_EQ(fold_char(c.in), c.out);
  }
}

TEST(FoldText, KeepsExemptMarksAndLength) {
  const std::u32string in = U"Ｈｅｌｌｏ，ｗｏｒｌｄ！　１２３。（ａ）";
  const std::u32string out = fold_text(in);
  EXPECT_EQ(text::to_utf8(out), "Hello，world！ 123。(a)");
  EXPECT_EQ(out.size(), in.size());
  EXPECT_EQ(fold_text(U""), U"");
}

TEST(FoldText, ChangesExactly89CodePoints) {
  int changed = 0;
  for (char32_t c = 0; c < 0x110000; ++c)
    if (fold_text(std::u32string(1, c))[0] != c) ++changed;
  EXPECT_EQ(changed, 89);
}

TEST(RemovePunctuation, KeepsFullStopAndWideMarks) {
  EXPECT_EQ(text::to_utf8(remove_punctuation(U"a,b.c!d（e）f-g")), "ab.cd（e）fg");
  EXPECT_EQ(remove_punctuation(U"!\"#$%&'()*+,-/:;<=>?@[\\]^_`{|}~"), U"");
  EXPECT_EQ(remove_punctuation(U"。，  x9"), U"。，  x9");
}

TEST(KeepsPiece, AsRemovePunctuationReadsASequence) {
  struct Case { const char32_t* piece; bool kept; };
  const Case cases[] = {
      {U".", true}, {U"a", true}, {U"中", true}, {U"ab", true},
      {U",", false}, {U"!", false},
      {U"-.", false},  // a run of the punctuation string, so found in it
      {U",.", true},   // not a run of it
      {U"", false},    // the empty piece occurs in any text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.piece));
    EXPECT_EQ(keeps_piece(c.piece), c.kept);
  }
}

}  // namespace
}  // namespace tavin::glyph
