/*
 * Pins the printed form of doubles at the points where it changes: the exponent limits of fixed
 * notation, the rounding to 15 digits and the 2^53 bound on integers printed in full.
 */
#include "core/zh/number/number_format.h"

#include <gtest/gtest.h>

namespace tavin::zh {
namespace {

TEST(FormatNumber, FifteenSignificantDigits) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1250, "1250"},
      {-0.5, "-0.5"},
      {1.0 / 3, "0.333333333333333"},
      {350 + 1.0 / 3, "350.333333333333"},
      {3.0 / 4200, "0.000714285714285714"},  // exponent -4: still fixed
      {6e-5, "6E-05"},                         // exponent -5: scientific
      {5e-6, "5E-06"},
      {351000000000000, "351000000000000"},    // exponent 14: fixed
      {-1.2732e15, "-1.2732E+15"},
      {9.999999999999999e14, "1E+15"},         // rounding decides the exponent
      {40000000000.05, "40000000000.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_number(c.value), c.expected);
  }
}

TEST(FormatInteger, ExactBelowTwoToTheFiftyThird) {
  EXPECT_EQ(format_integer(4569831148725382), "4569831148725382");
  // format_number prints this same value as -1.2732E+15 in the test before, so a format_integer
  // that merely forwarded to it would fail here.
  EXPECT_EQ(format_integer(-1273200000000000), "-1273200000000000");
  EXPECT_EQ(format_integer(1e17), "1E+17");  // past 2^53 digits are no longer exact
  EXPECT_EQ(format_integer(0.5), "0.5");
}

}  // namespace
}  // namespace tavin::zh
