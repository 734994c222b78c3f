/*
 * Runs the number, ordinal and percent models end to end. Fixed texts pin the shape of a result:
 * folded text, inclusive end, type name and resolution entries. Random texts then check what must
 * hold for whatever the models find, without saying what that should be.
 */
#include "core/zh/number/number_models.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

#include <cstdint>

namespace tavin::zh {
namespace {

TEST(NumberModels, ResultShape) {
  auto numbers = make_number_model();
  // The full-width comma takes one position like the digits around it, so the first number covers
  // positions 2 to 7, six characters.
  std::vector<Result> n = numbers->parse(U"花了１２，３４５元和-2.5 M");
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].text, U"12,345");  // folded to half width
  EXPECT_EQ(n[0].start, 2u);
  EXPECT_EQ(n[0].end, 7u);          // inclusive
  EXPECT_EQ(n[0].type_name, "number");
  EXPECT_EQ(n[0].resolution.entries, (Value::Map{{"value", "12345"}}));
  EXPECT_EQ(n[1].text, U"-2.5 m");  // and to lower case
  EXPECT_EQ(*n[1].resolution.find("value"), "-2500000");

  std::vector<Result> o = make_ordinal_model()->parse(U"第３名");
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].text, U"第3");
  EXPECT_EQ(o[0].type_name, "ordinal");
  EXPECT_EQ(o[0].resolution.entries,
            (Value::Map{{"value", "3"}, {"offset", "3"}, {"relativeTo", "start"}}));

  std::vector<Result> p = make_percent_model()->parse(U"打八折");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].start, 1u);
  EXPECT_EQ(p[0].end, 2u);
  EXPECT_EQ(p[0].type_name, "percentage");
  EXPECT_EQ(*p[0].resolution.find("value"), "80%");
}

TEST(NumberModels, EmptyText) {
  EXPECT_TRUE(make_number_model()->parse(U"").empty());
  EXPECT_TRUE(make_ordinal_model()->parse(U"").empty());
  EXPECT_TRUE(make_percent_model()->parse(U"").empty());
}

}  // namespace
}  // namespace tavin::zh

namespace tavin::zh {
namespace {

// Random texts over the grammar's own characters: every model returns
// ordered, disjoint, in-bounds results whose text is the folded input.
TEST(NumberModels, RandomTextsKeepTheResultInvariants) {
  const std::u32string alphabet = U"0123456789,.-+e^/%kM 一二两三四五六七八九十百千万亿零点负分之又第成折打半余几个百分点伍陆拾元ａ５，";
  auto models = {make_number_model(), make_ordinal_model(), make_percent_model()};
  std::uint32_t seed = 12345;
  // The fixed seed makes a failing round repeatable. The shift drops the low eight bits, which
  // repeat after short periods in a generator modulo 2^32 and would show through the remainders
  // taken below.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int round = 0; round < 3000; ++round) {
    std::u32string text;
    std::size_t length = next() % 24;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    SCOPED_TRACE(text::to_utf8(text));
    for (const auto& model : models) {
      std::size_t after = 0;
      for (const Result& r : model->parse(text)) {
        ASSERT_LE(r.start, r.end);
        ASSERT_LT(r.end, text.size());
        ASSERT_GE(r.start, after);
        ASSERT_EQ(r.text.size(), r.end - r.start + 1);
        ASSERT_FALSE(r.resolution.entries.empty());
        // `end` is inclusive, so the next result may start right behind it but not on it; this one
        // bound checks both order and disjointness.
        after = r.end + 1;
      }
    }
  }
}

}  // namespace
}  // namespace tavin::zh
