#include "core/text/fold.h"

#include <gtest/gtest.h>

#include "core/text/prepared_text.h"

namespace tavin::text {
namespace {

// Slow, obvious references, one per policy, written from what each policy
// promises rather than from the fast code.
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

char32_t reference_grammar(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return lower(c - 0xFF01 + U'!');
  if (c == 0x3000) return U' ';
  if (c == 0x2212 || c == 0xFE63) return U'-';
  return lower(c);
}

char32_t reference_width(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + U'!';
  return c == 0x3000 ? U' ' : c;
}

char32_t reference_q2b_char(char32_t c) {
  const std::u32string_view marks = U"、。“”《》\u3000", to = U",.\"\"<> ";
  if (std::size_t k = marks.find(c); k != std::u32string_view::npos) return to[k];
  return c >= 0xFF00 && c <= 0xFF5E ? c - 0xFF00 + U' ' : c;
}

char32_t reference_q2b(char32_t c) {
  if (std::u32string_view(U"~！@#￥%……&*+·-=｛｝【】：；“”‘’《》，。？、").find(c) != std::u32string_view::npos) return c;
  return reference_q2b_char(c);
}

char32_t reference_q2b_lower(char32_t c) { return lower(reference_q2b(c)); }

struct Policy {
  const char* name;
  const FoldPolicy& policy;
  char32_t (*reference)(char32_t);
};

const Policy kPolicies[] = {
    {"grammar", kGrammarFold, reference_grammar},
    {"width", kWidthFold, reference_width},
    {"q2b char", kQ2BCharFold, reference_q2b_char},
    {"q2b", kQ2BFold, reference_q2b},
    {"q2b lower", kQ2BLowerFold, reference_q2b_lower},
    {"lower", kLowerFold, lower},
};

std::u32string every_code_point() {
  std::u32string all;
  for (char32_t c = 0; c < 0x10000; ++c) all.push_back(c);
  all += U"\U00010000\U0001F600\U00020000\U0002F800\U000E0041\U0010FFFF";
  all.push_back(0x110000);  // beyond Unicode: still passed through
  return all;
}

// Every code point, one by one and as one text (the text fold has fast paths
// of its own), against the reference, and first_folded on each alone: a fold
// range shifted by one code point or a mark missing from a table shows up here.
TEST(FoldTest, EveryCodePointAgreesWithTheReference) {
  const std::u32string all = every_code_point();
  for (const Policy& p : kPolicies) {
    SCOPED_TRACE(p.name);
    const std::u32string folded = fold(all, p.policy);
    ASSERT_EQ(folded.size(), all.size());
    int wrong = 0;
    for (std::size_t i = 0; i < all.size() && wrong < 5; ++i) {
      const char32_t want = p.reference(all[i]);
      const std::size_t changes = want != all[i] ? 0 : 1;  // what first_folded says of it alone
      if (fold_char(all[i], p.policy) != want || folded[i] != want ||
          first_folded(std::u32string_view(&all[i], 1), p.policy) != changes) {
        ++wrong;
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(all[i]) << " folds to U+"
                      << static_cast<unsigned>(folded[i]) << ", want U+" << static_cast<unsigned>(want);
      }
    }
  }
}

// PreparedText makes its lower-case form from the Q2B one.
TEST(FoldTest, PreparedFormsAreTheirPolicies) {
  const std::u32string all = every_code_point();
  const PreparedText t(all);
  EXPECT_TRUE(t.grammar() == fold(all, kGrammarFold));
  EXPECT_TRUE(t.q2b() == fold(all, kQ2BFold));
  EXPECT_TRUE(t.lowered() == fold(all, kQ2BLowerFold));
}

TEST(FoldTest, PoliciesDifferWhereTheirReadersNeedIt) {
  struct Row {
    char32_t in;
    char32_t grammar, q2b, q2b_lower;
  } rows[] = {
      {U'，', U',', U'，', U'，'},  // groups thousands for the grammar; separates clauses for units
      {U'Ｍ', U'm', U'M', U'm'},
      {0x2212, U'-', 0x2212, 0x2212},
      {U'、', U'、', U'、', U'、'},  // the Q2B char table folds it, the text fold keeps it
      {0xFF00, 0xFF00, U' ', U' '},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<unsigned>(r.in));
    EXPECT_EQ(fold_char(r.in, kGrammarFold), r.grammar);
    EXPECT_EQ(fold_char(r.in, kQ2BFold), r.q2b);
    EXPECT_EQ(fold_char(r.in, kQ2BLowerFold), r.q2b_lower);
  }
}

TEST(PreparedTextTest, FormsKeepLengthAndOffsets) {
  const std::u32string raw = U"身高１６８ＣＭ，约20，300元";
  PreparedText t(raw);
  EXPECT_EQ(t.raw(), raw);
  EXPECT_EQ(t.grammar(), U"身高168cm,约20,300元");
  EXPECT_EQ(t.q2b(), U"身高168CM，约20，300元");
  EXPECT_EQ(t.lowered(), U"身高168cm，约20，300元");
  EXPECT_EQ(PreparedText::raw_offset(7), 7u);
  const std::u32string plain = U"今年25岁";  // nothing to fold: every form is the text itself
  PreparedText p(plain);
  EXPECT_EQ(p.grammar().data(), plain.data());
  EXPECT_EQ(p.lowered().data(), plain.data());
  EXPECT_EQ(PreparedText(U"").grammar(), U"");
}

}  // namespace
}  // namespace tavin::text
