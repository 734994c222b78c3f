#include "core/zh/unit/internal/currency_model.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/unit/internal/amount.h"
#include "core/zh/unit/internal/interval.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh::unit {

int CurrencyModel::add_form(FormTable& table, std::u32string_view text, Form form, bool exact_case) {
  const int id = static_cast<int>(forms_.size());
  forms_.push_back(form);
  table.add(text, id, exact_case);
  return id;
}

CurrencyModel::CurrencyModel(std::string_view lexicon_json) {
  const auto lexicon = nlohmann::json::parse(lexicon_json);
  const auto list = [](const nlohmann::json& j, const char* key) {
    return read_forms(j.value(key, nlohmann::json()));
  };
  const auto before = lexicon.value("codes_before_number", std::vector<std::string>{});
  const std::set<std::string> codes_before(before.begin(), before.end());
  for (const auto& c : lexicon["currencies"]) {
    const int ci = static_cast<int>(currencies_.size());
    Currency currency{c["unit"].get<std::string>(), c.value("iso", std::string()), {}};
    for (const auto& f : c.value("fractions", nlohmann::json::array()))
      currency.fractions.push_back(Fraction{f["unit"].get<std::string>(), f["scale"].get<std::string>(),
                                            f.value("standalone_factor", std::string("1"))});
    currencies_.push_back(std::move(currency));
    for (const auto& form : list(c, "names")) {
      add_form(after_number_, form, {Kind::kName, ci, -1});
      add_form(before_number_, form, {Kind::kName, ci, -1});
      add_form(names_, form, {Kind::kName, ci, -1});
    }
    for (const auto& form : list(c, "suffixes")) add_form(after_number_, form, {Kind::kSuffix, ci, -1});
    for (const auto& code : c.value("codes", std::vector<std::string>{})) {
      const std::u32string form = text::from_utf8(code);
      add_form(after_number_, form, {Kind::kCode, ci, -1}, true);
      if (codes_before.count(code)) add_form(before_number_, form, {Kind::kCode, ci, -1}, true);
    }
    for (const auto& form : list(c, "symbols")) add_form(before_number_, form, {Kind::kSymbol, ci, -1});
    int fi = 0;
    for (const auto& f : c.value("fractions", nlohmann::json::array())) {
      for (const auto& form : list(f, "forms")) add_form(fraction_forms_, form, {Kind::kFraction, ci, fi});
      for (const auto& form : list(f, "standalone"))
        add_form(after_number_, form, {Kind::kStandalone, ci, fi});
      ++fi;
    }
  }
  connectors_ = list(lexicon, "connectors");
  if (lexicon.contains("half")) half_forms_ = list(lexicon["half"], "forms");
  if (lexicon.contains("tenths")) {
    tenths_after_ = list(lexicon["tenths"], "after");
    tenths_blocked_after_ = list(lexicon["tenths"], "blocked_after");
    tenths_after_in_compound_ = list(lexicon["tenths"], "after_in_compound");
  }
  trailing_ = list(lexicon, "trailing");
  const auto section = [&](const char* key) { return lexicon.value(key, nlohmann::json::object()); };
  name_number_allowed_after_ = list(section("names_before_number"), "allowed_after");
  generic_suffixes_ = list(section("generic_suffixes"), "forms");
  generic_range_links_ = list(section("generic_suffixes"), "range_links");
  surnames_ = text::from_utf8(section("person_names").value("surnames", std::string()));
  alone_gates_ = parse_gates(section("fractions_alone").value("gates", nlohmann::json()));
  const auto money_after = section("fractions_alone").value("money_after", nlohmann::json::object());
  alone_money_after_ = list(money_after, "forms");
  alone_money_not_after_ = list(money_after, "not");
  tail_only_forms_ = list(section("dollars_with_cents"), "forms");
  tail_only_ends_before_ = list(section("dollars_with_cents"), "ends_before");
  gates_ = parse_gates(lexicon.value("gates", nlohmann::json()));
}

