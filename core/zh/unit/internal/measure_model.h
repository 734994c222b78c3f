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
//   <number>米<digits>      1米75 = 1.75, 一米八 = 1.8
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
  struct Tail {
    std::vector<std::u32string> after;  // unit forms the digits may follow
    std::size_t max_digits = 0;
    std::vector<std::u32string> allowed_after;
  };
  struct Candidate {
    std::size_t unit_start = 0;
    std::size_t unit_end = 0;
    int entry = -1;
    std::string value;
  };

  std::optional<Finding> after_number(const UnitText& t, const NumberSpan& n,
                                      std::size_t not_before) const;
  std::optional<Candidate> unit_candidate(const UnitText& t, const NumberSpan& n) const;
  bool passes_gate(const UnitText& t, std::size_t unit_start, const FormTable::Match& m,
                   const GateQuery& q) const;
  std::size_t add_tail(const UnitText& t, std::size_t unit_start, std::size_t unit_end,
                       std::string& value) const;
  void add_bare(const UnitText& t, std::vector<Finding>& found) const;

  std::string type_name_;
  std::vector<Entry> entries_;
  FormTable units_;
  GateMap gates_;
  std::vector<Prefix> prefixes_;
  FormTable prefix_forms_;
  std::set<std::u32string> numeral_units_;  // units that are numerals too (两)
  std::vector<std::u32string> negative_prefixes_;
  std::vector<Tail> tails_;
  std::vector<std::u32string> half_forms_;
  std::vector<std::u32string> half_blocked_after_;
  bool has_bare_ = false;
};

}  // namespace tavin::zh::unit
