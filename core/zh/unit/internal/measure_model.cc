#include "core/zh/unit/internal/measure_model.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/text/utf.h"
#include "core/zh/unit/internal/amount.h"
#include "core/zh/unit/internal/interval.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh::unit {

MeasureModel::MeasureModel(std::string_view lexicon_json, std::string type_name)
    : type_name_(std::move(type_name)) {
  const auto lexicon = nlohmann::json::parse(lexicon_json);
  std::set<std::u32string> exact;
  for (const auto& f : lexicon.value("exact_case", std::vector<std::string>{}))
    exact.insert(text::from_utf8(f));
  for (const auto& u : lexicon["units"]) {
    const int id = static_cast<int>(entries_.size());
    entries_.push_back(Entry{u["unit"].get<std::string>(), u.value("bare", false)});
    has_bare_ = has_bare_ || entries_.back().bare;
    for (const auto& f : u["forms"]) {
      std::u32string form = text::from_utf8(f.get<std::string>());
      units_.add(form, id, exact.count(form) > 0);
    }
  }
  gates_ = parse_gates(lexicon.value("gates", nlohmann::json()));
  for (const auto& p : lexicon.value("prefixes", nlohmann::json::array())) {
    const int id = static_cast<int>(prefixes_.size());
    prefixes_.push_back(Prefix{p["unit"].get<std::string>(), read_forms(p["then"])});
    for (const auto& form : read_forms(p["forms"])) prefix_forms_.add(form, id, false);
  }
  for (const auto& form : read_forms(lexicon.value("numeral_units", nlohmann::json())))
    numeral_units_.insert(form);
  negative_prefixes_ = read_forms(lexicon.value("negative_prefixes", nlohmann::json()));
  for (const auto& tail : lexicon.value("tails", nlohmann::json::array()))
    tails_.push_back(Tail{read_forms(tail["after"]), tail["max_digits"].get<std::size_t>(),
                          read_forms(tail.value("allowed_after", nlohmann::json()))});
  if (lexicon.contains("half")) {
    half_forms_ = read_forms(lexicon["half"]["forms"]);
    half_blocked_after_ = read_forms(lexicon["half"].value("blocked_after", nlohmann::json()));
  }
}

std::vector<Result> MeasureModel::parse_sentence(const Sentence& sentence, const ParseContext& context) const {
  const UnitText t(sentence);
  const bool intervals = (context.options & kUnitIntervals) != 0;
  std::vector<NumberSpan> numbers = numbers_for_units(sentence);
  std::vector<RoughNumber> rough;
  if (intervals) rough = add_rough_numbers(t, numbers);
  std::vector<Finding> found;
  std::size_t covered = 0;
  for (const NumberSpan& n : numbers) {
    if (n.start < covered || after_money_mark(t, n)) continue;
    if (auto f = after_number(t, n, covered)) {
      covered = f->end;
      found.push_back(std::move(*f));
    }
  }
  if (has_bare_) add_bare(t, found);
  if (intervals) return interval_results(t, {numbers, rough, negative_prefixes_}, std::move(found), type_name_);
  return sorted_results(t, std::move(found), type_name_);
}

bool MeasureModel::passes_gate(const UnitText& t, std::size_t unit_start,
                               const FormTable::Match& m, const GateQuery& q) const {
  const std::u32string_view s = m.exact_case ? t.folded : t.lowered;
  auto it = gates_.find(s.substr(unit_start, m.length));
  return it == gates_.end() || gate_passes(it->second, t, q);
}

// The unit after number `n`: either at its end (past any spaces), or starting
// at its last one or two characters when the unit runs on past the number
// (12千米: the unit 千米 takes back the 千 of 12千) or is itself a numeral
// (三十两: thirty taels, as no numeral ends in 十两). The one reaching further
// wins; on a tie, the one that takes characters back.
std::optional<MeasureModel::Candidate> MeasureModel::unit_candidate(const UnitText& t,
                                                                    const NumberSpan& n) const {
  std::optional<Candidate> best;
  const std::size_t lowest = std::max(n.start + 1, n.end >= 2 ? n.end - 2 : 0);
  for (std::size_t p = n.end - 1; p >= lowest && p < n.end; --p) {
    auto m = units_.longest_at(t, p);
    if (!m || p + m->length < n.end) continue;
    if (p + m->length == n.end &&
        !numeral_units_.count(std::u32string(t.lowered.substr(p, m->length))))
      continue;
    auto value = t.sentence.value_of(n.start, p);
    if (!value || !passes_gate(t, p, *m, {n.start, p, *value, p + m->length})) continue;
    if (!best || p + m->length > best->unit_end)
      best = Candidate{p, p + m->length, m->id, std::move(*value)};
  }
  const std::size_t u = unit_start_after(t, n);
  if (auto m = units_.longest_at(t, u)) {
    if ((!best || u + m->length > best->unit_end) &&
        passes_gate(t, u, *m, {n.start, n.end, n.value, u + m->length}))
      best = Candidate{u, u + m->length, m->id, n.value};
  }
  return best;
}