std::vector<Result> CurrencyModel::parse_sentence(const Sentence& sentence, const ParseContext& context) const {
  const UnitText t(sentence);
  const bool intervals = (context.options & kUnitIntervals) != 0;
  std::vector<NumberSpan> numbers = numbers_for_units(sentence);
  std::vector<RoughNumber> rough;
  if (intervals) rough = add_rough_numbers(t, numbers);
  std::vector<Finding> found;
  std::size_t covered = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i].start < covered) continue;
    if (auto f = after_number(t, numbers, i, covered)) {
      if (inside_idiom(t, f->start, f->end)) continue;
      covered = f->end;
      found.push_back(std::move(*f));
    }
  }
  add_bare_names(t, found);
  if (intervals) return interval_results(t, {numbers, rough, {}}, std::move(found), "currency");
  return sorted_results(t, std::move(found), "currency");
}

// `in_compound`: the form follows a larger unit of the amount (两蚊五毫),
// which is evidence of money of its own: the gate's in_compound one applies.
bool CurrencyModel::gate_allows(const UnitText& t, std::size_t form_start,
                                std::size_t form_end, const GateQuery& q, bool in_compound) const {
  auto it = gates_.find(std::u32string_view(t.lowered).substr(form_start, form_end - form_start));
  if (it == gates_.end()) return true;
  const Gate& gate = in_compound && it->second.in_compound ? *it->second.in_compound : it->second;
  return gate_passes(gate, t, q);
}

// 五元三角, 50元6角三分, 两美元又三美分: numbers with falling sub-units of
// `currency` from `pos` on, below the sub-unit `last_fraction` (-1: the main
// unit) whose value is `last_scale`.
CurrencyModel::Tail CurrencyModel::add_fractions(const UnitText& t,
                                                 const std::vector<NumberSpan>& numbers, int currency,
                                                 std::size_t pos, int last_fraction,
                                                 std::string last_scale, std::string& value) const {
  Tail tail{pos, pos, std::move(last_scale)};
  for (;;) {
    // 两美元又三美分, 一元零五分 (the number finder may read 零五 as one number).
    int j = number_starting_at(numbers, pos);
    for (const auto& c : connectors_)
      if (j < 0 && t.lowered.compare(pos, c.size(), c) == 0) j = number_starting_at(numbers, pos + c.size());
    if (j < 0) return tail;
    const NumberSpan& n = numbers[j];
    auto m = fraction_forms_.longest_at(t, n.end, [&](int id) {
      return forms_[id].currency == currency && forms_[id].fraction > last_fraction;
    });
    if (!m || !gate_allows(t, n.end, n.end + m->length, {n.start, n.end, n.value, n.end + m->length}, true))
      return tail;
    const Form& form = forms_[m->id];
    const std::string& scale = currencies_[currency].fractions[form.fraction].scale;
    value = add_scaled(value, n.value, scale);
    last_fraction = form.fraction;
    pos = n.end + m->length;
    tail = Tail{pos, n.end, scale};
  }
}

// 十五块五, 两块二毛五: a single digit right after 块 or 毛 counts tenths of
// it, unless a classifier or a scale after it makes it a number of its own
// (三块五个, 三块五十). The digit is read from the text, as 五一 in 两块五一斤
// is no number of its own.
std::size_t CurrencyModel::add_tenths(const UnitText& t, std::size_t pos, std::string_view scale,
                                      std::string& value) const {
  if (pos >= t.size()) return pos;
  int digit = text::decimal_digit_value(t.folded[pos]);
  if (digit < 0 && is_han(t.folded[pos])) {
    auto v = t.sentence.value_of(pos, pos + 1);
    if (v && v->size() == 1) digit = (*v)[0] - '0';
  }
  if (digit < 1 || digit > 9) return pos;
  std::u32string_view rest = std::u32string_view(t.lowered).substr(pos + 1);
  if (starts_with_any(rest, tenths_blocked_after_) || (!rest.empty() && text::is_decimal_digit(rest[0])))
    return pos;
  value = add_scaled(value, std::string(1, static_cast<char>('0' + digit)), add_scaled("0", scale, "0.1"));
  return pos + 1;
}

