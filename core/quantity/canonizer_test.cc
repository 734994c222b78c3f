/*
 * Checks how a matched quantity is converted to its standard unit, at two levels. The first tests
 * parse a JSON section into a Canonizer and compare whole results: the number read from the word
 * times the unit's factor, paired with the standard unit of that kind. The last test runs canonize
 * on a hand-written table that logs its calls, which pins the order of the lookups and the early
 * exits without real number parsing.
 */
#include "core/quantity/canonizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

// Some entries serve one case each: 公里/时速 has a factor, so its case passes the lookup and fails
// only at the number; the null weight_unit must come out as an absent unit; "other" must not make
// parsing fail.
constexpr std::string_view kSection = R"({"normalizer": {
  "length_scaler": {"米": 1, "千米": 1000, "分米": 0.1, "公里/时速": 1}, "length_unit": "米",
  "speed_scaler": {"米每秒": 3.6}, "speed_unit": "千米每小时",
  "weight_scaler": {"吨": 1000}, "weight_unit": null,
  "person_scaler": {"人": 1}, "person_unit": "人", "other": 5}})";

TEST(Canonizer, ScalesTheFourKindsByTheirTables) {
  const Canonizer c(parse_normalizer(kSection));
  struct Case {
    std::u32string type, word, unit;
    Canonized expected;
  };
  const Case cases[] = {
      {U"length", U"5千米", U"千米", {5000.0, U"米"}},
      {U"length", U"3分米", U"分米", {0.30000000000000004, U"米"}},  // the product, unrounded
      {U"length", U"1,500米", U"米", {1500.0, U"米"}},
      {U"speed", U"20米每秒", U"米每秒", {72.0, U"千米每小时"}},
      {U"weight", U"3吨", U"吨", {3000.0, std::nullopt}},        // a null standard unit
      {U"person", U"1e3人", U"人", {1000.0, U"人"}},
      // both none:
      {U"length", U"5吨", U"吨", {}},                           // a unit of another kind's table
      {U"length", U"5米 ", U"米 ", {}},                         // looked up exactly
      {U"length", U"约5米", U"米", {}},                         // the number cannot be read
      {U"length", U"时速100公里", U"公里/时速", {}},            // the unit is not in the word: nothing removed
      {U"area", U"5米", U"米", {}},                             // a kind that is not canonized
      {U"Length", U"5米", U"米", {}},                           // tags compare exactly
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(text::to_utf8(k.type + U" " + k.word + U" " + k.unit));
    EXPECT_EQ(c.normalize(k.type, k.word, k.unit), k.expected);
  }
}

TEST(Canonizer, ReadingTheSectionFailsOnAMissingKey) {
  // The section exists here but holds only one of its members; the next input has no section at
  // all.
  EXPECT_THROW(parse_normalizer(R"({"normalizer": {"length_scaler": {}}})"), std::exception);
  EXPECT_THROW(parse_normalizer(R"({"pat": {}})"), std::exception);
}

// A table that records what canonize asks of it.
struct RecordingTable {
  using Value = std::string;
  using Standard = std::string;
  bool has_factor;
  bool readable;
  // Mutable because the const queries below write to it.
  mutable std::vector<std::string> asked;

  // A bool is enough as the factor, since scaled ignores its value.
  bool factor_of(const std::string& unit) const {
    asked.push_back("factor_of " + unit);
    return has_factor;
  }
  std::optional<int> number(const std::string& word, const std::string&) const {
    asked.push_back("number " + word);
    return readable ? std::optional<int>(5) : std::nullopt;
  }
  // n is the 5 that number returned, so "5x" proves the reading reached this step.
  std::string scaled(int n, bool, const std::string& unit) const {
    asked.push_back("scaled " + unit);
    return std::to_string(n) + "x";
  }
  std::string standard_unit() const {
    asked.push_back("standard_unit");
    return "m";
  }
};

TEST(Canonize, AsksTheTableInOrderAndOnlyAsFarAsItNeeds) {
  struct Case {
    bool has_factor, readable;
    std::optional<std::pair<std::string, std::string>> expected;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {true, true, std::pair<std::string, std::string>("5x", "m"),
       {"factor_of u", "number w", "scaled u", "standard_unit"}},
      {true, false, std::nullopt, {"factor_of u", "number w"}},
      {false, true, std::nullopt, {"factor_of u"}},  // no factor: the number is not read
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.has_factor) + std::to_string(k.readable));
    // A new table for each row keeps earlier calls out of the log.
    const RecordingTable t{k.has_factor, k.readable, {}};
    EXPECT_EQ(canonize(t, std::string("w"), std::string("u")), k.expected);
    EXPECT_EQ(t.asked, k.asked);
  }
}

}  // namespace
}  // namespace tavin::quantity
