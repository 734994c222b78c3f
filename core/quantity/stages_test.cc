/*
 * Checks the merging, filtering and qualifier stages on small hand-written tables, on inputs of
 * 100,000 elements and on offsets at the ends of int64. F builds the findings and links the
 * link-word index that the stages take, and most outcomes are compared through debug_string, which
 * reads word@offset+length:type. In the expected strings a unit shows only when it is not empty,
 * and norm only when it differs from the word, so a change to either default in F would alter many
 * of them.
 */
#include "core/quantity/stages.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "core/text/utf.h"

namespace tavin::quantity {
namespace {

// The length is taken from the word, so a test that needs the two to disagree sets the length
// afterwards. The default source of -1 equals that of a finding a stage creates; a test that
// follows sources must pass its own.
Finding F(std::u32string word, std::int64_t offset, std::u32string type, std::u32string unit = U"",
          std::int32_t source = -1) {
  Finding f;
  f.length = static_cast<std::int64_t>(word.size());
  f.offset = offset;
  f.type = Value::text(type);
  f.normalized = Value::text(word);
  f.unit = Value::text(unit);
  // The word is moved only here because the length and the normalized value above are read from
  // it.
  f.word = std::move(word);
  f.source = source;
  return f;
}

// Reduces findings to their sources, so that one comparison shows both which inputs survived a
// stage and in what order.
std::vector<std::int32_t> sources(const Findings& fs) {
  std::vector<std::int32_t> out;
  for (const Finding& f : fs) out.push_back(f.source);
  return out;
}

TEST(DeleteDuplication, Table) {
  struct Case { const char* name; Findings in; std::string want; };
  // A kept finding is replaced only if its word occurs in the later one: 5 occurs in 5米, so 5米
  // takes over, while in the reverse order 5米 does not occur in 5 and stays.
  const Case cases[] = {
      {"empty", {}, ""},
      {"number then unit finding", {F(U"5", 0, U"num"), F(U"5米", 0, U"length")}, "5米@0+2:length"},
      {"unit finding then number", {F(U"5米", 0, U"length"), F(U"5", 0, U"num")}, "5米@0+2:length"},
      // equal words: the later one in input order wins
      {"same word twice", {F(U"5米", 0, U"length"), F(U"5米", 0, U"speed")}, "5米@0+2:speed"},
      {"different starts stay, sorted",
       {F(U"米", 1, U"length"), F(U"3米", 0, U"length")}, "3米@0+2:length 米@1+1:length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(debug_string(delete_duplication(c.in)), c.want);
  }
}

// Keeps the pairs in the order given, and nothing here merges repeated indexes, so a caller lists
// each index once, as the extracted index would.
LinkWordIndex links(std::initializer_list<std::pair<std::int64_t, std::u32string>> l) {
  LinkWordIndex out;
  for (auto& [i, w] : l) out.push_back({i, Value::text(w)});
  return out;
}

TEST(MergedLinkWorkUnit, Table) {
  struct Case { const char* name; Findings in; LinkWordIndex links; std::string want; };
  // In 3-5-7 the 5 ends at index 3 and also starts right after the link at 1. The end is tested
  // first, so 5 becomes the head of the second link; the first link has only its head 3, which
  // comes out alone, and 7 completes 5-7. With two heads at one link the later one overwrites the
  // slot, so abc does not come out at all.
  const Case cases[] = {
      {"head and tail join with the tail's type",
       {F(U"3", 0, U"num"), F(U"5米", 2, U"length", U"米")}, links({{1, U"到"}}), "3到5米@0+4:length unit=米 norm=5米"},
      {"head test wins in 3-5-7",
       {F(U"3", 0, U"num"), F(U"5", 2, U"num"), F(U"7", 4, U"num")}, links({{1, U"-"}, {3, U"-"}}),
       "3@0+1:num 5-7@2+3:num norm=7"},
      {"only a head passes through", {F(U"5米", 0, U"length")}, links({{2, U"到"}}), "5米@0+2:length"},
      {"offset 0 is never a tail", {F(U"5米", 0, U"length")}, links({{-1, U"到"}}), "5米@0+2:length"},
      {"two heads: the later one only",
       {F(U"abc", 0, U"length"), F(U"bc", 1, U"length")}, links({{3, U"到"}}), "bc@1+2:length"},
      {"empty link word collects nothing", {F(U"3", 0, U"num"), F(U"5", 2, U"num")}, links({{1, U""}}),
       "3@0+1:num 5@2+1:num"},
      // a bare-number tail leaves the head's type: 5米到6 is a length, not a number to drop
      {"number tail keeps the head's type",
       {F(U"5米", 0, U"length", U"米"), F(U"6", 3, U"num")}, links({{2, U"到"}}), "5米到6@0+4:length unit=米 norm=6"},
      {"output sorted by offset",
       {F(U"9", 8, U"num"), F(U"1", 0, U"num"), F(U"2", 2, U"num")}, links({{1, U"到"}}),
       "1到2@0+3:num norm=2 9@8+1:num"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(debug_string(merged_link_work_unit(c.in, c.links)), c.want);
  }
}

TEST(MergedLinkWorkUnit, UnitAndNormalizedFallBackToTheHead) {
  Findings in = {F(U"3米", 0, U"length", U"米"), F(U"5", 3, U"num")};
  // F copies the word into normalized, so it has to be emptied for the tail's value to test false
  // and the head's 3米 to be used. The tail's unit is already empty by default.
  in[1].normalized = Value::text(U"");
  Findings out = merged_link_work_unit(in, links({{2, U"到"}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].unit, Value::text(U"米"));
  EXPECT_EQ(out[0].normalized, Value::text(U"3米"));
  EXPECT_EQ(out[0].source, -1);
}

TEST(MergedAroundWord, Table) {
  struct Case { const char* name; Findings in; std::string want; };
  // Findings are stored under the index where they end. In the chain, 3 is stored under 1, joins 4
  // into 34 under 2, and that joins 米. After 3 has joined 米 its key 1 is erased, so 米宽, which also
  // starts at 1, finds no number and stays separate.
  const Case cases[] = {
      {"empty", {}, ""},
      {"number joins what follows", {F(U"3", 0, U"num"), F(U"万吨", 1, U"weight")}, "3万吨@0+3:weight norm=万吨"},
      {"a gap prevents it", {F(U"3", 0, U"num"), F(U"万吨", 2, U"weight")}, "3@0+1:num 万吨@2+2:weight"},
      {"numbers chain", {F(U"3", 0, U"num"), F(U"4", 1, U"num"), F(U"米", 2, U"length")}, "34米@0+3:length norm=米"},
      {"same end: longer stays", {F(U"5米", 1, U"length"), F(U"a5米", 0, U"speed")}, "a5米@0+3:speed"},
      {"same end, same length: first stays", {F(U"5米", 1, U"length"), F(U"5米", 1, U"speed")},
       "5米@1+2:length"},
      {"two after one number: only the first joins",
       {F(U"3", 0, U"num"), F(U"米", 1, U"length"), F(U"米宽", 1, U"area")}, "3米@0+2:length norm=米 米宽@1+2:area"},
      {"a non-number is never joined", {F(U"3米", 0, U"length"), F(U"宽", 2, U"area")},
       "3米@0+2:length 宽@2+1:area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(debug_string(merged_around_word(c.in)), c.want);
  }
}

TEST(Stages, PassedThroughFindingsKeepTheirSource) {
  Findings in = {F(U"3", 0, U"num", U"", 0), F(U"5米", 4, U"length", U"米", 1), F(U"6", 6, U"num", U"", 2)};
  EXPECT_EQ(sources(delete_duplication(in)), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(sources(filter_result(in)), (std::vector<std::int32_t>{1}));
  // The 3 ends at the link but nothing starts at 2, so it waits as a lone head and is emitted
  // after the other two. The final sort by offset puts it first again.
  EXPECT_EQ(sources(merged_link_work_unit(in, links({{1, U"到"}}))), (std::vector<std::int32_t>{0, 1, 2}));
  Findings joined = {F(U"3", 0, U"num", U"", 0), F(U"米", 1, U"length", U"米", 1), F(U"宽", 3, U"area", U"", 2)};
  // The joined 3米 is a new finding and gets -1; 宽 starts at 3, one past the end of 3米, and keeps
  // its 2.
  EXPECT_EQ(sources(merged_around_word(joined)), (std::vector<std::int32_t>{-1, 2}));
}

TEST(AddQualifier, Table) {
  // The order within each list matters, since a word is tried once per finding. With 约 before 大约,
  // the finding in 大约5米 grows to 约5米 at offset 1, and 大约 no longer fits in front of it. Likewise
  // 左右 is tried before 多 and is not tried again once 多 has attached.
  Qualifiers q{{U"时速", U"每小时"}, {U"约", U"大约", U"增加"}, {U"左右", U"多"}};
  struct Case { const char* name; std::u32string sent; Finding in; std::string want; std::u32string unit; };
  const Case cases[] = {
      {"time prefix makes a speed", U"时速100公里", F(U"100公里", 2, U"length", U"公里"), "时速100公里@0+7:speed unit=公里/时速",
       U"公里/时速"},
      {"time prefix needs a length", U"每小时5公里", F(U"5公里", 3, U"speed", U"公里"), "5公里@3+3:speed unit=公里", U"公里"},
      {"suffix", U"5米左右", F(U"5米", 0, U"length", U"米"), "5米左右@0+4:length unit=米 norm=5米", U"米"},
      {"prefix", U"约5米", F(U"5米", 1, U"length", U"米"), "约5米@0+3:length unit=米 norm=5米", U"米"},
      {"prefix with 了", U"增加了5米", F(U"5米", 3, U"length", U"米"), "增加了5米@0+5:length unit=米 norm=5米", U"米"},
      {"suffix then prefix", U"约5米左右", F(U"5米", 1, U"length", U"米"), "约5米左右@0+5:length unit=米 norm=5米", U"米"},
      {"list order, no retry", U"5米多左右", F(U"5米", 0, U"length", U"米"), "5米多@0+3:length unit=米 norm=5米", U"米"},
      {"first listed prefix wins", U"大约5米", F(U"5米", 2, U"length", U"米"), "约5米@1+3:length unit=米 norm=5米", U"米"},
      {"not adjacent", U"约 5米", F(U"5米", 2, U"length", U"米"), "5米@2+2:length unit=米", U"米"},
      // the qualifier attaches where it stands, also when the same text occurred before
      {"second occurrence", U"约5米，约5米", F(U"5米", 5, U"length", U"米"), "约5米@4+3:length unit=米 norm=5米", U"米"},
      {"second time prefix", U"时速5公里，时速5公里", F(U"5公里", 8, U"length", U"公里"),
       "时速5公里@6+5:speed unit=公里/时速", U"公里/时速"},
      {"second suffix", U"5米左右，5米左右", F(U"5米", 5, U"length", U"米"), "5米左右@5+4:length unit=米 norm=5米", U"米"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Findings r = {c.in};
    add_qualifier(r, c.sent, q);
    EXPECT_EQ(debug_string(r), c.want);
    EXPECT_EQ(r[0].unit.content, c.unit);
  }
}

TEST(AddQualifier, TimePrefixOnANonTextUnitRaisesAfterTheEarlierChanges) {
  Qualifiers q{{U"时速"}, {}, {}};
  Findings r = {F(U"5公里", 2, U"length")};
  r[0].unit = Value::none();
  EXPECT_THROW(add_qualifier(r, U"时速5公里", q), ValueTypeError);
  // Word, length, offset and type are changed before the unit is checked, and normalized after it.
  // That is why the finding already reads as a speed at offset 0 but still has norm 5公里.
  EXPECT_EQ(debug_string(r), "时速5公里@0+5:speed unit=None norm=5公里");
}

TEST(AddQualifier, ReadsTheSentenceOnlyWhereAQualifierCouldAttach) {
  struct Case {
    const char* name;
    Qualifiers q;
    const char32_t* type;
    bool reads;
  };
  // Only the time prefix depends on the type of the finding; a prefix or suffix makes the stage
  // read the sentence even for a number.
  const Case cases[] = {
      {"no qualifiers", {}, U"length", false},
      {"a time prefix, a length", {{U"时速"}, {}, {}}, U"length", true},
      {"a time prefix, a weight", {{U"时速"}, {}, {}}, U"weight", false},
      {"a prefix", {{}, {U"约"}, {}}, U"weight", true},
      {"a suffix", {{}, {}, {U"左右"}}, U"num", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qualifier_reads_sentence(F(U"5米", 0, c.type), c.q), c.reads);
  }
}

// Large inputs of the shapes that once made the stages quadratic; the results
// must be right (the time is measured in bench/linearity.py).
constexpr int kLarge = 100'000;

TEST(Stages, LargeChainOfNumbersJoinsIntoOneFinding) {
  constexpr int n = kLarge;
  {
    Findings chain;
    // Each 1万 starts where the previous one ends, so one growing finding moves from key to key.
    // Erased slots stay in the table, which therefore passes its limit of 24 and switches to the
    // hash index although one entry is live.
    for (int i = 0; i < n; ++i) chain.push_back(F(U"1万", 2 * i, U"num"));
    chain.push_back(F(U"米", 2 * n, U"length"));
    const Findings r = merged_around_word(chain);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].length, 2 * n + 1);
    EXPECT_EQ(r[0].word.size(), 2u * n + 1);
    EXPECT_TRUE(r[0].type.is(U"length"));
  }
}

TEST(Stages, LargeRunOfZeroLengthNumbersAtOneOffset) {
  constexpr int n = kLarge;
  {
    Findings empty;
    // A zero-length number ends where it starts, so a joined pair is stored under key 7 and erased
    // under the same key. The even count thus leaves the table empty when 5米 arrives.
    for (int i = 0; i < n; ++i) empty.push_back(F(U"", 7, U"num"));
    empty.push_back(F(U"5米", 7, U"length"));
    EXPECT_EQ(debug_string(merged_around_word(empty)), "5米@7+2:length");
  }
}

TEST(Stages, LongWordKeptAtAnOffsetIsSearchedInALongerOne) {
  constexpr int n = kLarge;
  {
    std::u32string word;
    for (int i = 0; i < n; ++i) word += U"1万";
    Findings two = {F(word, 0, U"num"), F(word + word + U"米", 0, U"length")};
    EXPECT_EQ(delete_duplication(two)[0].type.content, U"length");
    // The mismatch comes at the last character, after 200,000 matching ones. The search then falls
    // back to a border two characters shorter and goes on, instead of starting again at the next
    // position.
    Findings miss = {F(word + U"米", 0, U"num"), F(word + word, 0, U"length")};
    EXPECT_EQ(delete_duplication(miss)[0].type.content, U"num");
    Findings miss_at_start = {F(U"米" + word, 0, U"num"), F(word + word, 0, U"length")};
    EXPECT_EQ(delete_duplication(miss_at_start)[0].type.content, U"num");
    // borders that the search must fall back on
    Findings overlap = {F(U"1万1万1万1万1万1万1万1万1", 0, U"num"), F(U"1万1万1万1万1万1万1万1万1万1万1", 0, U"length")};
    EXPECT_EQ(delete_duplication(overlap)[0].type.content, U"length");
  }
}

// Offsets and lengths come from callers' records: sums past int64 are refused.
TEST(Stages, SumsPastInt64Throw) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  Finding huge = F(U"6", 2, U"num");
  huge.length = kMax;
  // The number 5 ends at 1 and does not touch the finding at 2; the throw comes from adding 2 and
  // the largest length to get its end.
  EXPECT_THROW(merged_around_word({F(U"5", 0, U"num"), huge}), std::overflow_error);
  Finding far = F(U"6", kMax, U"num");
  EXPECT_THROW(merged_around_word({far}), std::overflow_error);
  Finding low = F(U"6", kMin, U"length");
  // The end, kMin + 1, still fits. Looking for a link one before the start is what goes below the
  // range.
  EXPECT_THROW(merged_link_work_unit({low}, links({{3, U"到"}})), std::overflow_error);
  // A qualifier test far outside the text is simply no match.
  Findings r = {F(U"5米", kMin, U"length", U"米")};
  // Subtracting a prefix length from kMin yields -1, which counts as outside the text, so nothing
  // attaches and no exception is thrown.
  add_qualifier(r, U"约5米", Qualifiers{{U"时速"}, {U"约"}, {U"左右"}});
  EXPECT_EQ(r[0].offset, kMin);
}

}  // namespace
}  // namespace tavin::quantity