// What follows the unit [unit_start, unit_end) of an amount: smaller
// sub-units, a digit of tenths, or (after the main unit only) a half; then
// 钱 (五块五毛钱). Returns where the amount ends.
std::size_t CurrencyModel::add_tail(const UnitText& t, const std::vector<NumberSpan>& numbers,
                                    int currency, std::size_t unit_start, std::size_t unit_end,
                                    int fraction, std::string scale, std::string& value) const {
  const Tail tail = add_fractions(t, numbers, currency, unit_end, fraction, scale, value);
  std::size_t end = tail.end;
  const std::size_t last_start = end == unit_end ? unit_start : tail.last_form_start;
  const std::u32string_view last = std::u32string_view(t.lowered).substr(last_start, end - last_start);
  const auto listed = [&](const std::vector<std::u32string>& forms) {
    return std::find(forms.begin(), forms.end(), last) != forms.end();
  };
  if (listed(tenths_after_) || (end > unit_end && listed(tenths_after_in_compound_)))
    end = add_tenths(t, end, end == unit_end ? scale : tail.last_scale, value);
  if (end == unit_end && fraction < 0) {
    for (const auto& half : half_forms_)
      if (t.lowered.compare(end, half.size(), half) == 0) {
        value = add_scaled(value, "5", "0.1");
        end += half.size();
        break;
      }
  }
  if (end > unit_end)
    for (const auto& word : trailing_)
      if (t.lowered.compare(end, word.size(), word) == 0) return end + word.size();
  return end;
}

// 三毛五, 三角五分, 两毫五仙: sub-units with nothing of the main unit before
// them, more than one named, are an amount of the main currency (0.35 yuan).
std::optional<Finding> CurrencyModel::fractions_alone(const UnitText& t,
                                                      const std::vector<NumberSpan>& numbers,
                                                      const NumberSpan& n, std::size_t u) const {
  auto m = fraction_forms_.longest_at(t, u);
  if (!m) return std::nullopt;
  const Form& form = forms_[m->id];
  const Currency& c = currencies_[form.currency];
  const std::string& scale = c.fractions[form.fraction].scale;
  std::string value = add_scaled("0", n.value, scale);
  const std::size_t end = add_tail(t, numbers, form.currency, u, u + m->length, form.fraction, scale, value);
  if (end == u + m->length) return std::nullopt;
  return Finding{n.start, end, std::move(value), c.unit, c.iso};
}

// 找了我三毛, 四角: one sub-unit after a number, in its own unit, where the
// lexicon's fractions_alone gate finds money talked about nearby (三毛 alone
// is as often a writer's name).
std::optional<Finding> CurrencyModel::fraction_alone(const UnitText& t, const NumberSpan& n, std::size_t u) const {
  if (!n.integer || (!n.value.empty() && n.value[0] == '-')) return std::nullopt;
  auto m = fraction_forms_.longest_at(t, u);
  if (!m) return std::nullopt;
  const std::size_t end = u + m->length;
  auto it = alone_gates_.find(std::u32string_view(t.lowered).substr(u, m->length));
  const GateQuery q{n.start, n.end, n.value, end};
  if (it == alone_gates_.end() || !gate_allows(t, u, end, q)) return std::nullopt;
  const std::u32string_view rest = std::u32string_view(t.lowered).substr(end);
  const bool some_more = starts_with_any(rest, alone_money_after_) && !starts_with_any(rest, alone_money_not_after_);
  if (!some_more && !gate_passes(it->second, t, q)) return std::nullopt;
  const Form& form = forms_[m->id];
  const Fraction& fraction = currencies_[form.currency].fractions[form.fraction];
  std::string value = fraction.standalone_factor == "1" ? n.value : add_scaled("0", n.value, fraction.standalone_factor);
  return Finding{n.start, end, std::move(value), fraction.unit, ""};
}

