#include "core/zh/unit/internal/measure_model.h"

#include <algorithm>
#include <set>
#include <stdexcept>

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
      if (form.size() > 1 && (form[0] == U'个' || form[0] == U'個')) forms_after_ge_[form.substr(1)] = entries_.back().unit;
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
  compound_of_entry_.assign(entries_.size(), -1);
  const auto entries_of = [&](const std::string& unit) {
    std::vector<int> ids;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].unit == unit) ids.push_back(static_cast<int>(i));
    if (ids.empty()) throw std::runtime_error("compound names no unit of the lexicon: " + unit);
    return ids;
  };
  const auto units = lexicon["units"];
  for (const auto& c : lexicon.value("compounds", nlohmann::json::object()).value("pairs", nlohmann::json::array())) {
    Compound compound;
    if (c.contains("smaller")) {
      compound.per_larger = c["per_larger"].get<std::string>();
      compound.in_smaller = c.value("in", std::string("larger")) == "smaller";
      if (!compound.in_smaller) {
        // The value stays a decimal of the larger unit only where the smaller one is a power of ten of it.
        if (compound.per_larger.find_first_not_of('0', 1) != std::string::npos || compound.per_larger[0] != '1')
          throw std::runtime_error("compound in the larger unit needs a power of ten: " + compound.per_larger);
        compound.scale = "0." + std::string(compound.per_larger.size() - 2, '0') + "1";
      }
      const std::vector<int> smaller = entries_of(c["smaller"].get<std::string>());
      for (int id : smaller)
        for (const auto& f : units[id]["forms"]) {
          std::u32string form = text::from_utf8(f.get<std::string>());
          compound.smaller.add(form, id, exact.count(form) > 0);
        }
      // Forms the smaller unit has only inside a compound (两岁三个月: 个月 alone is no age).
      for (const auto& form : read_forms(c.value("smaller_forms", nlohmann::json())))
        compound.smaller.add(form, smaller.front(), false);
    }
    if (c.contains("digits")) {
      const auto& d = c["digits"];
      if (compound.in_smaller) throw std::runtime_error("digits after a compound in the smaller unit");
      compound.max_digits = d["max"].get<std::size_t>();
      compound.digits_after = read_forms(d.value("after", nlohmann::json()));
      compound.digits_allowed_after = read_forms(d.value("allowed_after", nlohmann::json()));
    }
    if (c.contains("without_number")) {
      const auto& w = c["without_number"];
      std::u32string first;
      for (const auto& d : read_forms(w["first_digits"])) first += d;
      without_number_.push_back(WithoutNumber{read_forms(w["forms"]), first, parse_gate(w["gate"])});
    }
    for (int id : entries_of(c["larger"].get<std::string>()))
      compound_of_entry_[id] = static_cast<int>(compounds_.size());
    compounds_.push_back(std::move(compound));
  }
  for (const WithoutNumber& w : without_number_)
    for (const auto& form : w.forms) extra_triggers_.add(form.front());
  extra_triggers_.add_all(half_characters());
  if (lexicon.contains("half")) {
    half_forms_ = read_forms(lexicon["half"]["forms"]);
    half_blocked_after_ = read_forms(lexicon["half"].value("blocked_after", nlohmann::json()));
  }
}

std::vector<Result> MeasureModel::parse_sentence(const Sentence& sentence, const ParseContext& context) const {
  const UnitText t(sentence);
  const bool intervals = (context.options & kUnitIntervals) != 0;
  std::vector<NumberSpan> numbers = numbers_with_extras(t);
  std::vector<RoughNumber> rough;
  if (intervals) rough = add_rough_numbers(t, numbers);
  std::vector<Finding> found;
  std::size_t covered = 0;
  for (const NumberSpan& n : numbers) {
    if (n.start < covered || after_money_mark(t, n)) continue;
    if (auto f = after_number(t, n, covered)) {
      if (inside_idiom(t, f->start, f->end)) continue;
      if (n.start == n.end && f->value == n.value) continue;  // 米 with no digits after it
      covered = f->end;
      found.push_back(std::move(*f));
    }
  }
  if (has_bare_) add_bare(t, found);
  if (intervals) return interval_results(t, {numbers, rough, negative_prefixes_}, std::move(found), type_name_);
  return sorted_results(t, std::move(found), type_name_);
}

