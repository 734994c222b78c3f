#include "core/quantity/dimension.h"

#include <algorithm>
#include <optional>

#include "core/text/utf.h"

namespace tavin::quantity {

Words sort_units(Words units) {
  std::stable_sort(units.begin(), units.end(),
                   [](const std::u32string& a, const std::u32string& b) { return a.size() > b.size(); });
  return units;
}

std::u32string build_expression(const Words& unsorted) {
  const Words units = sort_units(unsorted);
  std::u32string out;
  for (std::size_t k = 0; k < kNumberShapes.size(); ++k) {
    std::u32string_view shape = kNumberShapes[k];
    out += k == 0 ? shape.substr(1) : shape;
    for (std::size_t u = 0; u < units.size(); ++u) {
      if (u > 0) out += shape;
      out += units[u];
    }
  }
  return out;
}

namespace {

// What each shape can consume besides decimal digits (kNumberShapes order).
constexpr std::array<std::u32string_view, 6> kShapeExtraChars = {
    U".多-至～到~", U".多", U",多", U"-至～到~", U"多", U"一二两三四五六七八九零十百千万亿多"};

}  // namespace

std::optional<char32_t> literal_first(std::u32string_view unit) {
  static constexpr std::u32string_view kMeta = U".^$*+?{}[]\\|()";
  std::optional<char32_t> first;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    char32_t c = unit[i];
    if (c == U'\\') {
      if (i + 1 >= unit.size()) return std::nullopt;
      c = unit[++i];
      const bool punct = c < 0x80 && !(c >= '0' && c <= '9') && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
      if (!punct) return std::nullopt;
    } else if (kMeta.find(c) != std::u32string_view::npos) {
      return std::nullopt;
    }
    if (!first) first = c;
  }
  return first;
}

namespace {

bool shape_consumes(std::size_t shape, char32_t c) {
  return text::is_decimal_digit(c) || kShapeExtraChars[shape].find(c) != std::u32string_view::npos;
}

}  // namespace

namespace {

// Appends `shape`(?:u|u|...) for the units [from, to).
void append_factored(std::u32string& out, std::u32string_view shape, const Words& units, std::size_t from,
                     std::size_t to) {
  out += shape;
  out += U"(?:";
  for (std::size_t u = from; u < to; ++u) {
    if (u > from) out += U'|';
    out += units[u];
  }
  out += U')';
}

// Appends the alternatives of one shape: runs of units that cannot start
// inside the shape become one factored alternative, other units stay flat.
void append_shape(std::u32string& out, std::size_t k, const Words& units, const std::vector<char32_t>& firsts) {
  const std::u32string_view body = kNumberShapes[k].substr(1);
  for (std::size_t u = 0; u < units.size();) {
    if (!out.empty()) out += U'|';
    if (shape_consumes(k, firsts[u])) {
      out += body;
      out += units[u++];
      continue;
    }
    std::size_t end = u;
    while (end < units.size() && !shape_consumes(k, firsts[end])) ++end;
    append_factored(out, body, units, u, end);
    u = end;
  }
}

}  // namespace

std::u32string build_matching_expression(const Words& unsorted) {
  const Words units = sort_units(unsorted);
  std::vector<char32_t> firsts;
  for (const std::u32string& u : units) {
    auto f = literal_first(u);
    if (!f) return build_expression(units);
    firsts.push_back(*f);
  }
  if (units.empty()) return build_expression(units);
  // Consecutive shapes none of whose characters starts a unit share one unit
  // group: each can end before a unit at one place only, so the first shape
  // that reaches a unit there is the flat alternation's first match.
  std::u32string out;
  for (std::size_t k = 0; k < kNumberShapes.size();) {
    std::size_t end = k;
    auto free_of_units = [&](std::size_t shape) {
      for (char32_t c : firsts)
        if (shape_consumes(shape, c)) return false;
      return true;
    };
    while (end < kNumberShapes.size() && free_of_units(end)) ++end;
    if (end - k >= 2) {
      if (!out.empty()) out += U'|';
      std::u32string shapes = U"(?:";
      for (std::size_t j = k; j < end; ++j) {
        if (j > k) shapes += U'|';
        shapes += kNumberShapes[j].substr(1);
      }
      shapes += U')';
      append_factored(out, shapes, units, 0, units.size());
      k = end;
    } else {
      append_shape(out, k, units, firsts);
      ++k;
    }
  }
  return out;
}

UnitExtractor::UnitExtractor(Words link_words) : link_words_(std::move(link_words)) {}

std::size_t end_of_number(std::u32string_view w, std::size_t first_digit) {
  // The three alternatives of kMatchUnitPattern at the first digit, in
  // order: a digit run gives back nothing here, because what must follow
  // it (a comma, a point, 多 or nothing) is never a digit.
  auto run_end = [&](std::size_t i) {
    while (i < w.size() && text::is_decimal_digit(w[i])) ++i;
    return i;
  };
  auto with_duo = [&](std::size_t i) { return i < w.size() && w[i] == U'多' ? i + 1 : i; };
  const std::size_t run = run_end(first_digit);
  for (char32_t mark : {U',', U'.'}) {
    if (run + 1 < w.size() && w[run] == mark && text::is_decimal_digit(w[run + 1]))
      return with_duo(run_end(run + 1));
  }
  return with_duo(run);
}

