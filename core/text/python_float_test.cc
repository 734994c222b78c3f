/*
 * Checks parse_python_float against a table of inputs with known results, then
 * convert_unit_to_float, which takes the text and a unit, against a second set. In both,
 * std::nullopt stands for text that must not read as a number. Results are compared exactly,
 * without a tolerance.
 */
#include "core/text/python_float.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/quantity/canonizer.h"
#include "core/text/utf.h"

namespace tavin::text {
namespace {

TEST(ParsePythonFloat, AgreesWithPythonFloat) {
  // Expectations are what Python 3.11's float() gives (nullopt: ValueError).
  constexpr double kInf = INFINITY;
  struct Case { std::u32string in; std::optional<double> want; };
  // The split literals such as U"\x1c" U"5" matter: a hex escape takes every hex digit that
  // follows, so "\x1c5" would be one code point.
  const Case cases[] = {
      {U"12", 12.0}, {U"12.5", 12.5}, {U".5", 0.5}, {U"5.", 5.0}, {U"-3", -3.0}, {U"+3", 3.0},
      {U"1e3", 1000.0}, {U"1E-2", 0.01}, {U"2.5e+2", 250.0}, {U"1_000", 1000.0}, {U"1_0.2_5", 10.25},
      {U"１２", 12.0}, {U"٣.٥", 3.5}, {U" \t12\u3000", 12.0}, {U"\u20035", 5.0},
      {U"inf", kInf}, {U"-Infinity", -kInf}, {U"iNF", kInf}, {U"1e999", kInf}, {U"-1e999", -kInf},
      {U"1e-999", 0.0},
      {U"", std::nullopt}, {U" ", std::nullopt}, {U".", std::nullopt}, {U"1__0", std::nullopt},
      {U"_1", std::nullopt}, {U"1_", std::nullopt}, {U"1_.5", std::nullopt}, {U"1e", std::nullopt},
      {U"1e_3", std::nullopt}, {U"1 2", std::nullopt}, {U"五", std::nullopt}, {U"30多", std::nullopt},
      {U"0x10", std::nullopt}, {U"infinit", std::nullopt}, {U"nan(1)", std::nullopt},
      {U"--1", std::nullopt}, {U"1,000", std::nullopt}, {U"1.5.2", std::nullopt},
      {U"\x1c" U"5", std::nullopt}, {U"5\x1f", std::nullopt},  // isspace() but not float()'s white space
      {U"\x85" U"5\x0b", 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.in));
    EXPECT_EQ(parse_python_float(c.in), c.want);
  }
  // NaN equals nothing, itself included, so it cannot sit in the table above.
  auto nan = parse_python_float(U"-NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(ConvertUnitToFloat, Table) {
  using quantity::convert_unit_to_float;
  // The parser refuses U"1,000" above, so the ASCII comma must be gone before the number is read.
  EXPECT_EQ(convert_unit_to_float(U"1,500米", U"米"), 1500.0);
  EXPECT_EQ(convert_unit_to_float(U"1，500米", U"米"), std::nullopt);  // full-width comma stays
  EXPECT_EQ(convert_unit_to_float(U"５米", U"米"), 5.0);
  EXPECT_EQ(convert_unit_to_float(U"五米", U"米"), std::nullopt);
  EXPECT_EQ(convert_unit_to_float(U"约5米", U"米"), std::nullopt);
  EXPECT_EQ(convert_unit_to_float(U"3到5米", U"米"), std::nullopt);
  // The unit does not occur in the text in this order, so nothing matches it as a whole.
  EXPECT_EQ(convert_unit_to_float(U"时速100公里", U"公里/时速"), std::nullopt);
  EXPECT_EQ(convert_unit_to_float(U"米5米", U"米"), 5.0);  // every occurrence goes
  EXPECT_EQ(convert_unit_to_float(U"5", U""), 5.0);
}

}  // namespace
}  // namespace tavin::text
