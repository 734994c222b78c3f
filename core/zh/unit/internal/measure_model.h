// A number followed by a unit from a lexicon: the grammar of the age,
// temperature and dimension models, each of which is this model over its own
// lexicon (data/zh/age_units.json, temperature_units.json, dimension_units.json).
//
//   MeasureModel m(tavin::embedded::zh_dimension_units, "dimension");
//   m.parse(U"如今身高168公分");   // {"168公分", 4..8, {"value": "168", "unit": "Centimeter"}}
//
// What it accepts, in order of preference at each number:
//   <number><unit>          168公分, 20摄氏度, 五岁; spaces may separate them (39 °C)
//   <number'><unit>         a unit that starts with the number's last scale
//                           character takes it back: 12千米 is 12 km, 三千比特 3 kbit
//   <prefix><number><unit>  华氏温度98.6度: the prefix names the scale
//   <number>多<unit>        三十多岁 = 30, after a round number (多, 余, 来)
//   <number><unit>半        两米半 = 2.5
//   <number>个半<unit>      三个半月大 = 3.5 months, where 个<unit> is a form of the unit
//   <number><unit><number><smaller unit>
//                           四斤二两 = 4.2 斤, 五尺三寸 = 5.3 尺, 一丈二尺三寸 =
//                           1.23 丈: a compound of the lexicon's "compounds", in
//                           the larger unit; 5'11" and 5英尺11英寸 are 71 inches,
//                           as a foot is no power of ten of inches (两岁三个月
//                           is 27 months likewise)
//   <number><unit><digits>  1米75 = 1.75 m, 一米八 = 1.8, 三斤二 = 3.2 斤: the
//                           smaller unit implied, the digits its decimals
//   米<digits>              米七五 = 1.75 m, 米八 = 1.8: a height with its 一 left out
//   半<unit>                半升 = 0.5, where the number scan has no 半
//   一两<thing weighed>     一两银子 = 1 两, where 一两天 is "one or two days"
//   零下<number><unit>      零下5度 = -5
//   <unit>                  a unit marked bare in the lexicon, on its own: 摄氏度 (value null)
//
// A unit form may carry a gate in the lexicon (see Gate): 两 is no weight in
// 两个人, 位 no bit in 三位专家, 度 no temperature in 旋转45度, in no inch in 3 in 1.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/finding.h"
#include "core/zh/unit/internal/unit_lexicon.h"

namespace tavin::zh::unit {

class MeasureModel final : public Model {
 public:
  // `lexicon_json`: a unit lexicon; `type_name`: the results' type name.
  MeasureModel(std::string_view lexicon_json, std::string type_name);

  std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const override {
    return parse_sentence(Sentence(text), context);
  }
  std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext& context) const override;

 private:
  struct Entry {
    std::string unit;
    bool bare = false;
  };
  struct Prefix {
    std::string unit;
    std::vector<std::u32string> then;  // unit forms that may follow the number
  };
  // A larger unit followed by a count of the next smaller one (四斤二两), or
  // by bare digits that are its decimals (1米75).
  struct Compound {
    FormTable smaller;            // forms of the smaller unit; ids are entry ids
    std::string per_larger;       // smaller units in one larger ("10", "12")
    std::string scale;            // 1 / per_larger, when the value stays in the larger unit
    bool in_smaller = false;      // the value is expressed in the smaller unit (5'11" = 71 inches)
    std::size_t max_digits = 0;   // bare digits after the larger unit: its decimals
    std::vector<std::u32string> digits_after;    // forms the digits may follow; empty: any
    std::vector<std::u32string> digits_allowed_after;
  };
  // 米七五: a height with its 一 left out, the unit first and its digits after.
  struct WithoutNumber {
    std::vector<std::u32string> forms;
    std::u32string first_digits;  // 米五 to 米九: heights of people
    Gate gate;
  };
  struct Candidate {
    std::size_t unit_start = 0;
    std::size_t unit_end = 0;
    int entry = -1;
    std::string value;
    bool needs_compound = false;  // only its gate for compounds let it pass
  };
  enum class GateResult { kPass, kFail, kOnlyInCompound };

  std::optional<Finding> after_number(const UnitText& t, const NumberSpan& n,
                                      std::size_t not_before) const;
  std::optional<Candidate> unit_candidate(const UnitText& t, const NumberSpan& n) const;
  GateResult passes_gate(const UnitText& t, std::size_t unit_start, const FormTable::Match& m,
                         const GateQuery& q) const;
  const Gate* gate_of(const UnitText& t, std::size_t unit_start, const FormTable::Match& m) const;
  // Extends finding `f`, whose unit is entry `entry` ending at f.end, over
  // the smaller units of a compound and a trailing half. Returns the number
  // of smaller units taken.
  int add_compound(const UnitText& t, std::size_t unit_start, int entry, Finding& f) const;
  bool add_digits(const UnitText& t, const Compound& c, std::u32string_view unit_form,
                  const std::string& scale, Finding& f) const;
  std::vector<NumberSpan> numbers_with_extras(const UnitText& t) const;
  void add_bare(const UnitText& t, std::vector<Finding>& found) const;

  std::string type_name_;
  std::vector<Entry> entries_;
  FormTable units_;
  GateMap gates_;
  std::vector<Prefix> prefixes_;
  FormTable prefix_forms_;
  std::set<std::u32string> numeral_units_;  // units that are numerals too (两)
  std::vector<std::u32string> negative_prefixes_;
  std::vector<Compound> compounds_;
  std::vector<int> compound_of_entry_;  // entry id -> index into compounds_, or -1
  std::vector<WithoutNumber> without_number_;
  CharSet extra_triggers_;  // the characters that open the counts numbers_with_extras adds
  // Forms that open with the counter 个, without it, by unit (月大 of 个月大):
  // 三个半月大 puts a half between the two.
  std::map<std::u32string, std::string, std::less<>> forms_after_ge_;
  std::vector<std::u32string> half_forms_;
  std::vector<std::u32string> half_blocked_after_;
  bool has_bare_ = false;
};

}  // namespace tavin::zh::unit