// The numbers of the sentence's scan, and the counts the scan leaves out
// because they are numbers only before a unit: 半升 (the scan reads 半 only
// before a counter or a time) and the heights of 米七五.
std::vector<NumberSpan> MeasureModel::numbers_with_extras(const UnitText& t) const {
  std::vector<NumberSpan> numbers = numbers_for_units(t.sentence);
  // One pass over the characters that open these rules; most sentences hold none.
  if (!extra_triggers_.any_in(t.folded)) return numbers;
  std::size_t pos = extra_triggers_.find_in(t.folded, 0);
  // 大半斤 is most of a jin: a lone 半 of the scan ending a word counts nothing either.
  std::erase_if(numbers, [&](const NumberSpan& n) {
    return n.end == n.start + 1 && is_half(t.folded[n.start]) && !half_may_count(t, n.start);
  });
  std::vector<NumberSpan> extras;
  const auto covered_by_scan = [&](std::size_t p) {
    auto it = std::upper_bound(numbers.begin(), numbers.end(), p,
                               [](std::size_t q, const NumberSpan& n) { return q < n.start; });
    return it != numbers.begin() && std::prev(it)->end > p;
  };
  for (; pos < t.size(); pos = extra_triggers_.find_in(t.folded, pos + 1)) {
    // 半升: half of the unit right after it.
    if (is_half(t.folded[pos]) && pos + 1 < t.size() && half_may_count(t, pos) && !covered_by_scan(pos) &&
        units_.longest_at(t, pos + 1))
      extras.push_back(NumberSpan{pos, pos + 1, "0.5", true, false});
    // 米七五: an empty span of value 1 before the unit, so that the finding starts at the unit.
    for (const WithoutNumber& w : without_number_) {
      for (const auto& form : w.forms) {
        if (t.lowered.compare(pos, form.size(), form) != 0) continue;
        const std::size_t after = pos + form.size();
        if (after >= t.size() || w.first_digits.find(t.lowered[after]) == std::u32string::npos) continue;
        if (pos > 0 && (covered_by_scan(pos - 1) || text::decimal_digit_value(t.folded[pos - 1]) >= 0))
          continue;
        if (gate_passes(w.gate, t, {pos, pos, "1", after}) && !(pos > 0 && t.sentence.value_of(pos - 1, pos)))
          extras.push_back(NumberSpan{pos, pos, "1", true});
      }
    }
  }
  if (extras.empty()) return numbers;
  numbers.insert(numbers.end(), extras.begin(), extras.end());
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const NumberSpan& a, const NumberSpan& b) { return a.start < b.start; });
  return numbers;
}

const Gate* MeasureModel::gate_of(const UnitText& t, std::size_t unit_start,
                                  const FormTable::Match& m) const {
  const std::u32string_view s = m.exact_case ? t.folded : t.lowered;
  auto it = gates_.find(s.substr(unit_start, m.length));
  return it == gates_.end() ? nullptr : &it->second;
}