std::u32string UnitExtractor::extract(std::u32string_view word) const {
  std::u32string w(word);
  bool joined = false;  // a link word was removed: the word is a range
  for (const std::u32string& link : link_words_) {
    // str.replace with an empty old string inserts nothing between characters
    // that would change the text here: removing "" is a no-op.
    if (link.empty()) continue;
    std::u32string kept;
    std::size_t from = 0;
    for (std::size_t at; (at = w.find(link, from)) != std::u32string::npos; from = at + link.size())
      kept.append(w, from, at - from);
    if (from == 0) continue;
    kept.append(w, from, std::u32string::npos);
    w = std::move(kept);
    joined = true;
  }
  // kMatchUnitPattern, searched: every alternative starts with a digit run,
  // so the leftmost match starts at the first digit.
  std::size_t first = 0;
  while (first < w.size() && !text::is_decimal_digit(w[first])) ++first;
  if (first == w.size()) return {};
  std::size_t end = end_of_number(w, first);
  // Without its link word a range of decimals or of thousands groups runs
  // its numbers together (3.5-4.5米 reads 3.54.5米, 1,000-2,000米 reads
  // 1,0002,000米): the unit follows the last of them, not the ".5" or
  // ",000" the first number leaves over.
  while (joined && end < w.size()) {
    if (text::is_decimal_digit(w[end]))
      end = end_of_number(w, end);
    else if ((w[end] == U'.' || w[end] == U',') && end + 1 < w.size() && text::is_decimal_digit(w[end + 1]))
      end = end_of_number(w, end + 1);
    else
      break;
  }
  return w.substr(end);
}

Findings match_pattern(const regex::Regex& pattern, const regex::Subject& s, const Value& tag,
                       const UnitExtractor& units, std::size_t from) {
  Findings out;
  std::size_t consumed = from;
  while (auto m = pattern.search(s, consumed)) {
    if (m->size() == 0)
      throw EmptyMatchError("the expression matched the empty string at " + std::to_string(m->start));
    std::u32string word(s.text().substr(m->start, m->size()));
    Finding f;
    f.unit = Value::text(units.extract(word));
    f.offset = static_cast<std::int64_t>(m->start);
    f.length = static_cast<std::int64_t>(word.size());
    f.normalized = Value::text(word);
    f.word = std::move(word);
    f.type = tag;
    out.push_back(std::move(f));
    consumed = m->end;
  }
  return out;
}

namespace {

// True if the expression can match without consuming a character. RE2 has no
// lookaround and word boundaries are refused, so an alternative that matches
// empty anywhere also matches the empty text.
bool matches_empty(const regex::Regex& r) { return r.matches_empty_text(); }

// Returns `s` cut to its first `keep` code points, saying how long it was:
// an error names a unit, it does not repeat a 200,000-character one.
std::string abbreviated(std::u32string_view s, std::size_t keep = 40) {
  if (s.size() <= keep) return text::to_utf8(s);
  return text::to_utf8(s.substr(0, keep)) + "… (" + std::to_string(s.size()) + " characters)";
}

// The engine's own message, cut likewise (it may quote the whole expression).
std::string abbreviated(const std::string& utf8) { return abbreviated(text::from_utf8(utf8), 200); }

std::string blame(const std::u32string& tag, const std::u32string& unit, const std::string& why) {
  return "dimension \"" + abbreviated(tag) + "\": unit \"" + abbreviated(unit) + "\" " + abbreviated(why);
}

[[noreturn]] void refuse(const std::u32string& tag, const std::u32string& unit, const std::string& why) {
  throw regex::PatternError(blame(tag, unit, why));
}

regex::Regex compile_dimension(const std::u32string& tag, const Words& units) {
  // A unit that is no expression by itself (an unbalanced bracket) would
  // swallow the shape text after it even where the whole still compiles.
  for (const std::u32string& unit : units) {
    if (literal_first(unit)) continue;
    try {
      regex::Regex alone(unit.empty() ? U"(?:)" : unit);
    } catch (const regex::PatternError& e) {
      refuse(tag, unit, std::string("is not a valid expression: ") + e.what());
    }
  }
  std::string whole_error;
  try {
    regex::Regex r(build_matching_expression(units));
    if (!matches_empty(r)) return r;
  } catch (const regex::PatternError& e) {
    whole_error = e.what();
  }
  // Find the unit to blame: the first one that fails on its own.
  for (const std::u32string& unit : units) {
    try {
      regex::Regex one(build_expression({unit}));
      if (matches_empty(one)) throw EmptyMatchError(blame(tag, unit, "lets the expression match the empty string"));
    } catch (const regex::PatternError& e) {
      if (std::string_view(e.what()).starts_with("dimension ")) throw;
      refuse(tag, unit, std::string("is not a valid expression: ") + e.what());
    }
  }
  const std::string head = "dimension \"" + abbreviated(tag) + "\": ";
  if (whole_error.empty()) throw EmptyMatchError(head + "the units together let the expression match the empty string");
  throw regex::PatternError(head + "the units together do not form a valid expression: " + abbreviated(whole_error));
}

}  // namespace

PatternDimension::PatternDimension(std::u32string tag, const Words& units)
    : tag_(Value::text(tag)), pattern_(compile_dimension(tag, units)) {}

Findings PatternDimension::find(const regex::Subject& s, const UnitExtractor& units, std::size_t from) const {
  return match_pattern(pattern_, s, tag_, units, from);
}

bool can_start_number(char32_t c) {
  static constexpr std::u32string_view kNumerals = U"一二两三四五六七八九零十百千万亿";
  return text::is_decimal_digit(c) || kNumerals.find(c) != std::u32string_view::npos;
}

}  // namespace tavin::quantity
