#include "core/entity/entity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/entity/internal/units.h"
#include "core/text/utf.h"
#include "core/zh/datetime/datetime_type.h"
#include "core/zh/engine.h"
#include "core/zh/number/number_extractor.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::entity {

namespace {

constexpr std::array<std::string_view, kKindCount> kKindNames = {
    "money", "temperature", "age", "dimension", "percentage", "ordinal", "number",
    "datetime", "date", "time", "duration", "set",
};

// The double of a decimal the engine wrote ("-5", "0.333333333333333",
// "1.5E+20"), or nullopt when it is none.
std::optional<double> to_double(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

Bound number_bound(std::string_view value, bool closed) {
  return Bound{std::string(value), to_double(value), closed};
}

// Reads interval notation "[100,200)", "(,5]", "[100,)" into e's bounds;
// false when `s` is none.
bool read_interval(std::string_view s, Entity& e) {
  if (s.size() < 3 || (s.front() != '[' && s.front() != '(') || (s.back() != ']' && s.back() != ')')) return false;
  const std::size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view low = s.substr(1, comma - 1), high = s.substr(comma + 1, s.size() - comma - 2);
  e.range = true;
  e.from = low.empty() ? std::nullopt : std::optional<Bound>(number_bound(low, s.front() == '['));
  e.to = high.empty() ? std::nullopt : std::optional<Bound>(number_bound(high, s.back() == ']'));
  return e.from || e.to;
}

Entity base_of(const zh::Result& r, Kind kind) {
  Entity e;
  e.kind = kind;
  e.offset = r.start;
  e.length = r.end + 1 - r.start;
  return e;
}

// A number, ordinal or percentage: {"value": "3"} or {"value": "50%"}.
std::optional<Entity> from_number(const zh::Result& r, Kind kind) {
  const std::string* value = r.resolution.find("value");
  if (value == nullptr) return std::nullopt;
  Entity e = base_of(r, kind);
  std::string v = *value;
  if (kind == Kind::percentage) {
    e.unit = "%";
    if (v.ends_with("%")) v.pop_back();
  }
  e.number = to_double(v);
  if (!e.number) return std::nullopt;
  e.value = std::move(v);
  return e;
}

// A number range: {"value": "[30,40)"}.
std::optional<Entity> from_number_range(const zh::Result& r) {
  const std::string* value = r.resolution.find("value");
  Entity e = base_of(r, Kind::number);
  if (value == nullptr || !read_interval(*value, e)) return std::nullopt;
  return e;
}

// Money, age, temperature or dimension: {"value", "unit"[, "isoCurrency"]}
// with, for ranges, "from" and "to" or "Mod" and "interval".
std::optional<Entity> from_unit(const zh::Result& r, Kind kind) {
  Entity e = base_of(r, kind);
  const std::string* unit = r.resolution.find("unit");
  if (unit == nullptr) return std::nullopt;
  const UnitName* name = nullptr;
  switch (kind) {
    case Kind::money: {
      const std::string* iso = r.resolution.find("isoCurrency");
      e.unit = iso && !iso->empty() ? *iso : *unit;
      break;
    }
    case Kind::temperature: name = temperature_unit(*unit); break;
    case Kind::age: name = age_unit(*unit); break;
    default: name = dimension_unit(*unit); break;
  }
  if (kind != Kind::money) {
    e.unit = name ? name->symbol : *unit;
    if (name) e.quantity = name->quantity;
  }
  const std::string* mod = r.resolution.find("Mod");
  e.approx = mod && *mod == "approx";
  const std::string* from = r.resolution.find("from");
  const std::string* to = r.resolution.find("to");
  const std::string* interval = r.resolution.find("interval");
  if (interval && read_interval(*interval, e)) return e;
  if (from || to) {
    // Both ends written (3到5米): the range holds both.
    e.range = true;
    if (from) e.from = number_bound(*from, true);
    if (to) e.to = number_bound(*to, true);
    return e;
  }
  const std::string* value = r.resolution.find("value");
  if (value == nullptr) return std::nullopt;  // a currency's name alone is no amount
  e.number = to_double(*value);
  if (!e.number) return std::nullopt;
  e.value = *value;
  return e;
}

// "2020-01-16 15:00:00" in ISO 8601: "2020-01-16T15:00:00".
std::string iso_datetime(std::string s) {
  if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
  return s;
}

// The kind of a date-time result, from the type the model gave it; a range
// type gives its point's kind (daterange is a date).
std::optional<Kind> datetime_kind(zh::DateTimeType type) {
  using zh::DateTimeType;
  switch (type) {
    case DateTimeType::kDate:
    case DateTimeType::kDateRange: return Kind::date;
    case DateTimeType::kTime:
    case DateTimeType::kTimeRange: return Kind::time;
    case DateTimeType::kDateTime:
    case DateTimeType::kDateTimeRange: return Kind::datetime;
    case DateTimeType::kDuration: return Kind::duration;
    case DateTimeType::kSet: return Kind::set;
    case DateTimeType::kNone: break;
  }
  return std::nullopt;
}

// A date-time result: {"values": [{"timex", "type", "value" | "start", "end"[, "Mod"]}, ...]},
// of the kind its result type gives.
// The first value is taken: of a date the library reads two ways (1月3日 as
// this year's and next year's), the first is the nearer past one.
std::optional<Entity> from_datetime(const zh::Result& r) {
  const zh::Value* values = r.resolution.entry("values");
  if (values == nullptr || values->list() == nullptr || values->list()->empty()) return std::nullopt;
  const zh::Value::Map* v = values->list()->front().map();
  if (v == nullptr) return std::nullopt;
  auto get = [&](std::string_view key) -> const std::string* {
    const zh::Value* x = zh::find_entry(*v, key);
    return x ? x->string() : nullptr;
  };
  const std::string* timex = get("timex");
  const std::optional<Kind> kind_of_type = datetime_kind(r.datetime_type);
  if (!kind_of_type) return std::nullopt;
  const Kind kind = *kind_of_type;
  const bool range = zh::is_range(r.datetime_type);
  Entity e = base_of(r, kind);
  e.range = range;
  if (timex) e.timex = *timex;
  const std::string* mod = get("Mod");
  e.approx = mod && *mod == "approx";
  if (range) {
    const std::string* start = get("start");
    const std::string* end = get("end");
    if (start == nullptr && end == nullptr) return std::nullopt;
    if (start) e.from = Bound{iso_datetime(*start), std::nullopt, true};
    if (end) e.to = Bound{iso_datetime(*end), std::nullopt, false};
    return e;
  }
  const std::string* value = get("value");
  if (kind == Kind::duration) {
    if (value == nullptr || timex == nullptr) return std::nullopt;
    e.value = *timex;
    e.number = to_double(*value);
    return e;
  }
  if (kind == Kind::set || value == nullptr || *value == "not resolved") {
    if (timex == nullptr) return std::nullopt;
    e.value = *timex;
    return e;
  }
  e.value = iso_datetime(*value);
  return e;
}

// The models an entity reads, with the kinds each gives.
enum class Reader { number, ordinal, percentage, number_range, money, age, temperature, dimension, datetime };

struct ModelUse {
  std::string_view model;
  Reader reader;
};

constexpr ModelUse kModels[] = {
    {"number", Reader::number},      {"ordinal", Reader::ordinal},          {"percentage", Reader::percentage},
    {"numberrange", Reader::number_range}, {"currency", Reader::money},     {"age", Reader::age},
    {"temperature", Reader::temperature},  {"dimension", Reader::dimension}, {"datetime", Reader::datetime},
};

bool wanted(Reader reader, const KindSet& kinds) {
  auto any = [&](Kind k) { return kinds.has(k, false) || kinds.has(k, true); };
  switch (reader) {
    case Reader::number: return kinds.has(Kind::number, false);
    case Reader::ordinal: return kinds.has(Kind::ordinal, false);
    // Percentages also decide which number ranges are percentage ranges.
    case Reader::percentage: return any(Kind::percentage);
    // Number ranges also become ranges of the quantity read after them (3-5天).
    case Reader::number_range:
      return kinds.has(Kind::number, true) || kinds.has(Kind::percentage, true) || kinds.has(Kind::money, true) ||
             kinds.has(Kind::age, true) || kinds.has(Kind::temperature, true) || kinds.has(Kind::dimension, true) ||
             kinds.has(Kind::duration, true);
    case Reader::money: return any(Kind::money);
    case Reader::age: return any(Kind::age);
    case Reader::temperature: return any(Kind::temperature);
    case Reader::dimension: return any(Kind::dimension);
    case Reader::datetime:
      return any(Kind::datetime) || any(Kind::date) || any(Kind::time) || any(Kind::duration) || any(Kind::set);
  }
  return false;
}

std::optional<Entity> convert(const zh::Result& r, Reader reader) {
  switch (reader) {
    case Reader::number: return from_number(r, Kind::number);
    case Reader::ordinal: return from_number(r, Kind::ordinal);
    case Reader::percentage: return from_number(r, Kind::percentage);
    case Reader::number_range: return from_number_range(r);
    case Reader::money: return from_unit(r, Kind::money);
    case Reader::age: return from_unit(r, Kind::age);
    case Reader::temperature: return from_unit(r, Kind::temperature);
    case Reader::dimension: return from_unit(r, Kind::dimension);
    case Reader::datetime: return from_datetime(r);
  }
  return std::nullopt;
}

// The overlap rule's order: longer first, then the kind's place (a range
// before a point), then the earlier.
bool preferred(const Entity& a, const Entity& b) {
  if (a.length != b.length) return a.length > b.length;
  const int ka = static_cast<int>(a.kind) * 2 + (a.range ? 0 : 1);
  const int kb = static_cast<int>(b.kind) * 2 + (b.range ? 0 : 1);
  if (ka != kb) return ka < kb;
  return a.offset < b.offset;
}

// A number range whose last number is written as a percentage (30%到40%,
// 3到5%, 大于10%, 百分之三十到百分之四十) is a range of percentages; one whose
// last number is plain (3%到5个) is not.
void mark_percentage_ranges(std::vector<Entity>& candidates) {
  auto end_of = [](const Entity* e) { return e->offset + e->length; };
  // The number and percentage readings by where they end; of two ending at
  // one place the percentage, which holds the number, last.
  std::vector<const Entity*> points;
  for (const Entity& c : candidates)
    if (!c.range && (c.kind == Kind::number || c.kind == Kind::percentage)) points.push_back(&c);
  std::sort(points.begin(), points.end(), [&](const Entity* a, const Entity* b) {
    return end_of(a) != end_of(b) ? end_of(a) < end_of(b)
                                  : (a->kind == Kind::percentage) < (b->kind == Kind::percentage);
  });
  std::vector<Entity*> ranges;
  for (Entity& c : candidates)
    if (c.range && c.kind == Kind::number) ranges.push_back(&c);
  for (Entity* range : ranges) {
    const std::size_t start = range->offset, end = start + range->length;
    auto it = std::upper_bound(points.begin(), points.end(), end,
                               [&](std::size_t e, const Entity* p) { return e < end_of(p); });
    // Back from the last reading ending in the range to the first that also starts in it.
    while (it != points.begin()) {
      const Entity* p = *--it;
      if (end_of(p) <= start) break;
      if (p->offset < start) continue;
      if (p->kind == Kind::percentage) {
        range->kind = Kind::percentage;
        range->unit = "%";
      }
      break;
    }
  }
}

bool is_quantity_point(const Entity& e) {
  return !e.range && (e.kind == Kind::money || e.kind == Kind::temperature || e.kind == Kind::age ||
                      e.kind == Kind::dimension || e.kind == Kind::duration);
}

// The bound `b` of a range of the quantity `q` whose own count is `count`:
// the same number for a measure; for a duration (P5D, PT10M, one part) the
// timex with the count replaced, and seconds in proportion.
std::optional<Bound> quantity_bound(const Bound& b, const Entity& q, std::string_view count) {
  if (q.kind != Kind::duration) return b;
  const std::string_view timex = q.timex;
  const std::size_t prefix = timex.starts_with("PT") ? 2 : timex.starts_with("P") ? 1 : 0;
  if (prefix == 0 || timex.substr(prefix, count.size()) != count) return std::nullopt;
  const std::string_view suffix = timex.substr(prefix + count.size());
  if (suffix.size() != 1 || !std::isalpha(static_cast<unsigned char>(suffix[0]))) return std::nullopt;
  Bound out{std::string(timex.substr(0, prefix)) + b.value + std::string(suffix), std::nullopt, b.closed};
  const std::optional<double> n = to_double(count);
  if (q.number && n && *n != 0 && b.number) out.number = *q.number / *n * *b.number;
  return out;
}

// A number range or bound read just before a quantity that holds its last
// number (至少三 + 三天, 5到10 + 10分钟, 超过5 + 5小时) is a range of that
// quantity: its unit carries back to every bound, as 米 does in 3到5米. The
// quantity's own model read no such range (it would be as long, and win).
// Two written ends are both included, as the unit models read 3到5米; a
// bound keeps the openness its words give it (超过 excludes, 至少 includes).
void compose_quantity_ranges(std::vector<Entity>& candidates, std::u32string_view text) {
  auto end_of = [](const Entity& e) { return e.offset + e.length; };
  std::vector<std::size_t> points;  // quantity points by offset
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (is_quantity_point(candidates[i])) points.push_back(i);
  std::sort(points.begin(), points.end(),
            [&](std::size_t a, std::size_t b) { return candidates[a].offset < candidates[b].offset; });
  std::vector<Entity> composed;
  for (const Entity& range : candidates) {
    if (!range.range || range.kind != Kind::number) continue;
    const std::optional<Bound>& last = range.to ? range.to : range.from;
    if (!last) continue;
    auto it = std::upper_bound(points.begin(), points.end(), range.offset,
                               [&](std::size_t off, std::size_t p) { return off < candidates[p].offset; });
    for (; it != points.end() && candidates[*it].offset < end_of(range); ++it) {
      const Entity& q = candidates[*it];
      if (end_of(q) <= end_of(range)) continue;
      // The quantity's count is the range's last number: 5天 after 3-5, not 3天 after 3-5个.
      const std::string_view count = q.kind == Kind::duration ? std::string_view(last->value) : q.value;
      if (q.kind != Kind::duration && q.value != last->value) continue;
      Entity r = q;
      r.range = true;
      r.value.clear();
      r.number.reset();
      r.timex.clear();  // the engine wrote none for the range
      r.offset = range.offset;
      r.length = end_of(q) - range.offset;
      r.text = std::u32string(text.substr(r.offset, r.length));
      r.approx = q.approx || range.approx;
      bool ok = true;
      for (auto [from, to] : {std::pair{&range.from, &r.from}, std::pair{&range.to, &r.to}}) {
        to->reset();
        if (!*from) continue;
        *to = quantity_bound(**from, q, count);
        if (!*to) ok = false;
        else if (range.from && range.to) (*to)->closed = true;
      }
      if (ok) composed.push_back(std::move(r));
      break;
    }
  }
  for (Entity& e : composed) candidates.push_back(std::move(e));
}

// Keeps the preferred reading of every span; `text_size` bounds the spans.
// Each code point records the kept reading that holds it, so a text with a
// million findings costs the sum of their lengths, not a million squared.
std::vector<Entity> resolve_overlaps(std::vector<Entity> candidates, std::size_t text_size, bool keep_alternatives) {
  std::stable_sort(candidates.begin(), candidates.end(), preferred);
  constexpr std::uint32_t kFree = ~std::uint32_t{0};
  std::vector<std::uint32_t> holder(text_size, kFree);
  std::vector<Entity> kept;
  std::vector<std::pair<std::uint32_t, Entity>> set_aside;  // the first kept reading it overlaps, and it
  for (Entity& c : candidates) {
    std::uint32_t first = kFree;  // kept in preference order, so the lowest index is the first
    for (std::size_t i = c.offset; i < c.offset + c.length; ++i) first = std::min(first, holder[i]);
    if (first == kFree) {
      const auto index = static_cast<std::uint32_t>(kept.size());
      for (std::size_t i = c.offset; i < c.offset + c.length; ++i) holder[i] = index;
      kept.push_back(std::move(c));
    } else if (keep_alternatives) {
      set_aside.emplace_back(first, std::move(c));
    }
  }
  for (auto& [winner, loser] : set_aside) kept[winner].alternatives.push_back(std::move(loser));
  std::sort(kept.begin(), kept.end(), [](const Entity& a, const Entity& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.length > b.length;
  });
  return kept;
}

// Writes one end of a range; `number_key` names its double ("seconds" for a
// duration's end, as for a duration itself).
void write_bound(const std::optional<Bound>& b, std::string_view number_key, ValueSink& out) {
  if (!b) {
    out.null();
    return;
  }
  out.begin_object();
  out.key("value");
  out.string(b->value);
  if (b->number) {
    out.key(number_key);
    out.real(*b->number);
  }
  out.key("closed");
  out.boolean(b->closed);
  out.end_object();
}

bool is_datetime_kind(Kind k) { return k >= Kind::datetime; }

}  // namespace

std::string kind_name(Kind kind, bool range) {
  std::string name(kKindNames[static_cast<std::size_t>(kind)]);
  if (range) name += "_range";
  return name;
}

std::optional<KindName> parse_kind_name(std::string_view name) {
  bool range = false;
  if (name.ends_with("_range")) {
    range = true;
    name.remove_suffix(6);
  }
  for (std::size_t i = 0; i < kKindCount; ++i)
    if (kKindNames[i] == name) return KindName{static_cast<Kind>(i), range};
  return std::nullopt;
}

namespace {

// The engine's model of each row of kModels, looked up once.
const std::array<const zh::Model*, std::size(kModels)>& models() {
  static const auto table = [] {
    std::array<const zh::Model*, std::size(kModels)> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = &zh::Engine::chinese().model(kModels[i].model);
    return t;
  }();
  return table;
}

}  // namespace

std::vector<Entity> find_entities(std::u32string_view text, const Options& options) {
  const auto& model = models();
  const zh::Sentence sentence(text);
  zh::ParseContext context;
  context.reference = options.reference;
  zh::ParseContext unit_context;
  unit_context.options = zh::kUnitIntervals;
  std::vector<Entity> candidates;
  for (std::size_t m = 0; m < std::size(kModels); ++m) {
    const ModelUse& use = kModels[m];
    if (!wanted(use.reader, options.kinds)) continue;
    const bool unit = use.reader >= Reader::money && use.reader <= Reader::dimension;
    for (const zh::Result& r : model[m]->parse_sentence(sentence, unit ? unit_context : context)) {
      std::optional<Entity> e = convert(r, use.reader);
      if (!e || e->length == 0 || e->offset + e->length > text.size()) continue;
      // The characters as given: a model reports its folded form (１５元 as 15元).
      e->text = std::u32string(text.substr(e->offset, e->length));
      candidates.push_back(std::move(*e));
    }
  }
  mark_percentage_ranges(candidates);
  compose_quantity_ranges(candidates, text);
  std::erase_if(candidates, [&](const Entity& e) { return !options.kinds.has(e.kind, e.range); });
  return resolve_overlaps(std::move(candidates), text.size(), options.alternatives);
}

std::string debug_string(const Entity& e) {
  std::string s = kind_name(e.kind, e.range) + " " + text::to_utf8(e.text) + "[" + std::to_string(e.offset) + "+" +
                  std::to_string(e.length) + "] ";
  if (e.range) {
    s += e.from ? (e.from->closed ? "[" : "(") + e.from->value : std::string("(-∞");
    s += ",";
    s += e.to ? e.to->value + (e.to->closed ? "]" : ")") : std::string("∞)");
  } else {
    s += e.value;
  }
  if (e.approx) s += "~";
  if (!e.unit.empty()) s += " " + e.unit;
  if (!e.quantity.empty()) s += " " + e.quantity;
  if (!e.timex.empty()) s += " {" + e.timex + "}";
  return s;
}

std::string debug_string(const std::vector<Entity>& found) {
  std::string s;
  for (const Entity& e : found) {
    if (!s.empty()) s += " | ";
    s += debug_string(e);
  }
  return s;
}

void write_value(const Entity& e, ValueSink& out) {
  out.begin_object();
  if (e.range) {
    out.key("from");
    const std::string_view number_key = e.kind == Kind::duration ? "seconds" : "float";
    write_bound(e.from, number_key, out);
    out.key("to");
    write_bound(e.to, number_key, out);
  } else {
    out.key("value");
    out.string(e.value);
    if (e.number) {
      out.key(e.kind == Kind::duration ? "seconds" : "float");
      out.real(*e.number);
    }
  }
  if (is_datetime_kind(e.kind)) {
    out.key("timex");
    out.string(e.timex);
    if (e.kind == Kind::duration) {
      out.key("approx");
      out.boolean(e.approx);
    }
  } else {
    if (!e.unit.empty()) {
      out.key("unit");
      out.string(e.unit);
    }
    if (!e.quantity.empty()) {
      out.key("quantity");
      out.string(e.quantity);
    }
    out.key("approx");
    out.boolean(e.approx);
  }
  out.end_object();
}

void write_entity(const Entity& e, ValueSink& out) {
  out.begin_object();
  out.key("kind");
  out.string(kind_name(e.kind, e.range));
  out.key("text");
  out.text(e.text);
  out.key("offset");
  out.integer(static_cast<std::int64_t>(e.offset));
  out.key("length");
  out.integer(static_cast<std::int64_t>(e.length));
  out.key("value");
  write_value(e, out);
  if (!e.alternatives.empty()) {
    out.key("alternatives");
    out.begin_list();
    for (const Entity& a : e.alternatives) write_entity(a, out);
    out.end_list();
  }
  out.end_object();
}

}  // namespace tavin::entity
