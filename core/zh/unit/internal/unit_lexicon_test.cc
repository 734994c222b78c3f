/*
 * Checks the shared unit-matching pieces from the bottom up, ending with the decimal string
 * arithmetic of amounts. Texts are wrapped in a Sentence and viewed through UnitText, then handed
 * to a FormTable lookup or to gate_passes with positions counted in code points. Gates are built
 * from small inline JSON objects, so parsing and evaluation are exercised together.
 */
#include "core/zh/unit/internal/unit_lexicon.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/unit/internal/amount.h"

namespace tavin::zh::unit {
namespace {

TEST(UnitTextTest, FoldsWidthAndCaseWithoutMovingOffsets) {
  const Sentence s(U"１６８ＣＭ和Kg，２０，３００");
  const UnitText t(s);
  EXPECT_EQ(t.folded, U"168CM和Kg，20，300");  // the clause comma stays as written
  EXPECT_EQ(t.lowered, U"168cm和kg，20，300");
}

class FormTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add(U"米", 1, false);
    table_.add(U"平方米", 2, false);
    table_.add(U"m", 3, true);
    table_.add(U"MB", 4, false);
    table_.add(U"MiB", 5, false);
    table_.add(U"W", 6, true);
  }
  // Gives the id of the longest form at pos, or -1 when none matches. The Sentence is a named
  // local because UnitText only holds views of it and a reference to it.
  int id_at(std::u32string_view text, std::size_t pos) {
    const Sentence s(text);
    auto m = table_.longest_at(UnitText(s), pos);
    return m ? m->id : -1;
  }
  FormTable table_;
};

TEST_F(FormTableTest, LongestFormCaseAndWordEnd) {
  struct Row {
    std::u32string_view text;
    std::size_t pos;
    int id;
  } rows[] = {
      {U"5平方米", 1, 2},  // not 米 at 3
      {U"5米", 1, 1},
      {U"5m", 1, 3},
      {U"5M", 1, -1},      // exact case: 5M is no metre
      {U"5mb", 1, 4},      // case-folded form
      {U"5MiB", 1, 5},
      {U"5mins", 1, -1},   // an ASCII unit must end its word
      {U"5W", 1, 6},
      {U"5w", 1, -1},      // 5w is 5万 in chat
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    EXPECT_EQ(id_at(r.text, r.pos), r.id);
  }
}

TEST_F(FormTableTest, LongestEndingAt) {
  const Sentence area(U"面积平方米"), word(U"xMB");
  // 米 and 平方米 both end at 5, the exclusive end of the text, so the longer one must win.
  auto m = table_.longest_ending_at(UnitText(area), 5);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, 2);
  EXPECT_FALSE(table_.longest_ending_at(UnitText(word), 3));  // "MB" inside a word
}

TEST(GateTest, SameAsCopiesAGate) {
  auto gates = parse_gates(nlohmann::json::parse(
      R"({"块": {"allowed_after": ["钱"], "lone_scale": false}, "塊": {"same_as": "块"}})"));
  // Checked first because operator[] below would insert a default Gate for a missing key.
  ASSERT_EQ(gates.count(U"塊"), 1u);
  EXPECT_EQ(gates[U"塊"].allowed_after, std::vector<std::u32string>{U"钱"});
  EXPECT_FALSE(gates[U"塊"].lone_scale);
}

// The text before the number, and the words around it, decide a gate.
TEST(GateTest, BeforeTheNumberAndVetoesAlone) {
  const auto gates = parse_gates(nlohmann::json::parse(R"({
      "米": {"allowed_before": ["高"]},
      "'": {"context": {"window": 8, "vetoes": ["配速"]}, "in_compound": {"blocked_before": ["第"]}},
      "pound": {"context": {"vetoes": ["英镑"]}}})"));
  struct Row {
    std::u32string_view form;
    std::u32string_view text;
    std::size_t number_start;
    bool passes;
  } rows[] = {
      {U"米", U"身高米七", 2, true},
      {U"米", U"大米七", 1, false},   // the ideograph before is no allowed word
      {U"米", U"，米七", 1, true},     // nor is a comma an ideograph
      {U"米", U"米七", 0, true},
      {U"'", U"身高5'", 2, true},     // vetoes without cues: nothing needed
      {U"'", U"配速5'", 2, false},
      {U"pound", U"重5 pound", 1, true},
      {U"pound", U"5 pound英镑纸币", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(text::to_utf8(r.text));
    const Sentence s(r.text);
    // The search begins at number_start, so an earlier occurrence of the form is ignored: in 身高5'
    // it starts at 2, finds the mark at 3 and gives 4.
    const std::size_t after = r.text.find(r.form, r.number_start) + r.form.size();
    // Start and end are equal, so the query carries an empty number and the text before the gate
    // ends at number_start.
    EXPECT_EQ(gate_passes(gates.at(std::u32string(r.form)), UnitText(s), {r.number_start, r.number_start, "1", after}),
              r.passes);
  }
  // Stops the test before a null in_compound is dereferenced.
  ASSERT_TRUE(gates.at(U"'").in_compound);
  EXPECT_EQ(gates.at(U"'").in_compound->blocked_before, std::vector<std::u32string>{U"第"});
}

TEST(AmountTest, AddScaledAndNegated) {
  EXPECT_EQ(add_scaled("50", "6", "0.1"), "50.6");
  EXPECT_EQ(add_scaled("50.6", "3", "0.01"), "50.63");
  EXPECT_EQ(add_scaled("10", "5", "0.01"), "10.05");
  EXPECT_EQ(add_scaled("20000", "5", "0.1"), "20000.5");
  EXPECT_EQ(add_scaled("-0.2", "5", "0.1"), "0.3");
  // The added 0.5 is far below the last digit kept, so only the exponent's spelling changes.
  EXPECT_EQ(add_scaled("2.02107211321364E+23", "5", "0.1"), "2.02107211321364e+23");
  EXPECT_EQ(negated("5"), "-5");
  EXPECT_EQ(negated("-13.5"), "13.5");
  // Zero gets no minus sign.
  EXPECT_EQ(negated("0"), "0");
}

}  // namespace
}  // namespace tavin::zh::unit