std::optional<Finding> MeasureModel::after_number(const UnitText& t, const NumberSpan& n,
                                                  std::size_t not_before) const {
  Finding f;
  f.start = n.start;
  // 华氏温度98.6度: the prefix decides the scale, and a bare 度 after it needs no context.
  const std::size_t q = skip_gap_back(t, n.start);
  const auto prefix = prefix_forms_.longest_ending_at(t, q);
  const std::size_t u = unit_start_after(t, n);
  if (prefix && q - prefix->length >= not_before) {
    const Prefix& p = prefixes_[prefix->id];
    for (const auto& then : p.then) {
      if (t.lowered.compare(u, then.size(), then) != 0) continue;
      f = Finding{q - prefix->length, u + then.size(), n.value, p.unit, ""};
      break;
    }
  }
  if (f.unit.empty()) {
    auto c = unit_candidate(t, n);
    if (!c) return std::nullopt;
    f = Finding{n.start, c->unit_end, std::move(c->value), entries_[c->entry].unit, ""};
    f.end = add_tail(t, c->unit_start, c->unit_end, *f.value);
  }
  // 两米半 is 2.5 m; 三米半导体 has no half in it.
  std::u32string_view rest = std::u32string_view(t.lowered).substr(f.end);
  for (const auto& half : half_forms_) {
    if (rest.substr(0, half.size()) != half) continue;
    if (starts_with_any(rest.substr(half.size()), half_blocked_after_)) break;
    f.value = add_scaled(*f.value, "5", "0.1");
    f.end += half.size();
    break;
  }
  for (const auto& neg : negative_prefixes_) {
    if (f.start < neg.size() + not_before) continue;
    if (t.lowered.compare(f.start - neg.size(), neg.size(), neg) != 0) continue;
    f.start -= neg.size();
    f.value = negated(*f.value);
    break;
  }
  return f;
}

// 1米75: up to `max_digits` digits right after the unit, with nothing after
// them that would make them a number of their own. Returns the new end.
std::size_t MeasureModel::add_tail(const UnitText& t, std::size_t unit_start,
                                   std::size_t unit_end, std::string& value) const {
  const std::u32string_view unit = std::u32string_view(t.lowered).substr(unit_start, unit_end - unit_start);
  for (const Tail& tail : tails_) {
    if (std::find(tail.after.begin(), tail.after.end(), unit) == tail.after.end()) continue;
    std::string digits;
    std::size_t end = unit_end;
    while (end < t.size() && digits.size() < tail.max_digits + 1) {
      int d = text::decimal_digit_value(t.folded[end]);
      if (d < 0 && is_han(t.folded[end])) {
        auto v = t.sentence.value_of(end, end + 1);
        if (v && v->size() == 1) d = (*v)[0] - '0';
      }
      if (d < 0) break;
      digits.push_back(static_cast<char>('0' + d));
      ++end;
    }
    if (digits.empty() || digits.size() > tail.max_digits) return unit_end;
    std::u32string_view rest = std::u32string_view(t.lowered).substr(end);
    if (!rest.empty() && (is_han(rest[0]) || is_ascii_letter(rest[0])) &&
        !starts_with_any(rest, tail.allowed_after))
      return unit_end;
    value = add_scaled(value, digits, digits.size() == 1 ? "0.1" : "0.01");
    return end;
  }
  return unit_end;
}

// Units that the lexicon lets stand alone (摄氏度, °C), wherever no finding
// already covers them.
void MeasureModel::add_bare(const UnitText& t, std::vector<Finding>& found) const {
  std::vector<std::pair<std::size_t, std::size_t>> taken;
  for (const Finding& f : found) taken.emplace_back(f.start, f.end);
  std::sort(taken.begin(), taken.end());
  std::size_t next_taken = 0;
  const auto bare = [&](int id) { return entries_[id].bare; };
  for (std::size_t pos = 0; pos < t.size();) {
    while (next_taken < taken.size() && taken[next_taken].second <= pos) ++next_taken;
    if (next_taken < taken.size() && taken[next_taken].first <= pos) {
      pos = taken[next_taken].second;
      continue;
    }
    auto m = units_.longest_at(t, pos, bare);
    const std::size_t limit = next_taken < taken.size() ? taken[next_taken].first : t.size();
    if (m && pos + m->length <= limit &&
        !(is_ascii_letter(t.lowered[pos]) && pos > 0 && is_ascii_letter(t.lowered[pos - 1]))) {
      found.push_back(Finding{pos, pos + m->length, std::nullopt, entries_[m->id].unit, ""});
      pos += m->length;
    } else {
      ++pos;
    }
  }
}

}  // namespace tavin::zh::unit
