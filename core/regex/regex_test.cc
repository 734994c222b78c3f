// The oracle for these cases is Python's re: make_oracle_cases.py ran each
// case through Python 3.11 and wrote regex_oracle_cases.inc; here the same
// cases run through our wrapper.
#include "core/regex/regex.h"

#include <gtest/gtest.h>

#include "core/text/utf.h"

namespace tavin::regex {
namespace {

struct OracleCase {
  std::u32string pattern;
  std::u32string text;
  std::optional<Span> search;        // re.search(pattern, text)
  std::optional<Span> group1;        // its group 1, if the pattern has one
  std::optional<Span> search_from2;  // re.search(pattern, text[2:]), shifted by 2
  std::vector<Span> find_all;        // re.finditer(pattern, text)
};

const OracleCase kOracle[] = {
#include "core/regex/regex_oracle_cases.inc"
};

std::string show(const std::optional<Span>& s) {
  return s ? "[" + std::to_string(s->start) + "," + std::to_string(s->end) + ")" : "none";
}

TEST(Regex, AgreesWithPythonRe) {
  for (const OracleCase& c : kOracle) {
    SCOPED_TRACE(text::to_utf8(c.pattern) + " on " + text::to_utf8(c.text));
    Regex r(c.pattern);
    Subject s(c.text);
    std::optional<Span> g[1];
    EXPECT_EQ(show(r.search(s, 0, g)), show(c.search));
    if (r.group_count() > 0) {
      EXPECT_EQ(show(g[0]), show(c.group1));
    }
    if (c.text.size() >= 2) {
      EXPECT_EQ(show(r.search(s, 2)), show(c.search_from2));
    }
    std::vector<Span> all = r.find_all(s);
    std::string got, want;
    for (const Span& m : all) got += show(m);
    for (const Span& m : c.find_all) want += show(m);
    EXPECT_EQ(got, want);
  }
}

TEST(Regex, RefusesWhatRe2WouldMatchDifferently) {
  const char32_t* refused[] = {
      U"\\bkm", U"m\\B", U"米$", U"[\\S]", U"[a\\W]", U"\\N{DIGIT ONE}",
      U"(?=米)", U"(a)\\1", U"[米", U"(米", U"\\",
  };
  for (const char32_t* p : refused) {
    SCOPED_TRACE(text::to_utf8(p));
    EXPECT_THROW(Regex{p}, PatternError);
  }
}

// The engine quotes what it refuses; a refusal names its start only.
TEST(Regex, RefusalOfAHugePatternStaysReadable) {
  for (const std::u32string& p : {U"(" + std::u32string(1'000'000, U'米'), std::u32string(1'000'000, U'米') + U")"}) {
    try {
      Regex r(p);
      ADD_FAILURE() << "compiled";
    } catch (const PatternError& e) {
      const std::string m = e.what();
      EXPECT_LT(m.size(), 1000u) << m.substr(0, 300);
      EXPECT_NE(m.find(text::to_utf8(U"米米米米米")), std::string::npos) << m.substr(0, 300);
      EXPECT_NE(m.find(" characters)"), std::string::npos) << m.substr(0, 300);
    }
  }
}

TEST(Regex, LinearOnLongDigitRuns) {
  // 100,000 digits and a unit-like alternation: RE2 answers in linear time
  // where a backtracking engine would not.
  std::u32string digits(100000, U'7');
  Regex r(U"\\d+\\.\\d+多?[-至～到~]?\\d+\\.\\d+多?米|\\d+[-至～到~]?\\d+米|\\d+多?");
  Subject s(digits);
  auto m = r.search(s);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 0u);
  EXPECT_EQ(m->end, digits.size());
}

TEST(Regex, LoneSurrogatesKeepOffsets) {
  std::u32string t = U"a";
  t.push_back(0xDC00);
  t += U"5米";
  Regex r(U"\\d+米");
  Subject s(t);
  auto m = r.search(s);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (Span{2, 4}));
}

}  // namespace
}  // namespace tavin::regex
