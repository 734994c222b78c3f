// Amounts of money: a number with a currency from data/zh/currency_units.json.
//
//   CurrencyModel m(tavin::embedded::zh_currency_units);
//   m.parse(U"这个手机壳五元三毛");
//   // {"五元三毛", 5..8, {"value": "5.3", "unit": "Chinese yuan", "isoCurrency": "CNY"}}
//
// What it accepts at each number:
//   <number><currency>              15元, 1.95港元, 202107211321363588510367 美元
//   <number><currency><fractions>   五元三角, 50元6角三分, 两美元又三美分 (sub-units in falling order)
//   <number>块<digit>               十五块五 = 15.5, 两块二毛五 = 2.25: a digit
//                                   after 块 or 毛 counts tenths of it
//   <number><currency>半            一块半 = 1.5
//   <number><fraction><number...>   三毛五 = 0.35, 三角五分 = 0.35: sub-units
//                                   alone, combined, in the main currency
//   <scale><currency>               百元大钞 = 100, 万元户 = 10000: a lone
//                                   scale word counts one of it
//   <number>蚊 <number>毫 <number>仙  Cantonese dollars, ten cents and cents
//                                   of the Hong Kong dollar (两蚊五毫 = 2.5)
//   <number><currency><name>        8亿元人民币 (the same currency named again)
//   <name> <number><currency>       人民币 8千元 (the same currency named first)
//   <symbol or code><number>        $20, ￥300, USD 100
//   <name><number>                  人民币250, 港币 100, 美金五十: where the
//                                   number ends the phrase (人民币5年来 counts years)
//   <name><number>元                港币100元, 美金五十块: 元 and 块 count the
//                                   currency named before them
//   <number><sub-unit>              找了我三毛, 四角 = 3 and 4 Jiao: one sub-unit
//                                   alone where money is talked about nearby
//   <number>個<cents>               八個半 = 8.5, 兩個三 = 2.3, 十個二毫五 = 10.25
//                                   Hong Kong dollars: 個 with cents after it
//   <number>多<currency>            一百多块 = 100, after a round number
//   <number><fraction>钱            三角钱 = 3 Jiao, 五美分 = 5 Cent, 五十仙 = 50
//                                   Cent, 五毫 = 50 Cent (ten of them to 毫)
//   <name>                          美元 alone (value null)
//
// Gates in the lexicon keep 三块石头, 一元二次方程 and 附加元素 out; $A$1 and
// [$€-407] are spreadsheet syntax, not money; 李四人民币 names a person, and
// 三元里 (a place) is no money either.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/zh/model.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/internal/finding.h"
#include "core/zh/unit/internal/unit_lexicon.h"

namespace tavin::zh::unit {

class CurrencyModel final : public Model {
 public:
  explicit CurrencyModel(std::string_view lexicon_json);

  std::vector<Result> parse(std::u32string_view text, const ParseContext& context) const override {
    return parse_sentence(Sentence(text), context);
  }
  std::vector<Result> parse_sentence(const Sentence& sentence, const ParseContext& context) const override;

 private:
  enum class Kind { kName, kSuffix, kCode, kSymbol, kFraction, kStandalone };
  struct Form {
    Kind kind;
    int currency;
    int fraction;  // index into the currency's fractions, or -1
  };
  struct Fraction {
    std::string unit;
    std::string scale;
    std::string standalone_factor = "1";  // units of `unit` in one, alone (五毫 = 50 Cent)
  };
  struct Currency {
    std::string unit;
    std::string iso;
    std::vector<Fraction> fractions;  // falling scale
  };

  std::optional<Finding> after_number(const UnitText& t,
                                      const std::vector<NumberSpan>& numbers, std::size_t index,
                                      std::size_t not_before) const;
  // Where the sub-units of a combined amount end, and the last unit named.
  struct Tail {
    std::size_t end = 0;
    std::size_t last_form_start = 0;
    std::string last_scale = "1";
  };
  Tail add_fractions(const UnitText& t, const std::vector<NumberSpan>& numbers, int currency,
                     std::size_t pos, int last_fraction, std::string last_scale,
                     std::string& value) const;
  std::size_t add_tenths(const UnitText& t, std::size_t pos, std::string_view scale,
                         std::string& value) const;
  std::size_t add_tail(const UnitText& t, const std::vector<NumberSpan>& numbers, int currency,
                       std::size_t unit_start, std::size_t unit_end, int fraction,
                       std::string scale, std::string& value) const;
  std::optional<Finding> fractions_alone(const UnitText& t, const std::vector<NumberSpan>& numbers,
                                         const NumberSpan& n, std::size_t u) const;
  bool gate_allows(const UnitText& t, std::size_t form_start, std::size_t form_end,
                   const GateQuery& q, bool in_compound = false) const;
  std::optional<Finding> fraction_alone(const UnitText& t, const NumberSpan& n, std::size_t u) const;
  bool number_ends_amount(const UnitText& t, const NumberSpan& n) const;
  bool person_name_before(const UnitText& t, const NumberSpan& n) const;
  static bool symbol_stands_alone(const UnitText& t, std::size_t symbol_start,
                                  const NumberSpan& n);
  void add_bare_names(const UnitText& t, std::vector<Finding>& found) const;
  int add_form(FormTable& table, std::u32string_view text, Form form, bool exact_case = false);

  std::vector<Currency> currencies_;
  std::vector<Form> forms_;    // by form id
  FormTable after_number_;     // names, suffixes, codes, stand-alone sub-units
  FormTable before_number_;    // symbols, codes, names
  FormTable fraction_forms_;   // sub-units inside a combined amount
  FormTable names_;            // names found on their own
  std::vector<std::u32string> connectors_;
  std::vector<std::u32string> half_forms_;
  std::vector<std::u32string> tenths_after_;
  std::vector<std::u32string> tenths_blocked_after_;
  std::vector<std::u32string> tenths_after_in_compound_;
  std::vector<std::u32string> trailing_;  // 钱 after a combined amount (五块五毛钱)
  std::vector<std::u32string> name_number_allowed_after_;  // 人民币250左右
  std::vector<std::u32string> generic_suffixes_;           // 元 of 港币100元
  std::vector<std::u32string> generic_range_links_;        // 至 of 港币100至200元
  std::u32string surnames_;                                // 李 of 李四人民币
  GateMap alone_gates_;                                    // 三毛 where money is talked about
  std::vector<std::u32string> alone_money_after_, alone_money_not_after_;  // 七角多, not 三毛多少
  std::vector<std::u32string> tail_only_forms_;            // 個 of 八個半
  std::vector<std::u32string> tail_only_ends_before_;
  GateMap gates_;
};

}  // namespace tavin::zh::unit
