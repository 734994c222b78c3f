#include "core/zh/number/number_models.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::zh {
namespace {

TEST(NumberModels, ResultShape) {
  auto numbers = make_number_model();
  std::vector<Result> n = numbers->parse(U"花了１２，３４５元和-2.5 M");
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].text, U"12,345");  // folded to half width
  EXPECT_EQ(n[0].start, 2u);
  EXPECT_EQ(n[0].end, 7u);          // inclusive
  EXPECT_EQ(n[0].type_name, "number");
  EXPECT_EQ(n[0].resolution.entries, (std::vector<std::pair<std::string, std::string>>{{"value", "12345"}}));
  EXPECT_EQ(n[1].text, U"-2.5 m");  // and to lower case
  EXPECT_EQ(*n[1].resolution.find("value"), "-2500000");

  std::vector<Result> o = make_ordinal_model()->parse(U"第３名");
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].text, U"第3");
  EXPECT_EQ(o[0].type_name, "ordinal");
  EXPECT_EQ(o[0].resolution.entries,
            (std::vector<std::pair<std::string, std::string>>{{"value", "3"}, {"offset", "3"}, {"relativeTo", "start"}}));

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