// 人民币250, 美金五十。: the number after a currency's name ends the phrase,
// or a word of names_before_number follows (人民币250左右); not 人民币5年来,
// 美元10%.
bool CurrencyModel::number_ends_amount(const UnitText& t, const NumberSpan& n) const {
  if (n.end >= t.size()) return true;
  const char32_t c = t.lowered[n.end];
  static constexpr std::u32string_view kNotAmount = U"%‰％℃°/:×";
  if (kNotAmount.find(c) != std::u32string_view::npos || is_ascii_letter(c)) return false;
  if (!is_han(c)) return true;
  return starts_with_any(std::u32string_view(t.lowered).substr(n.end), name_number_allowed_after_);
}

// 李四人民币, 王五美元: one Chinese digit right after a common surname.
bool CurrencyModel::person_name_before(const UnitText& t, const NumberSpan& n) const {
  return n.end == n.start + 1 && n.chinese && n.start > 0 &&
         surnames_.find(t.folded[n.start - 1]) != std::u32string::npos;
}

// $20 is money; $A$1, $D$2, $2:$3 and [$€-407] are spreadsheet references
// and format codes: the symbol must not be glued to a word or a reference
// before it, the number must carry no sign, and no reference may go on after it.
bool CurrencyModel::symbol_stands_alone(const UnitText& t, std::size_t symbol_start,
                                        const NumberSpan& n) {
  static constexpr std::u32string_view kReferenceMarks = U"$:.!#'_";
  const auto is_word = [](char32_t c) { return is_ascii_letter(c) || (c >= U'0' && c <= U'9'); };
  if (symbol_start > 0) {
    const char32_t before = t.folded[symbol_start - 1];
    if (is_word(before) || kReferenceMarks.find(before) != std::u32string_view::npos) return false;
  }
  const char32_t first = t.folded[n.start];
  if (first == U'-' || first == U'+' || first == U'负') return false;
  if (n.end < t.size()) {
    const char32_t after = t.folded[n.end];
    if (is_word(after) || after == U':' || after == U'$') return false;
  }
  return true;
}