MeasureModel::GateResult MeasureModel::passes_gate(const UnitText& t, std::size_t unit_start,
                                                   const FormTable::Match& m,
                                                   const GateQuery& q) const {
  const Gate* gate = gate_of(t, unit_start, m);
  if (!gate || gate_passes(*gate, t, q)) return GateResult::kPass;
  if (gate->in_compound && gate_passes(*gate->in_compound, t, q)) return GateResult::kOnlyInCompound;
  return GateResult::kFail;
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
    if (!value) continue;
    const GateResult gate = passes_gate(t, p, *m, {n.start, p, *value, p + m->length});
    if (gate == GateResult::kFail) continue;
    if (!best || p + m->length > best->unit_end)
      best = Candidate{p, p + m->length, m->id, std::move(*value), gate == GateResult::kOnlyInCompound};
  }
  const std::size_t u = unit_start_after(t, n);
  if (auto m = units_.longest_at(t, u); m && (!best || u + m->length > best->unit_end)) {
    const GateResult gate = passes_gate(t, u, *m, {n.start, n.end, n.value, u + m->length});
    if (gate != GateResult::kFail)
      best = Candidate{u, u + m->length, m->id, n.value, gate == GateResult::kOnlyInCompound};
  }
  // 三个半月大: the count, 个 and 半 before a unit that 个 opens (个月大).
  if (!best && !forms_after_ge_.empty() && n.integer && u + 2 < t.size() &&
      (t.lowered[u] == U'个' || t.lowered[u] == U'個') && is_half(t.lowered[u + 1])) {
    if (auto m = units_.longest_at(t, u + 2)) {
      auto it = forms_after_ge_.find(t.lowered.substr(u + 2, m->length));
      const std::size_t end = u + 2 + m->length;
      if (it != forms_after_ge_.end() && it->second == entries_[m->id].unit &&
          passes_gate(t, u + 2, *m, {n.start, n.end, n.value, end}) == GateResult::kPass)
        best = Candidate{u + 2, end, m->id, add_scaled(n.value, "5", "0.1"), false};
    }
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
    if (add_compound(t, c->unit_start, c->entry, f) == 0 && c->needs_compound) return std::nullopt;
  } else {
    add_compound(t, f.end, -1, f);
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

// 四斤二两, 一丈二尺三寸, 5'11": counts of ever smaller units after the
// unit of `entry` (-1: none, only the half), each less than one of the unit
// before it; then 1米75 (the digits after a unit the decimals of it) or a
// trailing 半 (两米半, 五尺三寸半: half the last unit named).
int MeasureModel::add_compound(const UnitText& t, std::size_t unit_start, int entry,
                               Finding& f) const {
  int taken = 0;
  std::string scale = "1";  // the last unit named, in the unit of the value
  std::u32string_view form = std::u32string_view(t.lowered).substr(unit_start, f.end - unit_start);
  for (int ci = entry < 0 ? -1 : compound_of_entry_[entry]; ci >= 0;) {
    const Compound& c = compounds_[ci];
    const std::size_t p = skip_gap(t, f.end);
    bool found = false;
    // The count of the smaller unit: one to three characters (二, 11, 十一).
    for (std::size_t k = p + 1; c.per_larger.size() && k <= p + 3 && k < t.size() && !found; ++k) {
      auto m = c.smaller.longest_at(t, k);
      if (!m) continue;
      auto v = t.sentence.value_of(p, k);
      if (!v || v->find_first_not_of("0123456789") != std::string::npos ||
          std::stod(*v) >= std::stod(c.per_larger))
        continue;
      // 五尺三寸金莲: the smaller unit's own word after it still counts.
      if (const Gate* g = gate_of(t, k, *m);
          g && starts_with_any(std::u32string_view(t.lowered).substr(k + m->length), g->blocked_after))
        continue;
      if (c.in_smaller) {
        f.value = add_scaled(*v, *f.value, c.per_larger);
        f.unit = entries_[m->id].unit;
      } else {
        scale = add_scaled("0", scale, c.scale);
        f.value = add_scaled(*f.value, *v, scale);
      }
      form = std::u32string_view(t.lowered).substr(k, m->length);
      f.end = k + m->length;
      ++taken;
      found = true;
      ci = c.in_smaller ? -1 : compound_of_entry_[m->id];
    }
    if (found) continue;
    if (c.max_digits > 0 && add_digits(t, c, form, scale, f)) return taken + 1;
    break;
  }
  // 两米半 is 2.5 m; 三米半导体 has no half in it.
  std::u32string_view rest = std::u32string_view(t.lowered).substr(f.end);
  for (const auto& half : half_forms_) {
    if (rest.substr(0, half.size()) != half) continue;
    if (starts_with_any(rest.substr(half.size()), half_blocked_after_)) break;
    f.value = add_scaled(*f.value, "5", add_scaled("0", scale, "0.1"));
    f.end += half.size();
    break;
  }
  return taken;
}

// 1米75, 三斤二: up to `max_digits` digits right after the unit, with nothing
// after them that would make them a number of their own. Returns whether it took them.
bool MeasureModel::add_digits(const UnitText& t, const Compound& c, std::u32string_view unit_form,
                              const std::string& scale, Finding& f) const {
  if (!c.digits_after.empty() &&
      std::find(c.digits_after.begin(), c.digits_after.end(), unit_form) == c.digits_after.end())
    return false;
  std::string digits;
  std::size_t end = f.end;
  while (end < t.size() && digits.size() < c.max_digits + 1) {
    int d = text::decimal_digit_value(t.folded[end]);
    if (d < 0 && is_han(t.folded[end])) {
      auto v = t.sentence.value_of(end, end + 1);
      if (v && v->size() == 1) d = (*v)[0] - '0';
    }
    if (d < 0) break;
    digits.push_back(static_cast<char>('0' + d));
    ++end;
  }
  if (digits.empty() || digits.size() > c.max_digits) return false;
  std::u32string_view rest = std::u32string_view(t.lowered).substr(end);
  if (!rest.empty() && (is_han(rest[0]) || is_ascii_letter(rest[0])) &&
      !starts_with_any(rest, c.digits_allowed_after))
    return false;
  std::string place = scale;
  for (std::size_t i = 0; i < digits.size(); ++i) place = add_scaled("0", place, "0.1");
  f.value = add_scaled(*f.value, digits, place);
  f.end = end;
  return true;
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