std::optional<Finding> CurrencyModel::after_number(const UnitText& t,
                                                   const std::vector<NumberSpan>& numbers,
                                                   std::size_t index, std::size_t not_before) const {
  const NumberSpan& n = numbers[index];
  const std::size_t u = unit_start_after(t, n);
  const auto m = after_number_.longest_at(t, u);
  const std::size_t q = skip_gap_back(t, n.start);
  if (auto f = fractions_alone(t, numbers, n, u)) return f;
  // 五元三分四角: a sub-unit glued to the amount before it is no amount of its
  // own, as sub-units only fall.
  if (!m && !(not_before > 0 && n.start == not_before))
    if (auto f = fraction_alone(t, n, u)) return f;
  if (m) {
    const Form& form = forms_[m->id];
    const std::size_t unit_end = u + m->length;
    const std::u32string_view written = std::u32string_view(t.lowered).substr(u, m->length);
    if (form.kind == Kind::kName && person_name_before(t, n)) return std::nullopt;
    if (form.kind == Kind::kStandalone) {
      if (!gate_allows(t, u, unit_end, {n.start, n.end, n.value, unit_end})) return std::nullopt;
      const Fraction& fraction = currencies_[form.currency].fractions[form.fraction];
      std::string value = fraction.standalone_factor == "1" ? n.value : add_scaled("0", n.value, fraction.standalone_factor);
      return Finding{n.start, unit_end, std::move(value), fraction.unit, ""};
    }
    std::string value = n.value;
    std::size_t end = add_tail(t, numbers, form.currency, u, unit_end, -1, "1", value);
    const bool tail_only = std::find(tail_only_forms_.begin(), tail_only_forms_.end(), written) != tail_only_forms_.end();
    if (tail_only) {
      // 八個半, 兩個三: dollars only with cents, ending the phrase, where money is talked about.
      const std::u32string_view rest = std::u32string_view(t.lowered).substr(end);
      if (end == unit_end || !gate_allows(t, u, unit_end, {n.start, n.end, n.value, unit_end}) ||
          (!rest.empty() && (is_han(rest[0]) || is_ascii_letter(rest[0])) && !starts_with_any(rest, tail_only_ends_before_)))
        return std::nullopt;
    }
    // A combined amount is money whatever the main unit's gate says.
    if (end == unit_end && !gate_allows(t, u, unit_end, {n.start, n.end, n.value, unit_end}))
      return std::nullopt;
    int currency = form.currency;
    std::size_t start = n.start;
    if (auto before = before_number_.longest_ending_at(t, q); before && q - before->length >= not_before) {
      const Form& named = forms_[before->id];
      // 港币100元: the generic 元 counts the currency named before it.
      if (named.currency != currency && named.kind == Kind::kName && form.kind == Kind::kSuffix &&
          std::find(generic_suffixes_.begin(), generic_suffixes_.end(), written) != generic_suffixes_.end())
        currency = named.currency;
      if (named.currency == currency) start = q - before->length;
    } else if (form.kind == Kind::kSuffix && index > 0 &&
               std::find(generic_suffixes_.begin(), generic_suffixes_.end(), written) != generic_suffixes_.end()) {
      // 港币100至200元: the name before the range's first number.
      const NumberSpan& first = numbers[index - 1];
      std::u32string_view link = std::u32string_view(t.lowered).substr(first.end, q - first.end);
      for (const auto& suffix : generic_suffixes_)  // 港币100元至200元
        if (link.size() > suffix.size() && link.starts_with(suffix)) {
          link.remove_prefix(suffix.size());
          break;
        }
      const std::size_t p = skip_gap_back(t, first.start);
      if (std::find(generic_range_links_.begin(), generic_range_links_.end(), link) != generic_range_links_.end())
        if (auto name = before_number_.longest_ending_at(t, p); name && forms_[name->id].kind == Kind::kName)
          currency = forms_[name->id].currency;
    }
    const bool generic = std::find(generic_suffixes_.begin(), generic_suffixes_.end(), written) != generic_suffixes_.end();
    // 8亿元人民币; 12元港币: the generic 元 before a name counts the currency it names.
    if (auto again = names_.longest_at(t, end, [&](int id) {
          return forms_[id].currency == currency || (generic && form.kind == Kind::kSuffix && start == n.start);
        })) {
      currency = forms_[again->id].currency;
      end += again->length;
    }
    const Currency& c = currencies_[currency];
    return Finding{start, end, std::move(value), c.unit, c.iso};
  }
  // $20, ￥300, USD 100, 人民币250: a symbol, code or name before the number.
  // A name before a number that goes on (人民币5年来) says nothing about it.
  if (auto before = before_number_.longest_ending_at(t, q); before && q - before->length >= not_before) {
    const Form& form = forms_[before->id];
    if ((form.kind == Kind::kSymbol && symbol_stands_alone(t, q - before->length, n)) ||
        form.kind == Kind::kCode || (form.kind == Kind::kName && number_ends_amount(t, n))) {
      const Currency& c = currencies_[form.currency];
      return Finding{q - before->length, n.end, n.value, c.unit, c.iso};
    }
  }
  return std::nullopt;
}

// 人民币 美元: currency names outside any amount, with a null value.
void CurrencyModel::add_bare_names(const UnitText& t, std::vector<Finding>& found) const {
  std::vector<std::pair<std::size_t, std::size_t>> taken;
  for (const Finding& f : found) taken.emplace_back(f.start, f.end);
  std::sort(taken.begin(), taken.end());
  std::size_t next_taken = 0;
  for (std::size_t pos = 0; pos < t.size();) {
    while (next_taken < taken.size() && taken[next_taken].second <= pos) ++next_taken;
    if (next_taken < taken.size() && taken[next_taken].first <= pos) {
      pos = taken[next_taken].second;
      continue;
    }
    auto m = names_.longest_at(t, pos);
    const std::size_t limit = next_taken < taken.size() ? taken[next_taken].first : t.size();
    if (m && pos + m->length <= limit &&
        gate_allows(t, pos, pos + m->length, {pos, pos, "", pos + m->length})) {
      const Currency& c = currencies_[forms_[m->id].currency];
      found.push_back(Finding{pos, pos + m->length, std::nullopt, c.unit, c.iso});
      pos += m->length;
    } else {
      ++pos;
    }
  }
}

}  // namespace tavin::zh::unit
